#pragma once

#include "platform/web/DocumentState.h"
#include "platform/web/NavigationRoute.h"
#include "platform/web/RendererLosses.h"
#include "platform/web/ZoomInput.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QWebEngineLoadingInfo;
class QWebEnginePage;
class QWebEngineView;

namespace dorvanik::platform {

class DocumentWriter;
class GuardedPage;
class PageSnapshot;
class WithheldInput;

// What a browser view withholds of the browser's own user interface; set once at creation.
struct BrowserViewSettings
{
    QString swallowedCtrlKeys = QStringLiteral("N"); // Ctrl+<char> swallowed; "-" is Insert, "+" Execute
    bool noTextSelection = false;
    bool noContextMenu = false;
    bool noPageDialogs = false; // alert, confirm, prompt, file chooser
    bool acceptDrops = true;
    // Ctrl with the wheel, Ctrl+plus (or "="), Ctrl+minus and Ctrl+0 ask for another page zoom.
    bool zoomKeys = false;
    // The mouse's back and forward buttons over the view ask for a step through the program's
    // history of lookups (historyStepRequested), not through the engine's own.
    bool historyButtons = false;
    // A page of the origin the view shows is written into its document (document.write) rather
    // than navigated to, when the engine would show the answer as it is: no new document to set up
    // and no frame kept from the screen, so it is drawn sooner. The guard judges its address first, as any
    // other.
    bool pagesInPlace = false;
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

    // Navigates to an address as it goes on the wire (percent-encoded); returns at once. The
    // program's own pages go through showHtml().
    void navigate(const QString& address);
    // Shows HTML text of the program's own; it reaches neither the guard nor the error rule.
    void showHtml(const QString& html);
    // Prepares a view that writes pages of its origin into its document for the pages of the
    // address's origin: an empty document of that origin is made, with nothing asked of the
    // service, so that the first page sent to the view can be written into it. A view with no
    // document yet gets it itself. A view that shows one of the program's own pages (now or once it
    // does) gets it in a second engine page, the prepared page, behind the own page, which takes
    // the own page's place when a page of that origin is sent to the view. It reports nothing.
    void prepareForPagesOf(const QString& address);
    // Whether a prepared page is ready behind the program's own page the view shows.
    bool hasPreparedPage() const;
    // Whether the view holds a document (or one of the program's own is on its way).
    bool hasDocument() const { return holdsDocument(m_state); }

    // Reads the document's text and the inner text of the elements with the given ids; the engine
    // answers later, and the continuation runs then, on the user-interface thread.
    void readDocument(const QStringList& elementIds, std::function<void(const DocumentContent&)> done);
    // Empties a text selection of the current document ("Range" selections only).
    void emptyTextSelection();

    // Has the engine discard the page of every view that no window shows: its document goes, and
    // the shared renderer ends once no page is left in it. Such a view loads its page again from
    // the same address (judged as any other) when it is shown, and shows the snapshot of what it
    // last showed until then; a page it is sent to meanwhile takes the old one's place.
    static void discardUnseenPages();
    // Whether the view's page was discarded and not yet brought back.
    bool isDiscarded() const;
    // Whether the view shows the snapshot of a discarded page, in the place of the page loading again.
    bool showsSnapshot() const;

    // The page zoom in percent, kept for every page the view shows from now on.
    void setZoomPercent(int percent);
    int zoomPercent() const { return m_zoomPercent; }

