#pragma once

#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QWebEngineView;

namespace dorvanik::platform {

class GuardedPage;

// What a browser view withholds of the browser's own user interface; set once at creation.
struct BrowserViewSettings
{
    QString disableCtrlShortcuts = QStringLiteral("N"); // Ctrl+<char> swallowed; "-" is Insert, "+" Execute
    bool disableTextSelect = false;
    bool disableContextMenus = false;
    bool disableDialogs = false; // alert, confirm, prompt, file chooser
    bool acceptDrops = true;
};

// A browser view: an engine page shown in a view, or (Presentation::PageOnly) a page that is
// never seen, such as the language view.
class TEmbeddedWB : public QWidget
{
    Q_OBJECT

public:
    enum class Presentation
    {
        Shown,
        PageOnly
    };

    TEmbeddedWB(const BrowserViewSettings& settings, QWidget* parent,
                Presentation presentation = Presentation::Shown);
    ~TEmbeddedWB() override;

    // Navigate; returns at once. An "about:" address whose text after the colon is HTML shows
    // that HTML. Characters U+0000..U+00FF and Windows-1252 characters are requested as their bytes.
    void Go(const QString& address);
    // Replace the document with HTML text, with no navigation.
    void LoadFromString(const QString& html);
    void LoadFromWideString(const QString& html) { LoadFromString(html); }
    // Whether the view holds a document (or one of our own is on its way).
    bool DocumentLoaded() const { return m_documentLoaded; }

    // Readers of the current document; the engine answers later, the continuation runs through
    // the error dispatcher.
    void DocumentSourceText(std::function<void(const QString&)> done);
    void ElementInnerText(const QString& id, std::function<void(const std::optional<QString>&)> done);
    // Empties a text selection of the current document ("Range" selections only).
    void EmptyTextSelection();

    QUrl url() const;
    const BrowserViewSettings& settings() const { return m_settings; }
    QWebEngineView* engineView() const { return m_view; }

    // Events, named as the handlers that window code binds to them.
    std::function<void(const QString& address, bool& cancel)> OnBeforeNavigate2;
    std::function<void()> OnNavigateError;
    std::function<void()> OnDocumentComplete;
    std::function<void(int progress, int maximum)> OnProgressChange;
    std::function<void(int command, bool enabled)> OnCommandStateChange;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class GuardedPage;
    bool judgeNavigation(const QUrl& url);
    void loadOwnHtml(const QString& html);
    void commandStateChanged();
    void watchFocusProxy();

    BrowserViewSettings m_settings;
    GuardedPage* m_page = nullptr;
    QWebEngineView* m_view = nullptr;
    QWidget* m_filteredProxy = nullptr;
    bool m_documentLoaded = false;
};

} // namespace dorvanik::platform
