#pragma once
// The board that a four-line clear starts from, for the tests and benchmarks that clear it: row 1
// in colour 2 (angle 2), column 1 in colour 1 (angle 0), the main diagonal in colour 0 (angle 3),
// the other in colour 3 (angle 1); the centre holds one stick of each.
#include <string>
#include <vector>

namespace testsupport {

/// Each cell's sticks as the saved game writes them, row by row from the top left.
inline const std::vector<std::string> kFourLineCells = {
    R"([{"a":3,"c":0}])", R"([{"a":0,"c":1}])", R"([{"a":1,"c":3}])",
    R"([{"a":2,"c":2}])", R"([{"a":0,"c":1},{"a":1,"c":3},{"a":2,"c":2},{"a":3,"c":0}])", R"([{"a":2,"c":2}])",
    R"([{"a":1,"c":3}])", R"([{"a":0,"c":1}])", R"([{"a":3,"c":0}])"};

struct BoardLine {
    std::vector<int> cells;
    int angle;
};
/// The four lines through the centre and the stick angle each one matches.
inline const std::vector<BoardLine> kFourLines = {{{3, 4, 5}, 2}, {{1, 4, 7}, 0}, {{0, 4, 8}, 3}, {{2, 4, 6}, 1}};

}  // namespace testsupport
