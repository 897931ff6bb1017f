#include "platform/web/BrowserView.h"

#include "platform/web/BrowserEngine.h"
#include "platform/web/BrowserScripts.h"
#include "platform/web/DocumentWriter.h"
#include "platform/web/GuardedPage.h"
#include "platform/web/PageBridge.h"
#include "platform/web/PageSnapshot.h"
#include "platform/web/PromptFrames.h"
#include "platform/web/WithheldInput.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPaintEvent>
#include <QPainter>
#include <QTimer>
#include <QWebEngineHistory>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>

#include <initializer_list>
#include <utility>
#include <vector>

namespace dorvanik::platform {

namespace {

// Every view that exists, for discarding their pages together.
std::vector<BrowserView*>& liveViews()
{
    static std::vector<BrowserView*> views;
    return views;
}

// Whether both addresses are on the web and of one origin (scheme, host and port).
bool sameWebOrigin(const QUrl& a, const QUrl& b)
{
    const bool web = a.scheme() == QLatin1String("http") || a.scheme() == QLatin1String("https");
    return web && a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

bool onWeb(const QUrl& url)
{
    return url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https");
}

} // namespace

BrowserView::BrowserView(const BrowserViewSettings& settings, QWidget* parent, Presentation presentation)
    : QWidget(parent), m_settings(settings), m_page(makePage()), m_writer(new DocumentWriter(this)),
      m_snapshot(new PageSnapshot(this))
{
    liveViews().push_back(this);

    // The view's settings that live in the document: its state object and channel to the view, text
    // selection off, a watcher through which the document tells of selection changes (the engine
    // reports them only for a focused page), and for a view that writes pages into its document,
    // the watcher of the links it follows so. Each script may run more than once on a document and
    // does its work once.
    addDocumentSetting(QStringLiteral("page-state.js"), pageStateScript(), true, false);
    if (m_settings.noTextSelection) {
        addDocumentSetting(QStringLiteral("no-text-selection.js"),
                           browserScript(QStringLiteral("no-text-selection.js")), false, true);
    }
    addDocumentSetting(QStringLiteral("selection-watcher.js"),
                       browserScript(QStringLiteral("selection-watcher.js")), true, false);
    if (m_settings.pagesInPlace) {
        addDocumentSetting(QStringLiteral("link-watcher.js"),
                           browserScript(QStringLiteral("link-watcher.js")), true, false);
    }

    connectPage();

    connect(m_writer, &DocumentWriter::pageShown, this, [this] {
        setState(DocumentState::Complete);
        Q_EMIT loadProgress(100, 100);
        Q_EMIT loadFinished();
    });
    connect(m_writer, &DocumentWriter::pageFailed, this, [this] {
        setState(afterDocumentLost(m_state));
        Q_EMIT loadFailed();
    });
    connect(m_writer, &DocumentWriter::navigationNeeded, this, [this](const QUrl& address) {
        // An answer the document cannot take as it is: the engine navigates there, already judged.
        m_judged = std::pair(address, true);
        load(address);
    });
    // The view's zoom goes on the prepared page while it is unseen: set as the page is taken into
    // the view, the engine reports it but does not draw at it.
    connect(m_writer, &DocumentWriter::preparedPageReady, this, &BrowserView::applyZoom);

    if (presentation == Presentation::Shown) {
        m_view = new QWebEngineView(this);
        m_view->setPage(m_page);
        m_view->setContextMenuPolicy(m_settings.noContextMenu ? Qt::NoContextMenu : Qt::DefaultContextMenu);
        m_view->setAcceptDrops(m_settings.acceptDrops);
        m_view->installEventFilter(this);
        m_withheldInput = new WithheldInput(m_settings.swallowedCtrlKeys, m_settings.acceptDrops,
                                            m_settings.historyButtons, this);
        m_withheldInput->watch(m_view);
        connect(m_withheldInput, &WithheldInput::historyStepRequested, this,
                &BrowserView::historyStepRequested);
        if (m_settings.zoomKeys) {
            m_zoomInput = new ZoomInput(this);
            m_zoomInput->watch(m_view);
            connect(m_zoomInput, &ZoomInput::zoomRequested, this, &BrowserView::zoomRequested);
        }
        // Focus given to the view goes to its page.
        setFocusProxy(m_view);
        watchFocusProxy();
    }
}

BrowserView::~BrowserView()
{
    std::erase(liveViews(), this);
    if (!m_ownPage.isEmpty()) {
        ownPages()->remove(m_ownPage);
    }
    // The page must go before the view that shows it.
    if (m_view) {
        m_view->setPage(nullptr);
    }
    delete m_page;
    delete m_writer;
}

GuardedPage* BrowserView::makePage()
{
    auto* page = new GuardedPage(this);

    // A prepared page, or one the view has replaced, speaks for nothing the view shows. What the view
    // does on a write's end or a link loads pages and tells its windows: out of the engine's own
    // callback first, on the next turn of the event loop.
    PageBridge* bridge = page->bridge();
    connect(bridge, &PageBridge::selectionNoticed, this, [this, page] {
        if (page == m_page) {
            Q_EMIT selectionChanged(-1, true);
        }
    });
    connect(
        bridge, &PageBridge::pageWriteEnded, this,
        [this, page](const QString& token, const QString& outcome) {
            if (page == m_page) {
                m_writer->takeReport(token, outcome);
            }
        },
        Qt::QueuedConnection);
    connect(
        bridge, &PageBridge::linkFollowed, this,
        [this, page](const QString& address) {
            if (page == m_page) {
                followLink(address);
            }
        },
        Qt::QueuedConnection);
    return page;
}

void BrowserView::connectPage()
{
    connect(m_page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        // A link that asks for a new window is judged like any other and shown in this view.
        const QUrl target = request.requestedUrl();
        QTimer::singleShot(0, this, [this, target] { m_page->load(target); });
    });
    connect(m_page, &QWebEnginePage::loadingChanged, this, &BrowserView::loadingChanged);
    // As soon as a new page is committed, so that it is not drawn at another zoom first.
    connect(m_page, &QWebEnginePage::urlChanged, this, &BrowserView::applyZoom);
    connect(m_page, &QWebEnginePage::loadProgress, this, [this](int progress) {
        if (m_state != DocumentState::Preparing) {
            Q_EMIT loadProgress(progress, 100);
        }
    });
    connect(m_page, &QWebEnginePage::selectionChanged, this, [this] { Q_EMIT selectionChanged(-1, true); });
    // All views share one renderer: when it goes down, each view loads its page again.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                setState(afterDocumentLost(m_state));
                // A move away from the own page that the engine started and the renderer took down
                // before it arrived is made again, as one it had not started.
                if (m_unstartedAddress.isEmpty()) {
                    m_unstartedAddress = std::exchange(m_leavingTo, QUrl());
                }
                // A page on its way into the document, already judged, is loaded in its own right.
                if (const std::optional<QUrl> writing = m_writer->abandon();
                    writing && m_unstartedAddress.isEmpty()) {
                    m_unstartedAddress = *writing;
                    m_judged = std::pair(*writing, true);
                }
                // A renderer ends normally when every page in it was discarded.
                if (status != QWebEnginePage::NormalTerminationStatus) {
                    m_snapshot->drop();
                    QTimer::singleShot(0, this, &BrowserView::recoverFromRendererLoss);
                }
            });
}

