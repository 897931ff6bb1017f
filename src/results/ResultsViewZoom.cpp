#include "results/ResultsViewZoom.h"

#include "core/Preferences.h"
#include "core/ZoomLevels.h"
#include "platform/web/BrowserView.h"

namespace dorvanik {

namespace {

ZoomChange changeFor(platform::ZoomRequest request)
{
    switch (request) {
    case platform::ZoomRequest::In:
        return ZoomChange::In;
    case platform::ZoomRequest::Out:
        return ZoomChange::Out;
    case platform::ZoomRequest::Reset:
        break;
    }
    return ZoomChange::Reset;
}

} // namespace

void keepResultsViewZoom(platform::BrowserView& view, ResultsView which)
{
    view.setZoomPercent(storedZoomLevel(which));
    QObject::connect(&view, &platform::BrowserView::zoomRequested, &view,
                     [&view, which](platform::ZoomRequest request) {
                         const int level = changedZoomLevel(view.zoomPercent(), changeFor(request));
                         if (level == view.zoomPercent()) {
                             return;
                         }
                         view.setZoomPercent(level);
                         if (const auto stored = storeZoomLevel(which, level); !stored) {
                             qWarning("The zoom level is not kept for the next start: %s",
                                      qPrintable(stored.error().message));
                         }
                     });
}

} // namespace dorvanik
