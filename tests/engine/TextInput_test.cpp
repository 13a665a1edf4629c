// The text field: what it keeps of typed text, how it ends, and how the shell hears of it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Director.h"
#include "engine/Events.h"
#include "engine/Scene.h"
#include "engine/TextInput.h"
#include "support/HeadlessFixture.h"

using engine::Director;
using engine::TextField;
using engine::TextInput;
using Edit = engine::Director::TextEdit;

namespace {

TextField nameField(size_t max = 16) {
    TextField field;
    field.area = {100, 200, 400, 50};
    field.maxCharacters = max;
    // No 'q' and no CJK: a font's gaps.
    field.accepts = [](char32_t c) { return c != U'q' && !(c >= 0x4E00 && c <= 0x9FFF); };
    return field;
}

TEST(TextFieldFilter, KeepsWhatTheFieldTakes) {
    struct Case {
        const char* given;
        size_t max;
        const char* kept;
    };
    const Case cases[] = {
        {"Ann", 16, "Ann"},
        {"quiet", 16, "uiet"},                       // a character the fonts lack
        {"Zo\xC3\xAB", 16, "Zo\xC3\xAB"},            // ë is two bytes, one character
        {"\xC3\xAB\xC3\xAB\xC3\xAB", 2, "\xC3\xAB\xC3\xAB"},  // the limit counts characters
        {"a\nb\tc\x7F", 16, "abc"},                  // a line field: no control characters
        {"ab\xFF\xC3", 16, "ab"},                    // broken UTF-8 is left out, not kept as bytes
        {"A\xE4\xB8\xADZ", 16, "AZ"},                // 中 is not drawn
        {"abcdefghijklmnopqrstuvwxyz", 16, "abcdefghijklmnop"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextInput::filter(c.given, nameField(c.max)), c.kept) << c.given;
}

class TextInputTest : public testsupport::HeadlessFixture {
protected:
    void SetUp() override {
        HeadlessFixture::SetUp();
        runScene(engine::Scene::create());
        TextInput::Shell shell;
        shell.show = [this](engine::Rect at, const std::string& text, size_t max) {
            shellLog.push_back("show " + text + " " + std::to_string(max));
            shown = at;
        };
        shell.setText = [this](const std::string& text) { shellLog.push_back("set " + text); };
        shell.hide = [this] { shellLog.push_back("hide"); };
        TextInput::setShell(shell);
    }
    void TearDown() override {
        TextInput::setShell({});
        HeadlessFixture::TearDown();
    }
    TextInput& input() { return *Director::getInstance()->getTextInput(); }
    void open(const std::string& text = "Player 12") {
        TextField field = nameField();
        field.text = text;
        input().begin(
            field, [this](const std::string& t) { changes.push_back(t); },
            [this](const std::string& t, bool submitted) { ends.push_back((submitted ? "submit " : "cancel ") + t); });
    }
    void edit(Edit e, const std::string& text = {}) {
        Director::getInstance()->queueTextEdit(e, text);
        Director::getInstance()->dispatchQueuedInput();
    }
    std::vector<std::string> shellLog, changes, ends;
    engine::Rect shown;
};

TEST_F(TextInputTest, TypingErasingAndSubmitting) {
    open("Bo");
    edit(Edit::Insert, "b\xC3\xA9q");  // q is not taken
    edit(Edit::Erase);                 // é goes whole
    edit(Edit::Insert, "!");
    EXPECT_EQ(input().text(), "Bob!");
    edit(Edit::Submit);
    EXPECT_FALSE(input().isActive());
    EXPECT_EQ(changes, (std::vector<std::string>{"Bob\xC3\xA9", "Bob", "Bob!"}));
    EXPECT_EQ(ends, std::vector<std::string>{"submit Bob!"});
    EXPECT_EQ(shellLog.front(), "show Bo 16");
    EXPECT_EQ(shellLog.back(), "hide");
    // The shell's area runs from the top left, as a fraction of the frame.
    const engine::Size frame = Director::getInstance()->getVisibleSize();
    EXPECT_FLOAT_EQ(shown.getMinX(), 100 / frame.width);
    EXPECT_FLOAT_EQ(shown.getMinY(), 1 - 250 / frame.height);
    // Nothing reaches a closed field.
    edit(Edit::Insert, "x");
    edit(Edit::Submit);
    EXPECT_EQ(ends.size(), 1u);
}

TEST_F(TextInputTest, TheShellsOwnInputIsKeptToWhatTheFieldTakes) {
    open("");
    edit(Edit::Replace, "Ann");
    edit(Edit::Replace, "Annq");  // the shell is told to show "Ann" again
    EXPECT_EQ(input().text(), "Ann");
    EXPECT_EQ(changes, std::vector<std::string>{"Ann"});
    EXPECT_EQ(shellLog, (std::vector<std::string>{"show  16", "set Ann"}));
}

TEST_F(TextInputTest, BackCancelsTheFieldAndNothingElse) {
    std::vector<std::string> keys;
    auto* listener = engine::EventListenerKeyboard::create();
    listener->onKeyReleased = [&keys](engine::KeyCode, engine::Event*) { keys.push_back("key"); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener, 1);
    open("Player 12");
    edit(Edit::Insert, "3");
    Director::getInstance()->queueKeyReleased(engine::KeyCode::Back);
    Director::getInstance()->dispatchQueuedInput();
    EXPECT_EQ(ends, std::vector<std::string>{"cancel Player 12"});
    EXPECT_TRUE(keys.empty());
    // With the field closed, Back is a key again.
    Director::getInstance()->queueKeyReleased(engine::KeyCode::Back);
    Director::getInstance()->dispatchQueuedInput();
    EXPECT_EQ(keys.size(), 1u);
}

TEST_F(TextInputTest, AFieldOpenedOverAnotherClosesItSilently) {
    open("first");
    open("second");
    edit(Edit::Cancel);
    EXPECT_EQ(ends, std::vector<std::string>{"cancel second"});
    EXPECT_EQ(shellLog, (std::vector<std::string>{"show first 16", "hide", "show second 16", "hide"}));
}

}  // namespace