void BrowserView::loadingChanged(const QWebEngineLoadingInfo& info)
{
    // Arrived, failed or stopped: nothing is on its way any more.
    if (info.status() != QWebEngineLoadingInfo::LoadStartedStatus) {
        m_leavingTo.clear();
    }
    switch (info.status()) {
    case QWebEngineLoadingInfo::LoadStartedStatus:
        setState(afterDocumentLost(m_state));
        // A navigation of the page's own (a link followed) replaces a page being written.
        if (m_writer->isWriting() && info.url() != m_writer->writingAddress()) {
            m_writer->stop(m_page);
        }
        m_leavingTo.clear();
        if (info.url() == m_unstartedAddress) {
            m_leavingTo = std::exchange(m_unstartedAddress, QUrl());
        }
        break;
    case QWebEngineLoadingInfo::LoadSucceededStatus:
        if (m_state == DocumentState::Preparing) {
            setState(DocumentState::Prepared);
            m_writer->documentMade(m_page);
            break;
        }
        // The page brought back replaces its snapshot at its first paint from now on.
        m_snapshot->setPageLoaded(m_snapshot->isShown());
        setState(isOwnPage(info.url()) ? DocumentState::OwnPage : DocumentState::Complete);
        m_writer->documentLoaded();
        // The engine keeps a zoom per site: each new page gets the view's own.
        applyZoom();
        // A renderer that was just started again may have missed the injected scripts: the
        // finished document gets them once more, before anyone reads it.
        m_page->runJavaScript(m_documentSettings, QWebEngineScript::ApplicationWorld);
        Q_EMIT loadFinished();
        if (m_state != DocumentState::OwnPage) {
            failIfEmpty(info.url());
        }
        break;
    case QWebEngineLoadingInfo::LoadFailedStatus:
        // A refused or superseded navigation is no failure, and our own pages never fail.
        if (m_state == DocumentState::Preparing) {
            setState(DocumentState::None);
            break;
        }
        if (info.errorCode() != -3 && !isOwnPage(info.url())) {
            setState(afterDocumentLost(m_state));
            m_snapshot->drop();
            Q_EMIT loadFailed();
        }
        break;
    default:
        break;
    }
}

