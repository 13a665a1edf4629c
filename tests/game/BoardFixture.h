#pragma once
// The game fixture with the atlas loaded and an empty running scene to put board pieces in, so
// their actions and timers run.
#include <string>

#include <rapidjson/document.h>

#include "engine/Audio.h"
#include "engine/Scene.h"
#include "support/GameFixture.h"

class BoardFixture : public testsupport::GameFixture {
protected:
    void SetUp() override {
        GameFixture::SetUp();
        ASSERT_TRUE(loadAtlas());
        scene = engine::Scene::create();
        runScene(scene);
    }

    /// Parses JSON text for restore calls; the document must outlive the value handed out.
    const rapidjson::Value& parse(const std::string& text) {
        doc.Parse(text.c_str());
        EXPECT_FALSE(doc.HasParseError()) << text;
        return doc;
    }

    static int timesPlayed(const std::string& file) {
        int n = 0;
        for (const auto& played : engine::AudioEngine::getPlayedFiles()) n += played == file;
        return n;
    }

    engine::Scene* scene = nullptr;
    rapidjson::Document doc;
};
