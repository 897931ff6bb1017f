#include "platform/web/GuardedPage.h"

#include "platform/web/BrowserEngine.h"
#include "platform/web/BrowserView.h"

#include <QTimer>

namespace dorvanik::platform {

GuardedPage::GuardedPage(BrowserView* owner) : QWebEnginePage(sharedProfile(), owner), m_owner(owner)
{}

QString GuardedPage::selectionNotice()
{
    return QStringLiteral("\u0001dorvanik-selection-changed");
}

QString GuardedPage::inPlaceReport()
{
    return QStringLiteral("\u0001dorvanik-in-place ");
}

QString GuardedPage::linkNotice()
{
    return QStringLiteral("\u0001dorvanik-follow ");
}

bool GuardedPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool isMainFrame)
{
    return m_owner->judgeNavigation(this, url, isMainFrame);
}

QWebEnginePage* GuardedPage::createWindow(WebWindowType)
{
    return nullptr;
}

void GuardedPage::javaScriptAlert(const QUrl& origin, const QString& msg)
{
    if (!m_owner->m_settings.noPageDialogs) {
        QWebEnginePage::javaScriptAlert(origin, msg);
    }
}

bool GuardedPage::javaScriptConfirm(const QUrl& origin, const QString& msg)
{
    return !m_owner->m_settings.noPageDialogs && QWebEnginePage::javaScriptConfirm(origin, msg);
}

bool GuardedPage::javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& defaultValue,
                                   QString* result)
{
    return !m_owner->m_settings.noPageDialogs &&
           QWebEnginePage::javaScriptPrompt(origin, msg, defaultValue, result);
}

QStringList GuardedPage::chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                                     const QStringList& acceptedMimeTypes)
{
    if (m_owner->m_settings.noPageDialogs) {
        return {};
    }
    return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
}

void GuardedPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                           const QString&)
{
    // A page readied behind the view's own, or one it has let go, speaks for nothing the view shows.
    if (m_owner->m_page != this) {
        return;
    }
    if (message == selectionNotice()) {
        m_owner->reportSelectionChange();
        return;
    }
    // What the view does on these loads pages and tells its windows: out of the engine's callback
    // first, on the next turn of the event loop (nothing, should the view be gone by then).
    if (message.startsWith(inPlaceReport())) {
        QTimer::singleShot(0, m_owner, [owner = m_owner, report = message.mid(inPlaceReport().size())] {
            owner->inPlaceReported(report);
        });
    } else if (message.startsWith(linkNotice())) {
        QTimer::singleShot(0, m_owner, [owner = m_owner, address = message.mid(linkNotice().size())] {
            owner->followLink(address);
        });
    }
}

} // namespace dorvanik::platform
