#pragma once

#include "core/NavigationGuard.h"

class QString;

namespace dorvanik::platform {
class BrowserView;
}

namespace dorvanik {

// Binds the guard that both results views share to `view`. The decision is taken and the cancel
// flag set at once; the entry is stored on the word list's own thread (WordListAppender), in the
// order the words were added from either view, and the modal confirmation or error opens when it
// has been, never inside the engine's navigation callback. A failed navigation gives way to the
// offline page.
void guardResultsView(platform::BrowserView& view, ResultsView which, const QString& serviceBase);

} // namespace dorvanik
