#pragma once

#include <optional>

// Whether the program's pages are drawn light or dark, following the desktop.
namespace dorvanik {

enum class ColourScheme
{
    Light,
    Dark,
};

// The scheme of the desktop: the settings portal's appearance value when it states one (1 dark,
// 2 light; 0, an unknown value or no portal states none), else the lightness (0 to 255) of the
// window colour of the desktop's palette (below the middle: dark).
ColourScheme desktopColourScheme(std::optional<unsigned> portalValue, int windowLightness);

} // namespace dorvanik
