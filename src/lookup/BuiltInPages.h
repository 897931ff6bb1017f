#pragma once

#include <QString>

namespace dorvanik {

// The page a results view goes to when a navigation fails: an "about:" address that carries the
// page itself, handed to the view's navigate().
QString offlinePageAddress();

// The same notice as document text, loaded by the main results view when the engine shows its own
// error page.
QString plainOfflinePage();

// What the notices banner shows when the notices page cannot be shown, as document text.
QString placeholderBanner();

// The same banner as an "about:" address that carries the page, for the banner's Go.
QString placeholderBannerAddress();

} // namespace dorvanik
