#include "platform/web/GuardedPage.h"

#include "platform/web/BrowserEngine.h"
#include "platform/web/BrowserView.h"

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
    return m_owner->judgeNavigation(url, isMainFrame);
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
    if (message == selectionNotice()) {
        m_owner->reportSelectionChange();
    } else if (message.startsWith(inPlaceReport())) {
        m_owner->inPlaceReported(message.mid(inPlaceReport().size()));
    } else if (message.startsWith(linkNotice())) {
        m_owner->followLink(message.mid(linkNotice().size()));
    }
}

} // namespace dorvanik::platform
