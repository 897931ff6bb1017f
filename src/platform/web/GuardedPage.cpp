#include "platform/web/GuardedPage.h"

#include "platform/web/BrowserEngine.h"
#include "platform/web/BrowserView.h"
#include "platform/web/PageBridge.h"

#include <QWebChannel>
#include <QWebEngineScript>

namespace dorvanik::platform {

GuardedPage::GuardedPage(BrowserView* owner)
    : QWebEnginePage(sharedProfile(), owner), m_owner(owner), m_bridge(new PageBridge(this))
{
    // Only the application's own world gets the channel: the service's pages, in the main world,
    // never see the bridge.
    auto* channel = new QWebChannel(this);
    channel->registerObject(PageBridge::channelName(), m_bridge);
    setWebChannel(channel, QWebEngineScript::ApplicationWorld);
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

void GuardedPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&)
{}

} // namespace dorvanik::platform
