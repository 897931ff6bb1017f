#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>

class QWebEnginePage;
class QWebEngineView;

namespace dorvanik::platform {

class GuardedPage;

// What a browser view withholds of the browser's own user interface; set once at creation.
struct BrowserViewSettings
{
    QString swallowedCtrlKeys = QStringLiteral("N"); // Ctrl+<char> swallowed; "-" is Insert, "+" Execute
    bool noTextSelection = false;
    bool noContextMenu = false;
    bool noPageDialogs = false; // alert, confirm, prompt, file chooser
    bool acceptDrops = true;
};

// The text of a document and of some of its elements, read in one go.
struct DocumentContent
{
    QString text;                                    // the document's text, without markup
    QHash<QString, std::optional<QString>> elements; // inner text by id; nothing where missing
};

// A browser view: an engine page shown in a view, or (Presentation::PageOnly) a page that is
// never seen, such as the language page.
class BrowserView : public QWidget
{
    Q_OBJECT

public:
    enum class Presentation
    {
        Shown,
        PageOnly
    };

    BrowserView(const BrowserViewSettings& settings, QWidget* parent,
                Presentation presentation = Presentation::Shown);
    ~BrowserView() override;

    // Navigates; returns at once. An "about:" address whose text after the colon is HTML shows
    // that HTML. Characters U+0000..U+00FF and Windows-1252 characters are requested as their bytes.
    void navigate(const QString& address);
    // Shows HTML text of the program's own; it reaches neither the guard nor the error rule.
    void showHtml(const QString& html);
    // Whether the view holds a document (or one of the program's own is on its way).
    bool hasDocument() const { return m_hasDocument; }

    // Reads the document's text and the inner text of the elements with the given ids; the engine
    // answers later, and the continuation runs through the error dispatcher.
    void readDocument(const QStringList& elementIds, std::function<void(const DocumentContent&)> done);
    // Empties a text selection of the current document ("Range" selections only).
    void emptyTextSelection();

    QUrl url() const;
    const BrowserViewSettings& settings() const { return m_settings; }
    QWebEngineView* engineView() const { return m_view; }
    QWebEnginePage* enginePage() const;

    // Events, each run through the error dispatcher.
    std::function<void(const QString& address, bool& cancel)> navigationRequested;
    std::function<void()> loadFailed;
    std::function<void()> loadFinished;
    std::function<void(int progress, int maximum)> loadProgress;
    std::function<void(int command, bool enabled)> selectionChanged;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class GuardedPage;
    bool judgeNavigation(const QUrl& url, bool isMainFrame);
    bool isOwnPage(const QUrl& url) const;
    void reportSelectionChange();
    void watchFocusProxy();
    void recoverFromRendererLoss();

    BrowserViewSettings m_settings;
    GuardedPage* m_page = nullptr;
    QWebEngineView* m_view = nullptr;
    // The engine owns its focus proxy and replaces it when the renderer restarts.
    QPointer<QWidget> m_filteredProxy;
    bool m_hasDocument = false;
    QUrl m_ownPage;              // the address of the program's own page this view shows or loads last
    bool m_ownPageShown = false; // the own page's document has finished loading and is current
    QUrl m_leavingOwnPage;       // where the own page was asked to go, until the engine starts it
    std::deque<qint64> m_rendererLosses; // when the renderer went down lately, ms of m_clock
    QElapsedTimer m_clock;
    QString m_documentSettings; // the scripts that put the settings into each document
};

} // namespace dorvanik::platform
