/*
 * Packs small images onto shared square textures, so that many labels can draw from the same one.
 * A page is cut into shelves stacked from y 0 to nextShelfY without gaps, and a shelf lists its
 * free spans sorted by x, with touching spans joined. place() writes into the slot a region
 * already holds or takes another, and release() hands it back. Raising generation_ in reset()
 * makes older regions stale, so their slots are not returned to pages that no longer exist.
 */
#include "LabelPages.h"

#include <algorithm>

namespace engine {

namespace {

// Border around an image, filled with its own edge pixels, so filtering at the rim doesn't pick up
// a neighbour.
constexpr int kGutter = 1;

// Shelves a little taller than the text still take it; far taller ones would waste the page.
bool shelfSuits(int shelfHeight, int h) { return shelfHeight >= h && shelfHeight <= h + h / 4 + 2; }

}  // namespace

LabelPages& LabelPages::instance() {
    static LabelPages* pages = new LabelPages;  // outlives labels destroyed at exit
    return *pages;
}

// Finds room for w by h, trying partly used shelves first, then emptied ones, then the unused
// bottom of the page. shelfY and x are set only on success.
bool LabelPages::take(Page& page, int w, int h, int& shelfY, int& x) {
    auto isEmpty = [](const Shelf& s) { return s.free.size() == 1 && s.free[0].width == kPageSide; };
    auto takeFrom = [&](Shelf& shelf, size_t spanIndex) {
        Span& span = shelf.free[spanIndex];
        x = span.x;
        span.x += w;
        span.width -= w;
        // Erasing ends the life of the span reference, so it isn't used after this. Dropping
        // used-up spans keeps zero widths out of the list.
        if (span.width == 0) shelf.free.erase(shelf.free.begin() + long(spanIndex));
        shelfY = shelf.y;
    };
    for (Shelf& shelf : page.shelves) {
        // For h = 20, shelves from 20 to 27 high suit. Empty ones are left for the next step,
        // which can cut them to the exact height.
        if (isEmpty(shelf) || !shelfSuits(shelf.height, h)) continue;
        for (size_t i = 0; i < shelf.free.size(); ++i) {
            if (shelf.free[i].width < w) continue;
            takeFrom(shelf, i);
            return true;
        }
    }
    // An emptied shelf is cut to the height asked for; the rest stays an empty shelf.
    size_t best = page.shelves.size();
    // Picks the lowest empty shelf that is tall enough, to keep taller ones whole.
    for (size_t i = 0; i < page.shelves.size(); ++i)
        if (isEmpty(page.shelves[i]) && page.shelves[i].height >= h &&
            (best == page.shelves.size() || page.shelves[i].height < page.shelves[best].height))
            best = i;
    if (best == page.shelves.size()) {
        if (page.nextShelfY + h > kPageSide) return false;
        page.shelves.push_back({page.nextShelfY, h, {{0, kPageSide}}});
        page.nextShelfY += h;
        best = page.shelves.size() - 1;
    } else if (page.shelves[best].height > h) {
        // Copied before the height is overwritten. A shelf at y 100, 50 high, cut for h = 20,
        // leaves a rest at y 120, 30 high. Inserting it right behind keeps the order by y, which
        // merging in giveBack() relies on.
        const Shelf rest{page.shelves[best].y + h, page.shelves[best].height - h, {{0, kPageSide}}};
        page.shelves[best].height = h;
        page.shelves.insert(page.shelves.begin() + long(best) + 1, rest);
    }
    takeFrom(page.shelves[best], 0);
    return true;
}

// The shelf's y works as its identity: shelves are merged or cut only while empty, so one with a
// slot in use keeps its y.
void LabelPages::giveBack(Page& page, int shelfY, Span span) {
    auto shelfAt = std::find_if(page.shelves.begin(), page.shelves.end(), [&](const Shelf& s) { return s.y == shelfY; });
    if (shelfAt == page.shelves.end()) return;
    Shelf& shelf = *shelfAt;
    auto at = std::lower_bound(shelf.free.begin(), shelf.free.end(), span.x,
                               [](const Span& s, int x) { return s.x < x; });
    at = shelf.free.insert(at, span);
    // Join with the neighbours it touches, so wide text fits again later.
    if (at + 1 != shelf.free.end() && at->x + at->width == (at + 1)->x) {
        at->width += (at + 1)->width;
        shelf.free.erase(at + 1);
    }
    // With 0..10 and 30..50 free, returning 10..30 first grows to 10..50, then joins the left span
    // to make 0..50.
    if (at != shelf.free.begin() && (at - 1)->x + (at - 1)->width == at->x) {
        (at - 1)->width += at->width;
        shelf.free.erase(at);
    }
    // Empty shelves side by side become one, and an empty last shelf goes back to the free bottom,
    // so texts of new heights find room again.
    auto isEmpty = [](const Shelf& s) { return s.free.size() == 1 && s.free[0].width == kPageSide; };
    // The index stays put after a merge, so a run of three or more empty shelves collapses into
    // one.
    for (size_t i = 0; i + 1 < page.shelves.size();) {
        if (isEmpty(page.shelves[i]) && isEmpty(page.shelves[i + 1])) {
            page.shelves[i].height += page.shelves[i + 1].height;
            page.shelves.erase(page.shelves.begin() + long(i) + 1);
        } else {
            ++i;
        }
    }
    // One removal is enough, since the loop above leaves no two empty shelves in a row.
    if (!page.shelves.empty() && isEmpty(page.shelves.back())) {
        page.nextShelfY = page.shelves.back().y;
        page.shelves.pop_back();
    }
}

// slotX and slotY are the slot's outer corner, gutter included. Clamping repeats the edges: for an
// image 3 wide, columns 0 to 4 read source columns 0, 0, 1, 2, 2.
void LabelPages::write(Texture2D& page, const Image& image, int slotX, int slotY) {
    const int w = image.width + 2 * kGutter, h = image.height + 2 * kGutter;
    Image framed;
    framed.width = w;
    framed.height = h;
    framed.pixels.resize(size_t(w) * size_t(h) * 4);
    for (int y = 0; y < h; ++y) {
        const int sy = std::clamp(y - kGutter, 0, image.height - 1);
        for (int x = 0; x < w; ++x) {
            const int sx = std::clamp(x - kGutter, 0, image.width - 1);
            const uint8_t* from = &image.pixels[(size_t(sy) * size_t(image.width) + size_t(sx)) * 4];
            std::copy(from, from + 4, &framed.pixels[(size_t(y) * size_t(w) + size_t(x)) * 4]);
        }
    }
    page.updateRegion(slotX, slotY, framed);
}

bool LabelPages::place(const Image& image, PageRegion& region) {
    if (image.empty() || image.pixels.size() != size_t(image.width) * size_t(image.height) * 4) return false;
    const int w = image.width + 2 * kGutter, h = image.height + 2 * kGutter;
    if (w > kPageSide || h > kPageSide) {
        release(region);
        return false;
    }
    const bool current = region.page && region.generation == generation_;
    // A smaller image reuses the slot. slotWidth and slotHeight keep their old values, so the full
    // width is given back later and the text can grow again in place.
    if (current && w <= region.slotWidth && h <= region.slotHeight) {
        write(*region.page, image, region.x - kGutter, region.y - kGutter);
        region.width = image.width;
        region.height = image.height;
        return true;
    }
    // Released before the search, so the room just freed can serve the new size.
    release(region);
    // The first pass tries the existing pages, the second runs after one blank page was added.
    for (int attempt = 0; attempt < 2; ++attempt) {
        for (size_t p = 0; p < pages_.size(); ++p) {
            int y = 0, x = 0;
            if (!take(pages_[p], w, h, y, x)) continue;
            write(*pages_[p].texture, image, x, y);
            region.page = pages_[p].texture;
            region.x = x + kGutter;
            region.y = y + kGutter;
            region.width = image.width;
            region.height = image.height;
            region.slotWidth = w;
            region.slotHeight = h;
            // Stays valid until reset(), because pages are only appended.
            region.pageIndex = int(p);
            region.shelfY = y;
            region.generation = generation_;
            return true;
        }
        if (pages_.size() >= size_t(kMaxPages)) return false;
        Image blank;
        blank.width = blank.height = kPageSide;
        blank.pixels.assign(size_t(kPageSide) * kPageSide * 4, 0);
        Page page;
        page.texture = Texture2D::createWithImage(std::move(blank));
        if (!page.texture) return false;
        pages_.push_back(std::move(page));
    }
    return false;
}

// Also accepts an empty or stale region, which is just cleared. Subtracting the gutter from x
// gives the slot's left edge again.
void LabelPages::release(PageRegion& region) {
    if (region.page && region.generation == generation_ && region.pageIndex >= 0 &&
        size_t(region.pageIndex) < pages_.size())
        giveBack(pages_[size_t(region.pageIndex)], region.shelfY, {region.x - kGutter, region.slotWidth});
    region = PageRegion{};
}

void LabelPages::reset() {
    pages_.clear();
    ++generation_;
}

// Covers the image without its gutter, as left, top, right, bottom in fractions of the page.
void LabelPages::texCoords(const PageRegion& region, float out[4]) {
    const float side = float(kPageSide);
    out[0] = float(region.x) / side;
    out[1] = float(region.y) / side;
    out[2] = float(region.x + region.width) / side;
    out[3] = float(region.y + region.height) / side;
}

}  // namespace engine
