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

// The style every page of the program's own is shown with, put before its text: the desktop's
// dark scheme gives them a dark brown ground with light text, and in either scheme their text
// stands out from the ground by at least 4.5:1 (the welcome page's yellow title on tan did not).
QString ownPageColourStyle();

} // namespace dorvanik
