#include "engine/TextInput.h"

#include <utility>

#include "engine/Director.h"
#include "engine/Utf8.h"

namespace engine {
namespace {

TextInput::Shell& shell() {
    static TextInput::Shell s;
    return s;
}

// The byte where the last character of a well-formed text starts.
size_t lastCharacterStart(const std::string& text) {
    size_t at = text.size();
    while (at > 0) {
        --at;
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) break;
    }
    return at;
}

}  // namespace

void TextInput::setShell(Shell s) { shell() = std::move(s); }

std::string TextInput::filter(const std::string& utf8, const TextField& field) {
    std::string kept;
    size_t characters = 0;
    for (size_t pos = 0; pos < utf8.size() && characters < field.maxCharacters;) {
        const size_t length = utf8SequenceLength(utf8, pos);
        if (length == 0) {
            ++pos;
            continue;
        }
        const char32_t c = utf8CodePointAt(utf8, pos);
        // A line field: no line breaks or other control characters, whatever it accepts.
        if (c >= 0x20 && c != 0x7F && (!field.accepts || field.accepts(c))) {
            kept.append(utf8, pos, length);
            ++characters;
        }
        pos += length;
    }
    return kept;
}

void TextInput::begin(TextField field, Changed onChanged, Finished onFinished) {
    if (active_) end();
    field_ = std::move(field);
    text_ = filter(field_.text, field_);
    initial_ = text_;
    onChanged_ = std::move(onChanged);
    onFinished_ = std::move(onFinished);
    active_ = true;
    if (shell().show) shell().show(Director::getInstance()->toFrameFraction(field_.area), text_, field_.maxCharacters);
}

void TextInput::end() {
    if (!active_) return;
    active_ = false;
    onChanged_ = nullptr;
    onFinished_ = nullptr;
    if (shell().hide) shell().hide();
}

void TextInput::changed() {
    if (onChanged_) onChanged_(text_);
}

void TextInput::insert(const std::string& utf8) {
    if (!active_) return;
    const std::string joined = filter(text_ + utf8, field_);
    if (joined == text_) return;
    text_ = joined;
    if (shell().setText) shell().setText(text_);
    changed();
}

void TextInput::erase() {
    if (!active_ || text_.empty()) return;
    text_.erase(lastCharacterStart(text_));
    if (shell().setText) shell().setText(text_);
    changed();
}

void TextInput::replace(const std::string& utf8) {
    if (!active_) return;
    const std::string kept = filter(utf8, field_);
    // The shell shows what the field keeps, not what was typed into it.
    if (kept != utf8 && shell().setText) shell().setText(kept);
    if (kept == text_) return;
    text_ = kept;
    changed();
}

void TextInput::submit() { finish(true); }
void TextInput::cancel() { finish(false); }

void TextInput::finish(bool submitted) {
    if (!active_) return;
    Finished done = std::move(onFinished_);
    const std::string text = submitted ? text_ : initial_;
    end();
    if (done) done(text, submitted);
}

}  // namespace engine
