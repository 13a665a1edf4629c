// The node dump: the JSON shape the scripted driver's `dump` writes.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "engine/Node.h"
#include "engine/Scene.h"
#include "support/HeadlessFixture.h"

namespace sample {

// A game-side class in its own namespace, with a member of its own.
class SticksThing : public engine::Node {
public:
    // Goes through createAndInit like a game class would, so the dump is tested on a node type the
    // engine does not know.
    static SticksThing* create() { return engine::createAndInit(new SticksThing()); }

protected:
    // Adds key and value pairs to the node's own JSON object. Each Key must be followed by exactly
    // one value, or the object is malformed.
    void describeExtra(engine::JsonWriter& w) const override {
        w.Key("color");
        w.Int(3);
    }
};

}  // namespace sample

namespace {

class NodeDescribeTest : public testsupport::HeadlessFixture {};

// Builds a scene with one fully configured parent and two children, parses the dump of the scene
// and compares it field by field with what was set.
TEST_F(NodeDescribeTest, DescribesTypeGeometryAppearanceExtrasAndChildrenInOrder) {
    engine::Scene* scene = engine::Scene::create();
    engine::Node* parent = engine::Node::create();
    // The quotes in the name check that strings are escaped; unescaped, they would end the JSON
    // string early and the parse below would fail.
    parent->setName("board \"main\"");
    parent->setTag(4);
    parent->setContentSize({100, 50});
    parent->setAnchorPoint({0.5f, 0.5f});
    parent->setPosition(400, 300);
    parent->setScale(2, 1);
    parent->setRotation(90);
    parent->setOpacity(128);
    parent->setVisible(false);
    scene->addChild(parent, 3);
    sample::SticksThing* child = sample::SticksThing::create();
    child->setName("front");
    parent->addChild(child, 1);
    engine::Node* behind = engine::Node::create();
    behind->setName("behind");
    // Added last but with z -1, this child has to come first in the dump, which shows that
    // children are listed in z order and not in order of arrival.
    parent->addChild(behind, -1);

    rapidjson::Document doc;
    doc.Parse(scene->describe().c_str());
    ASSERT_FALSE(doc.HasParseError());
    EXPECT_STREQ(doc["type"].GetString(), "Scene");
    const auto& p = doc["children"][0];

    const std::vector<std::string> order = {"type",     "name",     "tag", "x",       "y",       "w",
                                            "h",        "bbox",     "scaleX", "scaleY", "rotation", "visible",
                                            "opacity",  "z",        "children"};
    std::vector<std::string> keys;
    for (auto it = p.MemberBegin(); it != p.MemberEnd(); ++it) keys.push_back(it->name.GetString());
    // RapidJSON keeps members in the order they were written, so this comparison catches a
    // missing, an extra and a moved key alike.
    EXPECT_EQ(keys, order);

    EXPECT_STREQ(p["type"].GetString(), "Node");
    EXPECT_STREQ(p["name"].GetString(), "board \"main\"");
    EXPECT_EQ(p["tag"].GetInt(), 4);
    EXPECT_DOUBLE_EQ(p["x"].GetDouble(), 400);
    EXPECT_DOUBLE_EQ(p["y"].GetDouble(), 300);
    EXPECT_DOUBLE_EQ(p["w"].GetDouble(), 100);
    EXPECT_DOUBLE_EQ(p["h"].GetDouble(), 50);
    // Twice as wide, then a quarter turn: 50 wide and 200 high around (400, 300).
    const double bbox[4] = {375, 200, 50, 200};
    ASSERT_EQ(p["bbox"].Size(), 4u);
    for (unsigned i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(p["bbox"][i].GetDouble(), bbox[i]) << i;
    EXPECT_DOUBLE_EQ(p["scaleX"].GetDouble(), 2);
    EXPECT_DOUBLE_EQ(p["scaleY"].GetDouble(), 1);
    EXPECT_DOUBLE_EQ(p["rotation"].GetDouble(), 90);
    EXPECT_FALSE(p["visible"].GetBool());
    EXPECT_EQ(p["opacity"].GetInt(), 128);
    EXPECT_EQ(p["z"].GetInt(), 3);

    const auto& kids = p["children"];
    // Stops the test before kids is indexed, since reading past the end of a RapidJSON array is an
    // assertion failure and not a test failure.
    ASSERT_EQ(kids.Size(), 2u);
    EXPECT_STREQ(kids[0]["name"].GetString(), "behind");
    // The type is the bare class name, without the sample namespace it lives in.
    EXPECT_STREQ(kids[1]["type"].GetString(), "SticksThing");
    ASSERT_TRUE(kids[1].HasMember("color"));
    EXPECT_EQ(kids[1]["color"].GetInt(), 3);
    EXPECT_TRUE(kids[1]["children"].IsArray());
}

TEST_F(NodeDescribeTest, NumbersAreRoundedSoFloatNoiseDoesNotShow) {
    engine::Node* n = engine::Node::create();
    // In float, 0.1f + 0.2f is about 0.30000001, and EXPECT_DOUBLE_EQ accepts just a few units in
    // the last place, so the dump must have rounded it to 0.3.
    n->setPosition(0.1f + 0.2f, 399.99997f);
    n->setRotation(-0.0f);
    rapidjson::Document doc;
    doc.Parse(n->describe().c_str());
    ASSERT_FALSE(doc.HasParseError());
    EXPECT_DOUBLE_EQ(doc["x"].GetDouble(), 0.3);
    EXPECT_DOUBLE_EQ(doc["y"].GetDouble(), 400);
    // Searches the whole text, so a negative zero in any field is caught, not just in the rotation
    // set above.
    EXPECT_EQ(n->describe().find("-0"), std::string::npos);
}

}  // namespace
