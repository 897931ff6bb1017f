#pragma once

#include "core/NavigationGuard.h"

namespace dorvanik::platform {
class BrowserView;
}

namespace dorvanik {

// Gives `view` the zoom level kept for it and keeps every change the user makes with the zoom keys
// or Ctrl with the wheel, for this run and the next. A level that cannot be kept is only logged:
// the view zooms all the same.
void keepResultsViewZoom(platform::BrowserView& view, ResultsView which);

} // namespace dorvanik
