#pragma once
// The game's two fonts, shipped in assets/fonts.
inline constexpr const char* kBoldFont = "fonts/NunitoSans-Bold.ttf";
inline constexpr const char* kRegularFont = "fonts/NunitoSans-Regular.ttf";
