// The notices banner: the product site's notices page, or the placeholder banner where that page
// cannot be shown, so that no browser error page ever shows in the strip.
#include "main_window/MainWindow.h"

#include "core/BuiltInPages.h"
#include "core/NoticesBanner.h"
#include "platform/web/BrowserView.h"

#include <QTimer>

using dorvanik::platform::BrowserView;

void MainWindow::bindNoticesBanner()
{
    BrowserView* banner = m_controls.noticesBanner;
    connect(
        banner, &BrowserView::navigationRequested, banner, [banner](const QString& address, bool& cancel) {
            if (dorvanik::noticesBannerRefuses(address)) {
                cancel = true;
                // Loaded once the engine has its answer, never from inside its navigation callback.
                QTimer::singleShot(0, banner, [banner] { banner->showHtml(dorvanik::placeholderBanner()); });
            }
        });
    connect(banner, &BrowserView::loadFailed, banner,
            [banner] { banner->showHtml(dorvanik::placeholderBanner()); });
}
