#pragma once

// What the RTF reader and writer share: the ranges they keep numbers in, so that whatever
// one writes the other reads back unchanged, and the scale between them.
namespace RtfLimits {

// Twips (1/20 point) per document pixel at 96 pixels per inch.
constexpr double TwipsPerPixel = 15.0;
// Indents, spacing and tab stops: 22 inches, the widest page RTF programs know.
constexpr int MaxTwips = 31680;
// Font sizes in half points: 1 to 1638 points, the letter editor's range.
constexpr int MinHalfPoints = 2;
constexpr int MaxHalfPoints = 3276;
// Tab stops of one paragraph.
constexpr int MaxTabs = 32;
// List levels.
constexpr int MaxLevels = 9;

} // namespace RtfLimits
