#pragma once
// Shared texture pages for label text, so labels draw from one texture and batch together.
// Each page is cut into shelves (rows of one height); a shelf keeps its free spans and emptied
// shelves join again, so text that changes every second reuses the space it gave back instead of
// filling page after page.
#include <cstdint>
#include <vector>

#include "engine/Ref.h"
#include "engine/Texture.h"

namespace engine {

struct PageRegion {
    RefPtr<Texture2D> page;  // null: no region
    int x = 0, y = 0, width = 0, height = 0;  // the image inside the slot
    int slotWidth = 0, slotHeight = 0;  // what was taken, gutters included
    int pageIndex = -1, shelfY = -1;
    uint64_t generation = 0;
};

class LabelPages {
public:
    static constexpr int kPageSide = 1024;
    static constexpr int kMaxPages = 4;
    static LabelPages& instance();

    /// Places the image on a page, with a one-pixel gutter of its own edge pixels round it so
    /// filtering at the edges samples what a texture of its own would. An image that was placed
    /// before and still fits its slot is rewritten in place. False when it fits no page: the
    /// caller then gives it a texture of its own.
    bool place(const Image& image, PageRegion& region);
    /// Gives the slot back; a region from before the last reset is only forgotten.
    void release(PageRegion& region);
    /// Drops every page (engine reset); regions still held are released as nothing.
    void reset();

    size_t pageCount() const { return pages_.size(); }
    /// Texture 0..1 coordinates of a region's image: left, top, right, bottom.
    static void texCoords(const PageRegion& region, float out[4]);

private:
    struct Span {
        int x, width;
    };
    struct Shelf {
        int y, height;
        std::vector<Span> free;  // sorted by x, never touching
    };
    struct Page {
        RefPtr<Texture2D> texture;
        std::vector<Shelf> shelves;
        int nextShelfY = 0;
    };
    bool take(Page& page, int w, int h, int& shelfY, int& x);
    void giveBack(Page& page, int shelfY, Span span);
    void write(Texture2D& page, const Image& image, int slotX, int slotY);

    std::vector<Page> pages_;
    uint64_t generation_ = 1;
};

}  // namespace engine
