#include "core/ColourScheme.h"

namespace dorvanik {

ColourScheme desktopColourScheme(std::optional<unsigned> portalValue, int windowLightness)
{
    if (portalValue == 1U) {
        return ColourScheme::Dark;
    }
    if (portalValue == 2U) {
        return ColourScheme::Light;
    }
    // A desktop that states no preference (or no portal) still shows a light or dark palette.
    return windowLightness < 128 ? ColourScheme::Dark : ColourScheme::Light;
}

} // namespace dorvanik
