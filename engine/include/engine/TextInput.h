#pragma once
// One line of text the player types into a field the game opens. The shell's keyboard feeds it
// (SDL's text input on the desktop, an HTML input over the canvas in the page, the driver's
// `type` lines); the game says where the field is, how long the text may be and which
// characters it takes, and hears each change and the end.
#include <cstddef>
#include <functional>
#include <string>

#include "engine/Types.h"

namespace engine {

struct TextField {
    /// Where the field is drawn, in design units (y up): the shell puts its keyboard's
    /// candidates, or its own input, there.
    Rect area;
    std::string text;
    /// In characters (code points), not bytes.
    size_t maxCharacters = 16;
    /// Which characters the field takes; null: every one.
    std::function<bool(char32_t)> accepts;
};

class TextInput {
public:
    /// What a shell does for a field: show its keyboard or input at the area (given as a fraction
    /// of the frame, 0..1 from the top left), put a text in it the game changed, and hide it.
    struct Shell {
        std::function<void(Rect frameFraction, const std::string& text, size_t maxCharacters)> show;
        std::function<void(const std::string& text)> setText;
        std::function<void()> hide;
    };
    /// One shell per process; a shell that goes away sets an empty one.
    static void setShell(Shell shell);

    using Changed = std::function<void(const std::string& text)>;
    /// `submitted` is false when the player cancelled: the text is then the one the field began with.
    using Finished = std::function<void(const std::string& text, bool submitted)>;
    /// Opens the field, closing (silently) any other. The text given is cut to what it accepts.
    void begin(TextField field, Changed onChanged, Finished onFinished);
    /// Closes the field without a word to the game.
    void end();
    bool isActive() const { return active_; }
    const std::string& text() const { return text_; }

    // From the shell or the driver, on the main thread (the Director's input queue).
    /// Typed text, added at the end; characters the field does not take are left out.
    void insert(const std::string& utf8);
    /// Removes the last character.
    void erase();
    /// The shell's own input holds this now (the page's); what the field does not take is
    /// left out, and the shell is told the text it keeps.
    void replace(const std::string& utf8);
    void submit();
    void cancel();

    /// What of `utf8` a field keeps: well-formed, accepted characters, at most `maxCharacters`.
    static std::string filter(const std::string& utf8, const TextField& field);

private:
    void finish(bool submitted);
    void changed();

    bool active_ = false;
    TextField field_;
    std::string text_;
    std::string initial_;
    Changed onChanged_;
    Finished onFinished_;
};

}  // namespace engine
