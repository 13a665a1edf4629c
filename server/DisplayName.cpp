/*
 * Decides which display names are accepted. The set of drawable characters is built once from the
 * fonts, and each check then normalises a name, trims it and tests it character by character
 * against that set. A refusal carries its reason in `error` with an empty name.
 */
#include "server/DisplayName.h"

#include <ft2build.h>
#include <freetype/freetype.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <stdexcept>

namespace scores {
namespace {

std::set<char32_t> charactersOf(FT_Library library, const std::string& path) {
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) throw std::runtime_error("cannot read the font " + path);
    std::set<char32_t> chars;
    if (FT_Select_Charmap(face, FT_ENCODING_UNICODE) == 0) {
        FT_UInt glyph = 0;
        // FreeType reports the end of the character map by setting the glyph index to 0, so the
        // loop tests that and not the character.
        for (FT_ULong c = FT_Get_First_Char(face, &glyph); glyph != 0; c = FT_Get_Next_Char(face, c, &glyph))
            chars.insert(static_cast<char32_t>(c));
    }
    FT_Done_Face(face);
    if (chars.empty()) throw std::runtime_error("the font " + path + " maps no Unicode character");
    return chars;
}

} // namespace

NameRules NameRules::fromFonts(const std::vector<std::string>& fontPaths) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) throw std::runtime_error("FreeType did not start");
    std::set<char32_t> common;
    try {
        for (size_t i = 0; i < fontPaths.size(); ++i) {
            auto chars = charactersOf(library, fontPaths[i]);
            // Keeps what all fonts so far share: {a, b, c} followed by {b, c, d} leaves {b, c}.
            // With no fonts the set stays empty, and every name is then refused.
            if (i == 0) common = std::move(chars);
            else std::erase_if(common, [&](char32_t c) { return !chars.count(c); });
        }
    } catch (...) {
        // The library handle is a plain C resource, so it must be released here before the
        // exception goes on.
        FT_Done_FreeType(library);
        throw;
    }
    FT_Done_FreeType(library);
    return NameRules(std::move(common));
}

NameRules::Checked NameRules::check(std::string_view utf8) const {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status)) return {"", "names cannot be checked"};
    // Ill-formed UTF-8 becomes U+FFFD, which the fonts do not draw.
    const icu::UnicodeString raw = icu::UnicodeString::fromUTF8(icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
    // Normalising comes before the checks and the count, so "e" followed by a combining acute
    // accent is tested and counted as the single character "é".
    icu::UnicodeString name = nfc->normalize(raw, status);
    if (U_FAILURE(status)) return {"", "name is not valid text"};
    name.trim();
    // Steps by whole code points, so a character stored as a surrogate pair is looked up once and
    // not as two halves.
    for (int32_t i = 0; i < name.length(); i = name.moveIndex32(i, 1)) {
        const UChar32 c = name.char32At(i);
        switch (u_charType(c)) {
        case U_CONTROL_CHAR: return {"", "name has a control character"};
        case U_FORMAT_CHAR: return {"", "name has a format character"};
        case U_PRIVATE_USE_CHAR: return {"", "name has a private-use character"};
        case U_SURROGATE:
        case U_UNASSIGNED: return {"", "name has an unassigned character"};
        default: break;
        }
        if (!drawable(static_cast<char32_t>(c))) return {"", "name has a character the game's fonts cannot draw"};
    }
    // Counts code points, not bytes or UTF-16 units: 16 are accepted and 17 refused, however many
    // bytes they take.
    const int32_t length = name.countChar32();
    if (length == 0) return {"", "name is empty"};
    if (length > kMaxLength) return {"", "name is longer than 16 characters"};
    std::string out;
    name.toUTF8String(out);
    return {out, ""};
}

} // namespace scores
