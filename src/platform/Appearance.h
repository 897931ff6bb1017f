#pragma once

#include <optional>

namespace dorvanik::platform {

// What the desktop says of its look, read once as the program starts.
struct DesktopAppearance
{
    // The settings portal's org.freedesktop.appearance color-scheme (0 no preference, 1 dark,
    // 2 light); nothing when no portal answers on the session bus within a short while.
    std::optional<unsigned> portalColourScheme;
    // The lightness (0 to 255) of the window colour of the application's palette.
    int windowLightness = 255;
};

// Needs the application object.
DesktopAppearance desktopAppearance();

} // namespace dorvanik::platform
