#pragma once

#include <QString>

namespace dorvanik {

// The page a results view shows when a navigation fails.
QString offlinePage();

// The same notice as document text, loaded by the main results view when the engine shows its own
// error page.
QString plainOfflinePage();

// What the notices banner shows when the notices page cannot be shown, as document text.
QString placeholderBanner();

} // namespace dorvanik
