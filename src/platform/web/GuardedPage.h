#pragma once

#include <QWebEnginePage>

namespace dorvanik::platform {

class BrowserView;
class PageBridge;

// The engine page of a view: hands every navigation to the view's guard, keeps the page's own
// dialogs and new windows away from the user as the view's settings say, and carries the bridge
// its scripts tell the view through (a web channel in the application's own script world).
class GuardedPage : public QWebEnginePage
{
public:
    explicit GuardedPage(BrowserView* owner);

    PageBridge* bridge() const { return m_bridge; }

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& origin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
    // The page's console stays quiet.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    BrowserView* m_owner;
    PageBridge* m_bridge;
};

} // namespace dorvanik::platform