void BrowserView::addDocumentSetting(const QString& name, const QString& source, bool atCreation,
                                     bool inFrames)
{
    QWebEngineScript script;
    script.setName(name);
    script.setInjectionPoint(atCreation ? QWebEngineScript::DocumentCreation
                                        : QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(inFrames);
    script.setSourceCode(source);
    m_page->scripts().insert(script);
    m_documentSettings += source;
    m_documentSettings += QLatin1Char('\n');
}

QWebEnginePage* BrowserView::enginePage() const
{
    return m_page;
}

bool BrowserView::isLoading() const
{
    return m_page->isLoading();
}

bool BrowserView::canGoBack() const
{
    return m_page->history()->canGoBack();
}

QWidget* BrowserView::inputSurface() const
{
    return m_view ? m_view->focusProxy() : nullptr;
}

qint64 BrowserView::rendererProcessId() const
{
    return m_page->renderProcessPid();
}

bool BrowserView::hasPreparedPage() const
{
    return m_writer->isPreparedPageReady();
}

void BrowserView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_view) {
        m_view->setGeometry(rect());
    }
    // A snapshot of another size would show the page cut or with a gap.
    if (m_snapshot->isShown() && !m_snapshot->fits(this)) {
        m_snapshot->drop();
    }
}

void BrowserView::showEvent(QShowEvent* event)
{
    // The snapshot of a discarded page covers the view from the window's first paint until the page
    // is back and drawn.
    if (isVisible()) {
        watchWindow();
        if (m_discardedView != DiscardedView::None) {
            m_snapshot->showOver(this);
        }
    }
    QWidget::showEvent(event);
}

void BrowserView::paintEvent(QPaintEvent* event)
{
    // A discarded page comes back once its window has been drawn: bringing it back takes the engine
    // a while, which the window would otherwise wait for before it shows at all. A page sent to
    // the view before then (a popup's next word) takes the old page's place, which is then never
    // loaded again. Until then the view is the engine's empty page.
    if (m_discardedView != DiscardedView::None) {
        QPainter(this).fillRect(event->rect(), palette().base());
        if (m_discardedView == DiscardedView::Hidden) {
            m_discardedView = DiscardedView::ShowAsked;
            QTimer::singleShot(0, this, &BrowserView::showDiscardedView);
        }
    }
}

