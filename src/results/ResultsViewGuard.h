#pragma once

#include "core/NavigationGuard.h"

class QString;

namespace dorvanik::platform {
class BrowserView;
}

namespace dorvanik {

// Binds the guard that both results views share to `view`. The decision is taken and the cancel
// flag set at once; storing the entry and the modal confirmation run on the next turn of the event
// loop, never inside the engine's navigation callback. A failed navigation gives way to the
// offline page.
void guardResultsView(platform::BrowserView& view, ResultsView which, const QString& serviceBase);

} // namespace dorvanik
