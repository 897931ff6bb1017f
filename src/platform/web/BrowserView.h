#pragma once

#include <QElapsedTimer>
#include <QHash>
#include <QPixmap>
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
    // Ctrl with the wheel, Ctrl+plus (or "="), Ctrl+minus and Ctrl+0 ask for another page zoom.
    bool zoomKeys = false;
    // A page of the origin the view shows is written into its document rather than navigated to,
    // when the engine would show the answer as it is: no new document to set up and no frame held
    // back, so it is drawn sooner. The guard judges its address first, as any other.
    bool pagesInPlace = false;
};

// What a zoom key or Ctrl with the wheel asks of a view.
enum class ZoomRequest
{
    In,
    Out,
    Reset,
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
    // Readies a view that shows pages in place for the pages of the address's origin: an empty
    // document of that origin is made, with nothing asked of the service, so that the first page sent
    // to the view can be written into it. A view with no document yet gets it itself. A view that
    // shows one of the program's own pages (now or once it does) gets it in a second engine page
    // behind the own page, which takes the own page's place when a page of that origin is sent to
    // the view. It reports nothing.
    void prepareForPagesOf(const QString& address);
    // Whether an engine page is readied behind the program's own page the view shows.
    bool hasPageReadiedBehind() const { return m_spareReady; }
    // Whether the view holds a document (or one of the program's own is on its way).
    bool hasDocument() const { return m_hasDocument; }

    // Reads the document's text and the inner text of the elements with the given ids; the engine
    // answers later, and the continuation runs then, on the user-interface thread.
    void readDocument(const QStringList& elementIds, std::function<void(const DocumentContent&)> done);
    // Empties a text selection of the current document ("Range" selections only).
    void emptyTextSelection();

    // Lets the engine drop the page of every view that no window shows: its document goes, and the
    // shared renderer ends once no page is left in it. Such a view loads its page again from the
    // same address (judged as any other) when it is shown, and shows the picture it last showed
    // until then; a page it is sent to meanwhile takes the old one's place.
    static void restUnseenViews();
    // Whether the view's page was let go and not yet brought back.
    bool isResting() const;
    // Whether the view shows the picture of a page let go, in the place of the page loading again.
    bool showsStill() const;

    // The page zoom in percent, kept for every page the view shows from now on.
    void setZoomPercent(int percent);
    int zoomPercent() const { return m_zoomPercent; }

    QUrl url() const;
    const BrowserViewSettings& settings() const { return m_settings; }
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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class GuardedPage;
    bool judgeNavigation(const GuardedPage* page, const QUrl& url, bool isMainFrame);
    GuardedPage* makePage();
    void connectPage();
    // Whether a page should be readied behind the own page shown, and none is there yet.
    bool spareWanted() const;
    void readySpareIfWanted();
    void dropSpare();
    bool canTakeSpareFor(const QUrl& target) const;
    void takeSpare();
    bool isOwnPage(const QUrl& url) const;
    void reportSelectionChange();
    void watchFocusProxy();
    void recoverFromRendererLoss();
    bool handleZoomKey(QEvent* event);
    bool handleZoomWheel(QEvent* event);
    void applyZoom();
    void rest();
    void wake();
    void keepPicture();
    void showStill();
    void dropStill();
    void watchWindow();
    void releaseView();
    void load(const QUrl& address);
    bool canShowInPlace(const QUrl& target) const;
    // Judges the address and writes its page into the document shown, or (intoSpare) into the
    // page readied behind the own page, which then takes its place.
    void showInPlace(const QUrl& target, bool intoSpare);
    void stopInPlace();
    void failIfEmpty(const QUrl& address);
    void inPlaceReported(const QString& message);
    void followLink(const QString& address);
    // Puts one of the browser scripts into every document of the page (as the document is made, or
    // once it is ready), and into the settings run again on a document; NOTICE in it becomes the
    // notice given.
    void addDocumentSetting(const QString& name, bool atCreation, bool inFrames, const QString& notice = {});

    BrowserViewSettings m_settings;
    GuardedPage* m_page = nullptr;
    QWebEngineView* m_view = nullptr;
    // The engine owns its focus proxy and replaces it when the renderer restarts.
    QPointer<QWidget> m_filteredProxy;
    bool m_hasDocument = false;
    QUrl m_ownPage;              // the address of the program's own page this view shows or loads last
    bool m_ownPageShown = false; // the own page's document has finished loading and is current
    // An address the page was sent to that the engine has not started yet: where the own page was
    // asked to go, or the page on its way in place when the renderer went down. It is what the view
    // loads once the renderer is back.
    QUrl m_unstartedAddress;
    std::deque<qint64> m_rendererLosses; // when the renderer went down lately, ms of m_clock
    QElapsedTimer m_clock;
    QString m_documentSettings; // the scripts that put the settings into each document
    QString m_showInPlace;      // the script that shows a page in place, made at its first use
    int m_zoomPercent = 100;
    int m_wheelTurn = 0; // eighths of a degree turned with Ctrl held, not yet a whole step
    // What the view showed when its window was hidden, and the cover that shows it over the view,
    // once the page was let go, until the page that loads again has been painted (not before it
    // has loaded).
    QPointer<QWidget> m_filteredWindow;
    QPixmap m_still;
    QUrl m_stillAddress; // the page the picture shows
    QWidget* m_stillCover = nullptr;
    bool m_stillPageLoaded = false;
    // The engine's view, hidden while its page rests, until its window has been drawn again; the
    // page sent to the view meanwhile.
    bool m_viewHeldBack = false;
    bool m_releaseAsked = false;
    std::optional<QUrl> m_heldLoad;
    // The current document has loaded (or was shown in place) and nothing has replaced it since.
    bool m_documentComplete = false;
    // The current document is one the view made to be ready for pages in place (not loaded).
    bool m_documentMadeHere = false;
    // A page loaded unseen to ready the view (prepareForPagesOf), until it has loaded or failed.
    bool m_preparing = false;
    // How many pages the current document has been written with in place.
    int m_pagesInPlace = 0;
    // The page being shown in place, and the token its reports carry.
    struct PageInPlace
    {
        QUrl address;
        QString token;
    };
    std::optional<PageInPlace> m_inPlace;
    // An address the guard has judged already, for the navigation the view starts there itself.
    std::optional<std::pair<QUrl, bool>> m_judged;
    // The address whose origin a page is readied for behind the program's own pages
    // (prepareForPagesOf), that page, unseen, and whether it is ready.
    QUrl m_spareFor;
    GuardedPage* m_spare = nullptr;
    bool m_spareReady = false;
};

} // namespace dorvanik::platform