void BrowserView::showDiscardedView()
{
    // A window manager's late word on a window already hidden again brings nothing back.
    if (m_discardedView != DiscardedView::ShowAsked) {
        return;
    }
    if (!isVisible()) {
        m_discardedView = DiscardedView::Hidden;
        return;
    }
    m_discardedView = DiscardedView::None;
    if (m_loadWhenShown) {
        m_page->load(*std::exchange(m_loadWhenShown, std::nullopt));
    } else {
        wake();
    }
    m_view->show();
}

void BrowserView::discardUnseenPages()
{
    for (BrowserView* view : liveViews()) {
        view->discard();
    }
}

bool BrowserView::isDiscarded() const
{
    return m_page->lifecycleState() == QWebEnginePage::LifecycleState::Discarded;
}

void BrowserView::discard()
{
    // Seen is what the window shows: the engine may not have heard yet that a window minimised and
    // then hidden is gone. A page without a view is never seen.
    if ((m_view && m_view->isVisible()) || isDiscarded()) {
        return;
    }
    if (m_page->isVisible()) {
        m_page->setVisible(false);
    }
    // The document goes: a move away from the program's own page is made anew as a load.
    setState(m_state == DocumentState::Preparing ? DocumentState::None : afterDocumentLost(m_state));
    m_writer->abandon();
    // The prepared page goes too, and is prepared again once the own page is back.
    m_writer->dropPreparedPage();
    // The engine brings a document it was given (one prepared by the view) back as that document,
    // not as the page written into it last: that page is loaded again in its place.
    if (m_writer->documentMadeHere() && m_writer->pagesWritten() > 0 && m_view && !m_loadWhenShown) {
        m_loadWhenShown = m_page->url();
    }
    m_page->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
    // Kept from the engine until its window has been drawn again (the engine would bring the page
    // back the moment it hears the view is shown).
    if (m_view) {
        m_view->hide();
        if (m_discardedView == DiscardedView::None) {
            m_discardedView = DiscardedView::Hidden;
        }
    }
}

bool BrowserView::showsSnapshot() const
{
    return m_snapshot->isShown();
}

void BrowserView::wake()
{
    if (isDiscarded()) {
        m_page->setLifecycleState(QWebEnginePage::LifecycleState::Active);
    }
}

void BrowserView::watchFocusProxy()
{
    QWidget* proxy = m_view ? m_view->focusProxy() : nullptr;
    if (proxy == m_filteredProxy) {
        return;
    }
    if (m_filteredProxy) {
        m_filteredProxy->removeEventFilter(this);
        m_withheldInput->unwatch(m_filteredProxy);
        if (m_zoomInput) {
            m_zoomInput->unwatch(m_filteredProxy);
        }
    }
    m_filteredProxy = proxy;
    if (proxy) {
        proxy->installEventFilter(this);
        m_withheldInput->watch(proxy);
        // Installed after the other filters, so that it sees the zoom keys first.
        if (m_zoomInput) {
            m_zoomInput->watch(proxy);
        }
        proxy->setAcceptDrops(m_settings.acceptDrops);
        drawFramesPromptly(proxy);
    }
}

void BrowserView::watchWindow()
{
    QWidget* shownIn = window();
    if (shownIn == m_filteredWindow || shownIn == this) {
        return;
    }
    if (m_filteredWindow) {
        m_filteredWindow->removeEventFilter(this);
    }
    m_filteredWindow = shownIn;
    shownIn->installEventFilter(this);
}

