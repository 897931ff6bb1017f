#pragma once

#include "lookup/NavigationGuard.h"

class QString;

namespace dorvanik::platform {
class TEmbeddedWB;
}

namespace dorvanik {

// The guard handlers that both results views share. The decision is taken and the cancel flag set
// at once; storing the entry and the modal confirmation run on the next turn of the event loop,
// never inside the engine's navigation callback.
void resultsViewBeforeNavigate(platform::TEmbeddedWB& view, ResultsView which, const QString& serviceBase,
                               const QString& address, bool& cancel);

// A failed navigation gives way to the offline page.
void resultsViewNavigateError(platform::TEmbeddedWB& view);

} // namespace dorvanik
