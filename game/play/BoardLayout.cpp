#include "game/play/BoardLayout.h"

#include "game/progress/ScreenShape.h"

namespace {
// Heights of the rows stacked between header and bottom band: control row, the board's
// frame (2 spacings + 150) and the option row.
constexpr float kControlRowHeight = 110;
constexpr float kBoardExtra = 150;
constexpr float kOptionRowHeight = 150;
}  // namespace

BoardLayout BoardLayout::compute(float width, float height, int screenHeightType, float headerHeight,
                                 float bottomMargin) {
    BoardLayout l;
    const float a = screenShapeFor(screenHeightType).cellSpacing;
    const float h = headerHeight * 0.5f + 42.5f;
    const float g = (height - bottomMargin - h - (2 * a + kBoardExtra + kControlRowHeight + kOptionRowHeight)) / 3;
    l.cellSpacing = a;
    l.controlRowY = height - g - h - 36.666668f;
    l.optionRowY = height - 2.6f * g - h - kControlRowHeight - (2 * a + kBoardExtra) - 75;
    l.topRowY = height - 1.5f * g - h - kControlRowHeight - 75;
    l.firstColumnX = (width - 2 * a) / 2;
    return l;
}
