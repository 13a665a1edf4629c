#pragma once
// Where the 3 × 3 board, the control row above it and the option row below it go on a screen.
// The play scene and the tutorial lay out the same board.

/// Cell spacing, the rows' y and the columns' x, in design units.
struct BoardLayout {
    float cellSpacing = 220;
    float controlRowY = 0;
    float optionRowY = 0;
    float topRowY = 0;
    float firstColumnX = 0;

    float rowY(int row) const { return topRowY - row * cellSpacing; }
    float columnX(int column) const { return firstColumnX + column * cellSpacing; }
    /// Option slot 0 or 1 sits under the gap between columns slot and slot + 1.
    float slotX(int slot) const { return (columnX(slot) + columnX(slot + 1)) / 2; }

    static BoardLayout compute(float width, float height, int screenHeightType, float headerHeight,
                               float bottomMargin);
};
