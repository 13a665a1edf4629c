#pragma once
// Display names: what a player may call themselves, so that the game's panel can show it.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace scores {

class NameRules {
public:
    /// The characters every one of the fonts maps to a glyph (read from their character maps),
    /// so a name shows in whichever the panel uses.
    static NameRules fromFonts(const std::vector<std::string>& fontPaths);
    explicit NameRules(std::set<char32_t> drawable) : drawable_(std::move(drawable)) {}

    struct Checked {
        std::string name;   // NFC, trimmed, when accepted
        std::string error;  // why not, otherwise
    };
    /// Normalises to NFC and trims; refuses an empty or overlong name, control, format, private-use,
    /// unassigned or undrawable characters.
    Checked check(std::string_view utf8) const;
    bool drawable(char32_t c) const { return drawable_.count(c) > 0; }
    size_t size() const { return drawable_.size(); }

    static constexpr int kMaxLength = 16;

private:
    std::set<char32_t> drawable_;
};

} // namespace scores
