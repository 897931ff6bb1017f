#include "platform/web/GuardedPage.h"

#include "platform/web/BrowserEngine.h"
#include "platform/web/BrowserView.h"
#include "platform/web/PageBridge.h"

#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineSettings>

namespace dorvanik::platform {

GuardedPage::GuardedPage(BrowserView* owner)
    : QWebEnginePage(sharedProfile(), owner), m_owner(owner), m_bridge(new PageBridge(this))
{
    // Failures show the program's own offline pages, never the engine's.
    settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    // No page icon is shown anywhere: the engine fetches none (a request and a decoded picture
    // less for each page).
    settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    // The program's own pages are local to the engine; a search leaves them as a link would, which
    // the engine refuses a local page unless it may reach remote addresses. The guard still judges
    // every address they go to.
    settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);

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
