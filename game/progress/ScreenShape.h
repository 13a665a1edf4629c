#pragma once
// Every figure that depends on the screen-height type, in one table. The type stays the integer
// 1–5 that GameManager::getScreenHeightType answers (1 the squattest, 5 the tallest); the scenes,
// popups and cells read their figures here instead of switching on it.

struct ScreenShape {
    int type;
    /// Visible height / width from which this type starts.
    float minRatio;
    /// The header bar and the band kept free at the bottom (the banner's place): design units on
    /// the three squat shapes, a share of the visible height on the two tall ones.
    float headerHeight;
    float bottomMargin;
    bool bandsFollowHeight;
    /// Where the header's buttons sit, as a share of the header from its bottom: on the tall
    /// shapes the header is proportionally deeper, so they sit lower in it.
    float headerButtonShare;
    float popupScale;
    /// Board cells, offered pieces and play buttons; also the size their wobble returns to.
    float pieceScale;
    float cellSpacing;
    float homeLayoutScale;
    /// How far the full-screen popups' contents move down, so they clear a deep header.
    float fullScreenPopupDrop;

    float headerHeightFor(float visibleHeight) const {
        return bandsFollowHeight ? headerHeight * visibleHeight : headerHeight;
    }
    float bottomMarginFor(float visibleHeight) const {
        return bandsFollowHeight ? bottomMargin * visibleHeight : bottomMargin;
    }
};

/// The figures of a type; a type outside 1–5 reads as the nearest one.
const ScreenShape& screenShapeFor(int screenHeightType);
/// The type of a visible size; the squattest when the width is not positive.
int screenHeightTypeFor(float visibleWidth, float visibleHeight);