bool BrowserView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_filteredWindow) {
        // The window tells of its minimising and hiding before its views hear of it: they still
        // hold the page's last frame, which the engine lets go of once it knows they are hidden.
        // The snapshot is taken at the first of these, and goes when the window shows again with
        // its page kept.
        switch (event->type()) {
        case QEvent::WindowStateChange:
            if (!m_filteredWindow->isMinimized()) {
                break;
            }
            [[fallthrough]];
        case QEvent::Hide:
            if (!m_snapshot->isTaken() && m_view && hasDocument()) {
                m_snapshot->take(m_view, m_page->url());
            }
            break;
        case QEvent::Show:
            if (m_discardedView == DiscardedView::None && !m_snapshot->isShown()) {
                m_snapshot->drop();
            }
            break;
        default:
            break;
        }
        return QWidget::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        // The engine replaces its focus proxy when the renderer restarts.
        if (watched == m_view) {
            QTimer::singleShot(0, this, &BrowserView::watchFocusProxy);
        }
        break;
    case QEvent::Show:
        // The window manager's late word on a window the program has hidden again: the engine would
        // take its page for seen, and bring a discarded page back, or keep it from going.
        if (watched == m_view && !m_view->isVisible()) {
            return true;
        }
        break;
    case QEvent::Paint:
        // The page brought back has been drawn below its snapshot: the snapshot goes.
        if (watched == m_filteredProxy && m_snapshot->waitsForPaint()) {
            QTimer::singleShot(0, m_snapshot, &PageSnapshot::drop);
        }
        // The prepared page is made once the own page has been drawn.
        if (watched == m_filteredProxy && preparedPageWanted()) {
            QTimer::singleShot(0, this, &BrowserView::prepareBehindIfWanted);
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void BrowserView::setZoomPercent(int percent)
{
    m_zoomPercent = percent;
    applyZoom();
}

void BrowserView::applyZoom()
{
    const qreal factor = m_zoomPercent / 100.0;
    for (QWebEnginePage* page : std::initializer_list<QWebEnginePage*>{m_page, m_writer->preparedPage()}) {
        if (page && !qFuzzyCompare(page->zoomFactor(), factor)) {
            page->setZoomFactor(factor);
        }
    }
}

bool BrowserView::isOwnPage(const QUrl& url) const
{
    return !m_ownPage.isEmpty() && url == m_ownPage;
}

bool BrowserView::judgeNavigation(const GuardedPage* page, const QUrl& url, bool isMainFrame)
{
    // The empty document a view prepares is the program's own. A discarded page goes nowhere; the
    // prepared page loads only its empty document.
    const bool emptyDocument = isMainFrame && url.scheme() == QLatin1String("data");
    if (page != m_page) {
        return page == m_writer->preparedPage() && !m_writer->isPreparedPageReady() && emptyDocument;
    }
    if (m_state == DocumentState::Preparing && emptyDocument) {
        return true;
    }
    // The program's own page passes; everything else, frames included, is judged.
    if (isMainFrame && isOwnPage(url)) {
        return true;
    }
    // The view's own navigation to an address the guard has just judged is not judged twice.
    if (isMainFrame && m_judged) {
        const auto judged = *std::exchange(m_judged, std::nullopt);
        if (judged.first == url) {
            return judged.second;
        }
    }
    bool cancel = false;
    const QString address = url.toString(QUrl::FullyEncoded);
    Q_EMIT navigationRequested(address, cancel);
    return !cancel;
}

void BrowserView::recoverFromRendererLoss()
{
    watchFocusProxy();
    if (m_rendererLosses.countAndGiveUp()) {
        // Loading it again would only bring the renderer down again: the view fails instead.
        Q_EMIT loadFailed();
        return;
    }
    // A move away from the own page that the renderer took down with it is made again.
    const QUrl current = m_unstartedAddress.isEmpty() ? m_page->url() : m_unstartedAddress;
    m_unstartedAddress.clear();
    if (!current.isEmpty()) {
        m_page->load(current);
    }
}

void BrowserView::prepareForPagesOf(const QString& address)
{
    if (!m_settings.pagesInPlace || m_state == DocumentState::Preparing) {
        return;
    }
    const QUrl target = QUrl::fromEncoded(address.toUtf8(), QUrl::TolerantMode);
    if (m_state == DocumentState::None) {
        m_writer->stop(m_page);
        setState(DocumentState::Preparing);
        DocumentWriter::makeEmptyDocument(m_page, target);
        return;
    }
    // Behind one of the program's own pages, whenever one is shown and drawn.
    if (m_view) {
        m_writer->setPreparedFor(target);
        prepareBehindIfWanted();
    }
}

bool BrowserView::preparedPageWanted() const
{
    return m_state == DocumentState::OwnPage && m_writer->wantsPreparedPage();
}

void BrowserView::prepareBehindIfWanted()
{
    if (!preparedPageWanted()) {
        return;
    }
    GuardedPage* page = makePage();
    for (const QWebEngineScript& script : m_page->scripts().toList()) {
        page->scripts().insert(script);
    }
    m_writer->prepare(page);
}

void BrowserView::takePreparedPage()
{
    m_writer->stop(m_page);
    GuardedPage* left = std::exchange(m_page, static_cast<GuardedPage*>(m_writer->takePreparedPage()));
    left->disconnect(this);
    connectPage();
    m_view->setPage(m_page);
    left->deleteLater();
    if (!m_ownPage.isEmpty()) {
        ownPages()->remove(m_ownPage);
        m_ownPage.clear();
    }
    m_unstartedAddress.clear();
    setState(DocumentState::Complete);
    m_writer->documentMade();
    applyZoom();
    watchFocusProxy();
}

void BrowserView::showHtml(const QString& html)
{
    m_snapshot->drop();
    if (!m_ownPage.isEmpty()) {
        ownPages()->remove(m_ownPage);
    }
    setState(DocumentState::Loading);
    m_unstartedAddress.clear();
    m_ownPage = ownPages()->add(html);
    load(m_ownPage);
}

void BrowserView::load(const QUrl& address)
{
    // Whatever was on its way into the document, or loading to prepare the view, gives way.
    m_writer->stop(m_page);
    if (m_state == DocumentState::Preparing) {
        setState(DocumentState::None);
    }
    // A discarded page, in a window that is up and about to be drawn, gets its new page when it is
    // brought back.
    if (m_discardedView != DiscardedView::None && isVisible()) {
        m_loadWhenShown = address;
        return;
    }
    m_page->load(address);
}

NavigationFacts BrowserView::navigationFacts(const QUrl& target) const
{
    NavigationFacts facts;
    facts.writesPages = m_settings.pagesInPlace;
    facts.shown = m_view != nullptr;
    facts.targetOnWeb = onWeb(target);
    facts.document = m_state;
    facts.atOwnPage = isOwnPage(m_page->url());
    facts.sameOrigin = sameWebOrigin(target, m_page->url());
    facts.engineBusy = isDiscarded() || m_page->isLoading();
    facts.pictureShown = m_discardedView != DiscardedView::None || m_snapshot->isShown();
    facts.pagesWritten = m_writer->pagesWritten();
    facts.preparedPageReady = m_writer->isPreparedPageReady();
    facts.sameOriginAsPrepared =
        facts.preparedPageReady && sameWebOrigin(target, m_writer->preparedPage()->url());
    return facts;
}

void BrowserView::navigate(const QString& address)
{
    // The address comes as it goes on the wire; anything not yet encoded is sent as its UTF-8 bytes.
    const QUrl target = QUrl::fromEncoded(address.toUtf8(), QUrl::TolerantMode);
    // The same page asked for again keeps its snapshot until it is drawn.
    if (target != m_snapshot->address()) {
        m_snapshot->drop();
    }
    m_leavingTo.clear();
    switch (chooseRoute(navigationFacts(target))) {
    case NavigationRoute::LeaveOwnPage:
        // Leaving one of our own pages as a link on it would: the engine then keeps the page host
        // it has, where a load from outside the page makes it build a new one first.
        setState(DocumentState::Loading);
        m_unstartedAddress = target;
        m_page->runJavaScript(
            QStringLiteral("location.href=%1").arg(jsString(target.toString(QUrl::FullyEncoded))),
            QWebEngineScript::ApplicationWorld);
        return;
    case NavigationRoute::WriteIntoPreparedPage:
        m_unstartedAddress.clear();
        writePage(target, true);
        return;
    case NavigationRoute::WriteIntoDocument:
        m_unstartedAddress.clear();
        writePage(target, false);
        return;
    case NavigationRoute::Load:
        m_unstartedAddress.clear();
        load(target);
        return;
    }
}

void BrowserView::writePage(const QUrl& target, bool intoPrepared)
{
    const QString address = target.toString(QUrl::FullyEncoded);
    bool cancel = false;
    Q_EMIT navigationRequested(address, cancel);
    if (cancel) {
        // Refused as the engine refuses it, with what a refused navigation reports; the document
        // shown stays, and so does a prepared page behind it.
        m_judged = std::pair(target, false);
        load(target);
        return;
    }
    if (intoPrepared) {
        takePreparedPage();
    }
    m_writer->write(m_page, target);
}

void BrowserView::failIfEmpty(const QUrl& address)
{
    // An answer cut off inside its header reads to the engine as a whole answer with an empty
    // body; no page of a service is empty, so such a page has failed.
    m_page->runJavaScript(
        QStringLiteral("(function () { var n = performance.getEntriesByType('navigation')[0];"
                       " return !!n && n.decodedBodySize === 0; })()"),
        QWebEngineScript::ApplicationWorld, [this, page = QPointer(m_page), address](const QVariant& empty) {
            if (empty.toBool() && page == m_page && m_page->url() == address && !m_writer->isWriting()) {
                setState(afterDocumentLost(m_state));
                m_snapshot->drop();
                Q_EMIT loadFailed();
            }
        });
}

void BrowserView::followLink(const QString& address)
{
    // Only what the watcher hands over: a page of the document's own origin on the web.
    const QUrl target = QUrl::fromEncoded(address.toUtf8(), QUrl::StrictMode);
    if (sameWebOrigin(target, m_page->url())) {
        navigate(QString::fromUtf8(target.toEncoded()));
    }
}

QUrl BrowserView::url() const
{
    return m_page->url();
}

void BrowserView::readDocument(const QStringList& elementIds,
                               std::function<void(const DocumentContent&)> done)
{
    // The script is a function of the ids: they go in as its argument, a JSON array.
    static const QString reader = browserScript(QStringLiteral("read-document.js"));
    const QString ids = QString::fromUtf8(
        QJsonDocument(QJsonArray::fromStringList(elementIds)).toJson(QJsonDocument::Compact));
    m_page->runJavaScript(QStringLiteral("(%1)(%2)").arg(reader, ids), QWebEngineScript::ApplicationWorld,
                          [done = std::move(done), elementIds](const QVariant& value) {
                              const QVariantMap answer = value.toMap();
                              const QVariantMap elements = answer.value(QStringLiteral("elements")).toMap();
                              DocumentContent content;
                              content.text = answer.value(QStringLiteral("text")).toString();
                              for (const QString& id : elementIds) {
                                  const QVariant text = elements.value(id);
                                  content.elements.insert(id, text.isValid() && !text.isNull()
                                                                  ? std::optional<QString>(text.toString())
                                                                  : std::nullopt);
                              }
                              done(content);
                          });
}

void BrowserView::emptyTextSelection()
{
    m_page->runJavaScript(browserScript(QStringLiteral("empty-text-selection.js")),
                          QWebEngineScript::ApplicationWorld);
}

} // namespace dorvanik::platform
