/*
 * Turns property-list frame lists into named sprite frames over a texture. Parsing collects the
 * usable rectangles, the rejected names and the texture's file name without touching the cache.
 * Loading then finds the texture, checks the rectangles against it and stores the frames by name,
 * where a later list replaces earlier frames of the same name. Single bad entries are left out and
 * reported together in one warning, while an unreadable list or a missing texture fails the call
 * before a frame is stored.
 */
#include <cmath>
#include <limits>

#include "FrameList.h"
#include "FrameTrim.h"
#include "Plist.h"
#include "engine/FileUtils.h"
#include "engine/Log.h"
#include "engine/Sprite.h"

namespace engine {

namespace {

// Created by the first getInstance() and owned here until reset().
SpriteFrameCache* gFrameCache = nullptr;

// A string that does not yield four numbers falls through to the next spelling, and rect is
// written only on success.
bool readRect(pugi::xml_node frameDict, Rect& rect) {
    float v[4];
    for (const char* key : {"frame", "textureRect"}) {
        auto s = plist::text(plist::find(frameDict, key));
        if (s && plist::parseNumbers(*s, v, 4)) {
            rect = Rect(v[0], v[1], v[2], v[3]);
            return true;
        }
    }
    // The oldest lists spell the rectangle out as numbers.
    const char* keys[4] = {"x", "y", "width", "height"};
    for (int i = 0; i < 4; ++i) {
        auto n = plist::number(plist::find(frameDict, keys[i]));
        // Finite as a double is not enough: 1e100 would become an infinite float.
        if (!n || std::fabs(*n) > std::numeric_limits<float>::max()) return false;
        v[i] = static_cast<float>(*n);
    }
    rect = Rect(v[0], v[1], v[2], v[3]);
    return true;
}

// Trimmed means a non-zero offset, or a source size that differs from the rectangle: 30x40 cut
// from a 32x40 source counts. Missing keys count as untrimmed.
bool isTrimmed(pugi::xml_node frameDict, const Rect& rect) {
    float v[2];
    for (const char* key : {"offset", "spriteOffset"}) {
        auto s = plist::text(plist::find(frameDict, key));
        if (s && plist::parseNumbers(*s, v, 2) && (v[0] != 0 || v[1] != 0)) return true;
    }
    for (const char* key : {"sourceSize", "spriteSourceSize"}) {
        auto s = plist::text(plist::find(frameDict, key));
        if (s && plist::parseNumbers(*s, v, 2) && (v[0] != rect.size.width || v[1] != rect.size.height)) return true;
    }
    return false;
}

bool isRotated(pugi::xml_node frameDict) {
    for (const char* key : {"rotated", "textureRotated"}) {
        auto b = plist::boolean(plist::find(frameDict, key));
        if (b && *b) return true;
    }
    return false;
}

// Keeps the slash, so a file name can be appended directly: ui/a.plist gives ui/, and a bare name
// gives an empty string.
std::string folderOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Lists five names at most to keep the log line short; seven names end in "and 2 more".
std::string joinNames(const std::vector<std::string>& names) {
    std::string s;
    for (size_t i = 0; i < names.size() && i < 5; ++i) s += (i ? ", " : "") + names[i];
    if (names.size() > 5) s += format(" and %zu more", names.size() - 5);
    return s;
}

}  // namespace

// False means the list as a whole cannot be used. A bad single frame goes to out.rejected and
// parsing carries on, so true may come with few frames or none.
bool parseFrameListText(const std::string& text, FrameList& out, std::string& error) {
    out = FrameList();
    pugi::xml_document doc;
    pugi::xml_node root = plist::loadRootDict(doc, text, error);
    if (!root) return false;
    pugi::xml_node frames = plist::find(root, "frames");
    if (!frames || std::string_view(frames.name()) != "dict") {
        error = "no \"frames\" dictionary";
        return false;
    }
    for (pugi::xml_node key = frames.child("key"); key; key = key.next_sibling("key")) {
        std::string name = key.child_value();
        // A property list stores a dictionary as alternating key and value siblings. A key without
        // a value yields a null node, whose empty name fails the check below.
        pugi::xml_node frameDict = key.next_sibling();
        Rect rect;
        if (std::string_view(frameDict.name()) != "dict" || !readRect(frameDict, rect) ||
            rect.size.width <= 0 || rect.size.height <= 0) {
            out.rejected.push_back(name + " (no usable rectangle)");
            continue;
        }
        // Nothing we pack is rotated; drawing one unrotated would show it sideways.
        if (isRotated(frameDict)) {
            out.rejected.push_back(name + " (rotated)");
            continue;
        }
        // Only counted: the frame is still used, and the caller warns that it is drawn untrimmed.
        if (isTrimmed(frameDict, rect)) ++out.trimmed;
        out.frames.push_back({std::move(name), rect});
    }
    if (pugi::xml_node meta = plist::find(root, "metadata")) {
        // The first name that is not empty wins, so textureFileName goes before
        // realTextureFileName.
        for (const char* k : {"textureFileName", "realTextureFileName"}) {
            if (auto t = plist::text(plist::find(meta, k)); t && !t->empty()) {
                out.textureFile = *t;
                break;
            }
        }
    }
    return true;
}

SpriteFrameCache* SpriteFrameCache::getInstance() {
    if (!gFrameCache) gFrameCache = new SpriteFrameCache();
    return gFrameCache;
}

// Pointers from earlier getInstance() calls dangle after this; the next call makes a new, empty
// cache.
void SpriteFrameCache::reset() {
    delete gFrameCache;
    gFrameCache = nullptr;
}

// Adds to frames without clearing it, overwriting equal names. On failure both outputs keep their
// old contents.
bool SpriteFrameCache::parseFrameList(const std::string& text, std::map<std::string, Rect>& frames,
                                      std::string& textureFile) {
    FrameList list;
    std::string error;
    if (!parseFrameListText(text, list, error)) return false;
    for (auto& e : list.frames) frames[e.name] = e.rect;
    textureFile = list.textureFile;
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistFile) {
    return addSpriteFramesWithFile(plistFile, nullptr);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plistFile, Texture2D* texture) {
    auto text = FileUtils::getInstance()->readText(plistFile);
    if (!text) return false;  // the file reader has logged the name
    FrameList list;
    std::string error;
    if (!parseFrameListText(*text, list, error)) {
        logError("sprite", "frame list '" + plistFile + "' is broken: " + error);
        return false;
    }
    if (!texture) {
        // Lists without metadata conventionally sit next to a PNG of the same name.
        std::string file = list.textureFile;
        if (file.empty()) {
            // A dot counts as the start of an extension only after the last slash. For ui.v2/cells
            // the name stays whole and gives cells.png; cutting at that dot would leave just "ui",
            // and the substr below would throw for starting past its end.
            size_t slash = plistFile.find_last_of('/');
            size_t dot = plistFile.find_last_of('.');
            std::string base = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                                   ? plistFile : plistFile.substr(0, dot);
            file = base.substr(slash == std::string::npos ? 0 : slash + 1) + ".png";
        }
        // A name starting with a slash is used as it is; others are relative to the list's folder,
        // so a.png named in ui/a.plist loads ui/a.png.
        std::string path = (!file.empty() && file[0] == '/') ? file : folderOf(plistFile) + file;
        texture = TextureCache::getInstance()->addImage(path);
        if (!texture) {
            logError("sprite", "frame list '" + plistFile + "': cannot load its texture '" + path + "'");
            return false;
        }
    }
    std::vector<std::string> rejected = list.rejected;
    const float texW = static_cast<float>(texture->getPixelsWide());
    const float texH = static_cast<float>(texture->getPixelsHigh());
    std::vector<Rect> taken;
    // The visible boxes come from the pixels: the kept copy, else the file once more.
    Image decoded;
    // Chosen once before the loop, so the file is read at most once for all frames. decoded must
    // outlive the loop because pixels may point to it.
    const Image* pixels = &texture->getImage();
    if (pixels->empty() && texture->readImage(decoded)) pixels = &decoded;
    for (auto& e : list.frames) {
        const Rect& r = e.rect;
        // Recorded before the bounds check, so noteAtlas also learns of rectangles that reach
        // partly outside the texture.
        taken.push_back(r);
        if (r.getMinX() < 0 || r.getMinY() < 0 || r.getMaxX() > texW || r.getMaxY() > texH) {
            rejected.push_back(e.name + " (outside the texture)");
            continue;
        }
        SpriteFrame* frame = SpriteFrame::create(texture, r);
        frame->setVisibleBox(visibleBoxOfFrame(*pixels, r));
        frames_[e.name] = frame;
    }
    // Only the first texture noted becomes the atlas for shared images; noteAtlas ignores later
    // ones until removeAll() clears it.
    noteAtlas(texture, std::move(taken));
    if (!rejected.empty())
        logWarning("sprite", format("frame list '%s': %zu frame(s) left out: ", plistFile.c_str(), rejected.size()) +
                                 joinNames(rejected));
    if (list.trimmed > 0)
        logWarning("sprite", format("frame list '%s': %d trimmed frame(s) are drawn untrimmed", plistFile.c_str(),
                                    list.trimmed));
    return true;
}

// An unknown name gives null without a log line, so the caller has to report it.
SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) const {
    auto it = frames_.find(name);
    return it == frames_.end() ? nullptr : it->second.get();
}

bool SpriteFrameCache::hasFrame(const std::string& name) const { return frames_.count(name) != 0; }

// The shared images lie in the atlas's free room, so they go along with it. Clearing atlas_ lets
// the next list loaded supply a new atlas, with a fresh record of its room.
void SpriteFrameCache::removeAll() {
    frames_.clear();
    sharedImages_.clear();
    atlas_.reset();
    room_.reset();
}

}  // namespace engine