    QUrl url() const;
    const BrowserViewSettings& settings() const { return m_settings; }
    // Whether the engine page is loading a document.
    bool isLoading() const;
    // Whether the engine's history holds a page before the one shown.
    bool canGoBack() const;
    // The widget that takes the view's keyboard and mouse input (the engine's drawing surface,
    // replaced when the renderer restarts); none for a page that is never seen.
    QWidget* inputSurface() const;
    // The process id of the renderer the page runs in (0 while none runs).
    qint64 rendererProcessId() const;
    QWebEngineView* engineView() const { return m_view; }
    QWebEnginePage* enginePage() const;

Q_SIGNALS:
    // A navigation of the main frame or a sub-frame, or a link that asks for a new window, is about
    // to start; setting `cancel` refuses it. Emitted from inside the engine's own callback: a slot
    // decides at once and leaves anything modal or slow to a later turn of the event loop.
    void navigationRequested(const QString& address, bool& cancel);
    // A navigation failed for real: not a refused or superseded one.
    void loadFailed();
    void loadFinished();
    void loadProgress(int progress, int maximum);
    // The engine's general notice that its command states may have changed (command -1).
    void selectionChanged(int command, bool enabled);
    // A zoom key or Ctrl with the wheel, in a view whose settings take them; the view's zoom
    // changes only through setZoomPercent().
    void zoomRequested(dorvanik::platform::ZoomRequest request);
    // The mouse's back (or forward) button, in a view whose settings take them.
    void historyStepRequested(bool forward);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class GuardedPage;
    // Whether the engine's view is hidden while its page is discarded, until its window has been
    // drawn again (the engine would bring the page back the moment it hears the view is shown).
    enum class DiscardedView
    {
        None,
        Hidden,
        ShowAsked, // the window has been drawn: the view shows again on the next turn of the loop
    };

    bool judgeNavigation(const GuardedPage* page, const QUrl& url, bool isMainFrame);
    GuardedPage* makePage();
    void connectPage();
    void setState(DocumentState state) { m_state = state; }
    void loadingChanged(const QWebEngineLoadingInfo& info);
    // Whether a prepared page should be made behind the own page shown, and none is there yet.
    bool preparedPageWanted() const;
    void prepareBehindIfWanted();
    void takePreparedPage();
    bool isOwnPage(const QUrl& url) const;
    void watchFocusProxy();
    void recoverFromRendererLoss();
    void applyZoom();
    void discard();
    void wake();
    void watchWindow();
    void showDiscardedView();
    void load(const QUrl& address);
    NavigationFacts navigationFacts(const QUrl& target) const;
    // Judges the address and writes its page into the document shown, or (intoPrepared) into the
    // prepared page, which then takes its place.
    void writePage(const QUrl& target, bool intoPrepared);
    void failIfEmpty(const QUrl& address);
    void followLink(const QString& address);
    // Puts one of the browser scripts into every document of the page (as the document is made, or
    // once it is ready), and into the settings run again on a loaded document.
    void addDocumentSetting(const QString& name, const QString& source, bool atCreation, bool inFrames);

    BrowserViewSettings m_settings;
    GuardedPage* m_page = nullptr;
    QWebEngineView* m_view = nullptr;
    DocumentState m_state = DocumentState::None;
    // The engine owns its focus proxy and replaces it when the renderer restarts.
    QPointer<QWidget> m_filteredProxy;
    // The window the view is shown in, whose hiding the snapshot is taken at.
    QPointer<QWidget> m_filteredWindow;
    QUrl m_ownPage; // the address of the program's own page this view shows or loads last
    // An address the page was sent to that the engine has not started yet: where the own page was
    // asked to go, or the page being written when the renderer went down. It is what the view
    // loads once the renderer is back.
    QUrl m_unstartedAddress;
    // Where the own page was asked to go, once the engine has started there and until the page
    // arrives (or fails, or stops): a renderer lost meanwhile would lose that move.
    QUrl m_leavingTo;
    // An address the guard has judged already, for the navigation the view starts there itself.
    std::optional<std::pair<QUrl, bool>> m_judged;
    QString m_documentSettings; // the scripts that put the settings into each document
    int m_zoomPercent = 100;
    DiscardedView m_discardedView = DiscardedView::None;
    // The page sent to the view while its page was discarded and its view hidden.
    std::optional<QUrl> m_loadWhenShown;
    DocumentWriter* m_writer;
    PageSnapshot* m_snapshot;
    WithheldInput* m_withheldInput = nullptr;
    ZoomInput* m_zoomInput = nullptr;
    RendererLosses m_rendererLosses;
};

} // namespace dorvanik::platform
