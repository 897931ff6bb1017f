#pragma once

#include <QString>

#include <array>

namespace dorvanik {

// The page zoom levels of a results view, in percent: the steps web browsers use.
inline constexpr std::array<int, 13> kZoomLevels{50, 67, 75, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300};
inline constexpr int kDefaultZoomLevel = 100;

enum class ZoomChange
{
    In,    // the next level up; the largest stays
    Out,   // the next level down; the smallest stays
    Reset, // back to 100 %
};

// The level after a change. A current value between two levels moves to the nearer one in the
// change's direction; one outside the table moves into it.
int changedZoomLevel(int current, ZoomChange change);

// A level as the preferences file holds it: one of kZoomLevels written in decimal digits. Anything
// else (empty, not a number, a level not in the table) is 100 %.
int parseZoomLevel(const QString& stored);

} // namespace dorvanik
