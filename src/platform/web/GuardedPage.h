#pragma once

#include <QWebEnginePage>

namespace dorvanik::platform {

class BrowserView;

// The engine page of a view: hands every navigation to the view's guard, and keeps the page's
// own dialogs and new windows away from the user as the view's settings say.
class GuardedPage : public QWebEnginePage
{
public:
    explicit GuardedPage(BrowserView* owner);

    // The text our watcher logs when the document's selection changes; a page that imitates it
    // only makes the view look at its selection once more.
    static QString selectionNotice();
    // The start of the reports of a page shown in place (followed by its token and the outcome).
    static QString inPlaceReport();
    // The start of the notice of a link followed to a page of the same origin (then its address).
    static QString linkNotice();

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptAlert(const QUrl& origin, const QString& msg) override;
    bool javaScriptConfirm(const QUrl& origin, const QString& msg) override;
    bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& defaultValue,
                          QString* result) override;
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override;
    // The page's console stays quiet; our own selection watcher speaks through it.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    BrowserView* m_owner;
};

} // namespace dorvanik::platform
