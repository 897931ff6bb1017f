#include "platform/web/BrowserView.h"

#include "platform/web/BrowserEngine.h"
#include "platform/web/GuardedPage.h"
#include "platform/web/PromptFrames.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWheelEvent>

#include <initializer_list>
#include <utility>
#include <vector>

// The browser scripts are resources of this static library, which a program keeps only when asked.
static void keepBrowserScripts()
{
    Q_INIT_RESOURCE(browser_scripts);
}

namespace dorvanik::platform {

namespace {

// A renderer that goes down this often within the window below is taken to be brought down by
// the page itself: the view stops loading it again.
constexpr std::size_t kRendererLossesBeforeGivingUp = 3;
constexpr qint64 kRendererLossWindowMs = 60'000;

// A document written anew keeps part of the memory of each page written into it until the document
// goes (about 130 KB a page): after this many pages in place, the next one is loaded as a new
// document, and the engine lets the old one go whole.
constexpr int kPagesInPlacePerDocument = 20;

// Every view that exists, for letting their pages go together.
std::vector<BrowserView*>& liveViews()
{
    static std::vector<BrowserView*> views;
    return views;
}

// A picture over the view, through which the mouse reaches the view. It is not opaque, so the view
// below it is still painted, and tells when its page has been drawn.
class StillCover : public QWidget
{
public:
    StillCover(const QPixmap& still, QWidget* parent) : QWidget(parent), m_still(still)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_still);
    }

private:
    const QPixmap& m_still;
};

// Whether both addresses are on the web and of one origin (scheme, host and port).
bool sameWebOrigin(const QUrl& a, const QUrl& b)
{
    const bool web = a.scheme() == QLatin1String("http") || a.scheme() == QLatin1String("https");
    return web && a.scheme() == b.scheme() && a.host() == b.host() && a.port() == b.port();
}

int shortcutKey(QChar c)
{
    if (c == QLatin1Char('-')) {
        return Qt::Key_Insert;
    }
    if (c == QLatin1Char('+')) {
        return Qt::Key_Execute;
    }
    const QChar upper = c.toUpper();
    if (upper >= QLatin1Char('A') && upper <= QLatin1Char('Z')) {
        return Qt::Key_A + (upper.unicode() - u'A');
    }
    return 0;
}

// The scripts the views run in their documents, kept as resource files.
QString browserScript(const QString& name)
{
    static const bool kept = (keepBrowserScripts(), true);
    Q_UNUSED(kept)
    QFile file(QStringLiteral(":/dorvanik/browser/") + name);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("The browser script %s is missing from the program", qPrintable(name));
    }
    return QString::fromUtf8(file.readAll());
}

// Makes an empty document of the address's origin in the page: nothing is asked of the service,
// and the security policy of the first page written into it goes in with that page.
void writeEmptyDocument(QWebEnginePage* page, const QUrl& address)
{
    page->setHtml(QStringLiteral("<!DOCTYPE html><html><head></head><body></body></html>"), address);
}

// Marks the empty document the page has made as the one the first page is written into.
void markReadied(QWebEnginePage* page)
{
    page->runJavaScript(browserScript(QStringLiteral("readied-document.js")),
                        QWebEngineScript::ApplicationWorld);
}

QString jsString(const QString& text)
{
    // A JSON string literal is a JavaScript string literal.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

} // namespace

BrowserView::BrowserView(const BrowserViewSettings& settings, QWidget* parent, Presentation presentation)
    : QWidget(parent), m_settings(settings), m_page(makePage())
{
    m_clock.start();
    liveViews().push_back(this);

    // The view's settings that live in the document: text selection off, a watcher through which
    // the document reports selection changes (the engine reports them only for a focused page), and
    // for a view that shows pages in place, the watcher of the links it follows so. Each script may
    // run more than once on a document and does its work once.
    if (m_settings.noTextSelection) {
        addDocumentSetting(QStringLiteral("no-text-selection.js"), false, true);
    }
    addDocumentSetting(QStringLiteral("selection-watcher.js"), true, false, GuardedPage::selectionNotice());
    if (m_settings.pagesInPlace) {
        addDocumentSetting(QStringLiteral("links-in-place.js"), true, false, GuardedPage::linkNotice());
    }

    connectPage();

    if (presentation == Presentation::Shown) {
        m_view = new QWebEngineView(this);
        m_view->setPage(m_page);
        m_view->setContextMenuPolicy(m_settings.noContextMenu ? Qt::NoContextMenu : Qt::DefaultContextMenu);
        m_view->setAcceptDrops(m_settings.acceptDrops);
        m_view->installEventFilter(this);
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
    delete m_spare;
}

GuardedPage* BrowserView::makePage()
{
    auto* page = new GuardedPage(this);
    // Failures show the program's own offline pages, never the engine's.
    page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    page->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);
    // No page icon is shown anywhere: the engine fetches none (a request and a decoded picture
    // less for each page).
    page->settings()->setAttribute(QWebEngineSettings::AutoLoadIconsForPage, false);
    // The program's own pages are local to the engine; a search leaves them as a link would, which
    // the engine refuses a local page unless it may reach remote addresses. The guard still judges
    // every address they go to.
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    return page;
}

void BrowserView::connectPage()
{
    connect(m_page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        // A link that asks for a new window is judged like any other and shown in this view.
        const QUrl target = request.requestedUrl();
        QTimer::singleShot(0, this, [this, target] { m_page->load(target); });
    });
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadStartedStatus:
            m_ownPageShown = false;
            m_documentComplete = false;
            // A navigation of the page's own (a link followed) replaces a page on its way in place.
            if (m_inPlace && info.url() != m_inPlace->address) {
                stopInPlace();
            }
            if (info.url() == m_unstartedAddress) {
                m_unstartedAddress.clear();
            }
            break;
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            if (std::exchange(m_preparing, false)) {
                m_documentComplete = true;
                m_documentMadeHere = true;
                markReadied(m_page);
                break;
            }
            // The page brought back replaces its picture at its first paint from now on.
            m_stillPageLoaded = showsStill();
            m_hasDocument = true;
            m_documentComplete = true;
            m_documentMadeHere = false;
            m_pagesInPlace = 0;
            m_ownPageShown = isOwnPage(info.url());
            // The engine keeps a zoom per site: each new page gets the view's own.
            applyZoom();
            // A renderer that was just started again may have missed the injected scripts: the
            // finished document gets them once more, before anyone reads it.
            m_page->runJavaScript(m_documentSettings, QWebEngineScript::ApplicationWorld);
            Q_EMIT loadFinished();
            if (!m_ownPageShown) {
                failIfEmpty(info.url());
            }
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // A refused or superseded navigation is no failure, and our own pages never fail.
            if (std::exchange(m_preparing, false)) {
                break;
            }
            if (info.errorCode() != -3 && !isOwnPage(info.url())) {
                m_documentComplete = false;
                dropStill();
                Q_EMIT loadFailed();
            }
            break;
        default:
            break;
        }
    });
    // As soon as a new page is committed, so that it is not drawn at another zoom first.
    connect(m_page, &QWebEnginePage::urlChanged, this, &BrowserView::applyZoom);
    connect(m_page, &QWebEnginePage::loadProgress, this, [this](int progress) {
        if (!m_preparing) {
            Q_EMIT loadProgress(progress, 100);
        }
    });
    connect(m_page, &QWebEnginePage::selectionChanged, this, &BrowserView::reportSelectionChange);
    // All views share one renderer: when it goes down, each view loads its page again.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                m_ownPageShown = false;
                m_documentComplete = false;
                // A page on its way in place, already judged, is loaded in its own right.
                if (m_inPlace && m_unstartedAddress.isEmpty()) {
                    m_unstartedAddress = m_inPlace->address;
                    m_judged = std::pair(m_inPlace->address, true);
                }
                m_inPlace.reset();
                // A renderer ends normally when every page in it was let go.
                if (status != QWebEnginePage::NormalTerminationStatus) {
                    dropStill();
                    QTimer::singleShot(0, this, &BrowserView::recoverFromRendererLoss);
                }
            });
}

void BrowserView::addDocumentSetting(const QString& name, bool atCreation, bool inFrames,
                                     const QString& notice)
{
    QString source = browserScript(name);
    if (!notice.isEmpty()) {
        source.replace(QStringLiteral("NOTICE"), jsString(notice));
    }
    QWebEngineScript script;
    script.setName(name);
    script.setInjectionPoint(atCreation ? QWebEngineScript::DocumentCreation
                                        : QWebEngineScript::DocumentReady);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    script.setRunsOnSubFrames(inFrames);
    script.setSourceCode(source);
    m_page->scripts().insert(script);
    m_documentSettings += source;
}

QWebEnginePage* BrowserView::enginePage() const
{
    return m_page;
}

void BrowserView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_view) {
        m_view->setGeometry(rect());
    }
    // A picture of another size would show the page cut or with a gap.
    if (showsStill() && m_still.deviceIndependentSize() != QSizeF(size())) {
        dropStill();
    }
}

void BrowserView::showEvent(QShowEvent* event)
{
    // The picture of a page let go covers the view from the window's first paint until the page is
    // back and drawn.
    if (isVisible()) {
        watchWindow();
        if (m_viewHeldBack) {
            showStill();
        }
    }
    QWidget::showEvent(event);
}

void BrowserView::paintEvent(QPaintEvent* event)
{
    // A page let go comes back once its window has been drawn: bringing it back takes the engine
    // a while, which the window would otherwise wait for before it shows at all. A page sent to
    // the view before then (a popup's next word) takes the old page's place, which is then never
    // loaded again. Until then the view is the engine's empty page.
    if (m_viewHeldBack) {
        QPainter(this).fillRect(event->rect(), palette().base());
        if (!m_releaseAsked) {
            m_releaseAsked = true;
            QTimer::singleShot(0, this, &BrowserView::releaseView);
        }
    }
}

void BrowserView::releaseView()
{
    m_releaseAsked = false;
    // A window manager's late word on a window already hidden again brings nothing back.
    if (!m_viewHeldBack || !isVisible()) {
        return;
    }
    m_viewHeldBack = false;
    if (m_heldLoad) {
        m_page->load(*std::exchange(m_heldLoad, std::nullopt));
    } else {
        wake();
    }
    m_view->show();
}

void BrowserView::restUnseenViews()
{
    for (BrowserView* view : liveViews()) {
        view->rest();
    }
}

bool BrowserView::isResting() const
{
    return m_page->lifecycleState() == QWebEnginePage::LifecycleState::Discarded;
}

void BrowserView::rest()
{
    // Seen is what the window shows: the engine may not have heard yet that a window minimised and
    // then hidden is gone. A page without a view is never seen.
    if ((m_view && m_view->isVisible()) || isResting()) {
        return;
    }
    if (m_page->isVisible()) {
        m_page->setVisible(false);
    }
    // The document goes: a move away from the program's own page is made anew as a load.
    m_ownPageShown = false;
    m_documentComplete = false;
    m_preparing = false;
    m_inPlace.reset();
    // The page readied behind the own page goes too, and is readied again once the own page is back.
    dropSpare();
    // The engine brings a document it was given (one readied by the view) back as that document,
    // not as the page written into it last: that page is loaded again in its place.
    if (m_documentMadeHere && m_pagesInPlace > 0 && m_view && !m_heldLoad) {
        m_heldLoad = m_page->url();
    }
    m_page->setLifecycleState(QWebEnginePage::LifecycleState::Discarded);
    // Kept from the engine until its window has been drawn again (the engine would bring the page
    // back the moment it hears the view is shown).
    if (m_view) {
        m_view->hide();
        m_viewHeldBack = true;
    }
}

void BrowserView::keepPicture()
{
    // A picture still waiting for its page is the page's own.
    if (m_view && m_hasDocument && !m_stillCover) {
        m_still = m_view->grab();
        m_stillAddress = m_page->url();
    }
}

bool BrowserView::showsStill() const
{
    return m_stillCover != nullptr;
}

void BrowserView::showStill()
{
    if (m_stillCover || m_still.isNull() || m_still.deviceIndependentSize() != QSizeF(size())) {
        return;
    }
    m_stillPageLoaded = false;
    m_stillCover = new StillCover(m_still, this);
    m_stillCover->setGeometry(rect());
    m_stillCover->show();
}

void BrowserView::dropStill()
{
    m_stillPageLoaded = false;
    if (m_stillCover) {
        // Not deleted here: this may be called from inside the view's own painting.
        m_stillCover->hide();
        m_stillCover->deleteLater();
        m_stillCover = nullptr;
    }
    m_still = QPixmap();
    m_stillAddress.clear();
}

void BrowserView::wake()
{
    if (isResting()) {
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
    }
    m_filteredProxy = proxy;
    if (proxy) {
        proxy->installEventFilter(this);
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
        // The picture is taken at the first of these, and goes when the window shows again with
        // its page kept.
        switch (event->type()) {
        case QEvent::WindowStateChange:
            if (!m_filteredWindow->isMinimized()) {
                break;
            }
            [[fallthrough]];
        case QEvent::Hide:
            if (m_still.isNull()) {
                keepPicture();
            }
            break;
        case QEvent::Show:
            if (!m_viewHeldBack && !m_stillCover) {
                dropStill();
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
        // take its page for seen, and bring a page let go back, or keep it from going.
        if (watched == m_view && !m_view->isVisible()) {
            return true;
        }
        break;
    case QEvent::Paint:
        // The page brought back has been drawn below its picture: the picture goes.
        if (watched == m_filteredProxy && m_stillPageLoaded) {
            QTimer::singleShot(0, this, &BrowserView::dropStill);
        }
        // The page readied behind an own page is made once the own page has been drawn.
        if (watched == m_filteredProxy && spareWanted()) {
            QTimer::singleShot(0, this, &BrowserView::readySpareIfWanted);
        }
        break;
    case QEvent::Wheel:
        if (handleZoomWheel(event)) {
            return true;
        }
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        if (handleZoomKey(event)) {
            return true;
        }
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) ==
            Qt::ControlModifier) {
            for (const QChar c : m_settings.swallowedCtrlKeys) {
                if (shortcutKey(c) == key->key()) {
                    event->accept();
                    return true;
                }
            }
        }
        break;
    }
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        if (!m_settings.acceptDrops) {
            event->ignore();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool BrowserView::handleZoomKey(QEvent* event)
{
    if (!m_settings.zoomKeys) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // Shift may be held: on many layouts "+" is Shift with "=".
    if ((key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) !=
        Qt::ControlModifier) {
        return false;
    }
    std::optional<ZoomRequest> request;
    switch (key->key()) {
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        request = ZoomRequest::In;
        break;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        request = ZoomRequest::Out;
        break;
    case Qt::Key_0:
        request = ZoomRequest::Reset;
        break;
    default:
        return false;
    }
    event->accept();
    if (event->type() == QEvent::KeyPress) {
        Q_EMIT zoomRequested(*request);
    }
    return true;
}

bool BrowserView::handleZoomWheel(QEvent* event)
{
    auto* wheel = static_cast<QWheelEvent*>(event);
    if (!m_settings.zoomKeys || !(wheel->modifiers() & Qt::ControlModifier)) {
        return false;
    }
    wheel->accept();
    const int turn = wheel->angleDelta().y();
    // A touchpad turns in small amounts: a step is taken for each notch's worth, one way.
    if ((turn > 0) != (m_wheelTurn > 0)) {
        m_wheelTurn = 0;
    }
    m_wheelTurn += turn;
    constexpr int kNotch = QWheelEvent::DefaultDeltasPerStep;
    while (m_wheelTurn >= kNotch || m_wheelTurn <= -kNotch) {
        const bool in = m_wheelTurn > 0;
        m_wheelTurn += in ? -kNotch : kNotch;
        Q_EMIT zoomRequested(in ? ZoomRequest::In : ZoomRequest::Out);
    }
    return true;
}

void BrowserView::setZoomPercent(int percent)
{
    m_zoomPercent = percent;
    applyZoom();
}

void BrowserView::applyZoom()
{
    const qreal factor = m_zoomPercent / 100.0;
    for (QWebEnginePage* page : std::initializer_list<QWebEnginePage*>{m_page, m_spare}) {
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
    // The empty document a view readies is the program's own. A page let go goes nowhere; the page
    // readied behind the own page loads only its empty document.
    const bool readied = isMainFrame && url.scheme() == QLatin1String("data");
    if (page != m_page) {
        return page == m_spare && !m_spareReady && readied;
    }
    if (m_preparing && readied) {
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

void BrowserView::reportSelectionChange()
{
    Q_EMIT selectionChanged(-1, true);
}

void BrowserView::recoverFromRendererLoss()
{
    const qint64 now = m_clock.elapsed();
    while (!m_rendererLosses.empty() && now - m_rendererLosses.front() > kRendererLossWindowMs) {
        m_rendererLosses.pop_front();
    }
    m_rendererLosses.push_back(now);
    watchFocusProxy();
    if (m_rendererLosses.size() >= kRendererLossesBeforeGivingUp) {
        // Loading it again would only bring the renderer down again: the view fails instead.
        m_rendererLosses.clear();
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
    if (!m_settings.pagesInPlace || m_preparing) {
        return;
    }
    const QUrl target = QUrl::fromEncoded(address.toUtf8(), QUrl::TolerantMode);
    if (!m_hasDocument && !m_documentComplete) {
        stopInPlace();
        m_preparing = true;
        writeEmptyDocument(m_page, target);
        return;
    }
    // Behind one of the program's own pages, whenever one is shown and drawn.
    if (m_view) {
        m_spareFor = target;
        readySpareIfWanted();
    }
}

bool BrowserView::spareWanted() const
{
    return !m_spareFor.isEmpty() && m_ownPageShown && !m_spare;
}

void BrowserView::readySpareIfWanted()
{
    if (!spareWanted()) {
        return;
    }
    m_spare = makePage();
    for (const QWebEngineScript& script : m_page->scripts().toList()) {
        m_spare->scripts().insert(script);
    }
    connect(m_spare, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        if (info.status() == QWebEngineLoadingInfo::LoadSucceededStatus) {
            markReadied(m_spare);
            m_spareReady = true;
            // The view's zoom goes on the page while it is unseen: set as the page is taken into the
            // view, the engine reports it but does not draw at it.
            applyZoom();
        } else if (info.status() == QWebEngineLoadingInfo::LoadFailedStatus) {
            // Nothing readied: the first page of the origin is navigated to, as it would be anyway.
            QTimer::singleShot(0, this, &BrowserView::dropSpare);
        }
    });
    // Gone with the renderer: readied again once an own page is drawn.
    connect(m_spare, &QWebEnginePage::renderProcessTerminated, this,
            [this] { QTimer::singleShot(0, this, &BrowserView::dropSpare); });
    writeEmptyDocument(m_spare, m_spareFor);
}

void BrowserView::dropSpare()
{
    m_spareReady = false;
    if (m_spare) {
        m_spare->disconnect(this);
        // Not deleted here: this may be called from inside the page's own signal.
        m_spare->deleteLater();
        m_spare = nullptr;
    }
}

bool BrowserView::canTakeSpareFor(const QUrl& target) const
{
    return m_spareReady && m_view && !m_viewHeldBack && !showsStill() &&
           sameWebOrigin(target, m_spare->url()) && !canShowInPlace(target);
}

void BrowserView::takeSpare()
{
    stopInPlace();
    GuardedPage* left = std::exchange(m_page, std::exchange(m_spare, nullptr));
    m_spareReady = false;
    left->disconnect(this);
    m_page->disconnect(this);
    connectPage();
    m_view->setPage(m_page);
    left->deleteLater();
    if (!m_ownPage.isEmpty()) {
        ownPages()->remove(m_ownPage);
        m_ownPage.clear();
    }
    m_ownPageShown = false;
    m_unstartedAddress.clear();
    m_preparing = false;
    m_hasDocument = true;
    m_documentComplete = true;
    m_documentMadeHere = true;
    m_pagesInPlace = 0;
    applyZoom();
    watchFocusProxy();
}

void BrowserView::showHtml(const QString& html)
{
    dropStill();
    if (!m_ownPage.isEmpty()) {
        ownPages()->remove(m_ownPage);
    }
    m_hasDocument = true;
    m_unstartedAddress.clear();
    m_ownPage = ownPages()->add(html);
    load(m_ownPage);
}

void BrowserView::load(const QUrl& address)
{
    // Whatever was on its way in place, or loading to ready the view, gives way.
    stopInPlace();
    m_preparing = false;
    // A page let go, in a window that is up and about to be drawn, gets its new page when it is
    // brought back.
    if (m_viewHeldBack && isVisible()) {
        m_heldLoad = address;
        return;
    }
    m_page->load(address);
}

void BrowserView::navigate(const QString& address)
{
    // The address comes as it goes on the wire; anything not yet encoded is sent as its UTF-8 bytes.
    const QUrl target = QUrl::fromEncoded(address.toUtf8(), QUrl::TolerantMode);
    // The same page asked for again keeps its picture until it is drawn.
    if (target != m_stillAddress) {
        dropStill();
    }
    const bool intoSpare = canTakeSpareFor(target);
    if (!intoSpare && m_ownPageShown &&
        (target.scheme() == QLatin1String("http") || target.scheme() == QLatin1String("https"))) {
        // Leaving one of our own pages as a link on it would: the engine then keeps the page host
        // it has, where a load from outside the page makes it build a new one first.
        m_ownPageShown = false;
        m_unstartedAddress = target;
        m_page->runJavaScript(
            QStringLiteral("location.href=%1").arg(jsString(target.toString(QUrl::FullyEncoded))),
            QWebEngineScript::ApplicationWorld);
        return;
    }
    m_unstartedAddress.clear();
    if (intoSpare || canShowInPlace(target)) {
        showInPlace(target, intoSpare);
        return;
    }
    load(target);
}

bool BrowserView::canShowInPlace(const QUrl& target) const
{
    // Only a live document that has loaded, seen in its window, from the same origin.
    if (!m_settings.pagesInPlace || !m_view || !m_documentComplete || m_viewHeldBack || showsStill() ||
        isResting() || m_page->isLoading() || m_pagesInPlace >= kPagesInPlacePerDocument) {
        return false;
    }
    return !isOwnPage(m_page->url()) && sameWebOrigin(target, m_page->url());
}

void BrowserView::showInPlace(const QUrl& target, bool intoSpare)
{
    const QString address = target.toString(QUrl::FullyEncoded);
    bool cancel = false;
    Q_EMIT navigationRequested(address, cancel);
    if (cancel) {
        // Refused as the engine refuses it, with what a refused navigation reports; the document
        // shown stays, and so does a page readied behind it.
        m_judged = std::pair(target, false);
        load(target);
        return;
    }
    if (intoSpare) {
        takeSpare();
    }
    m_inPlace = PageInPlace{target, QString::number(QRandomGenerator::global()->generate64(), 36)};
    if (m_showInPlace.isEmpty()) {
        m_showInPlace = browserScript(QStringLiteral("show-in-place.js"))
                            .replace(QStringLiteral("REPORT + token"),
                                     jsString(GuardedPage::inPlaceReport()) + QStringLiteral(" + token"));
        m_showInPlace.replace(QStringLiteral("/* DOCUMENT SETTINGS */"), m_documentSettings);
    }
    // The same text each time, then a call: the engine keeps no new script for each page.
    m_page->runJavaScript(m_showInPlace, QWebEngineScript::ApplicationWorld);
    m_page->runJavaScript(QStringLiteral("window.dorvanikShowInPlace(%1, %2)")
                              .arg(jsString(address), jsString(m_inPlace->token)),
                          QWebEngineScript::ApplicationWorld);
}

void BrowserView::failIfEmpty(const QUrl& address)
{
    // An answer cut off inside its header reads to the engine as a whole answer with an empty
    // body; no page of a service is empty, so such a page has failed.
    m_page->runJavaScript(
        QStringLiteral("(function () { var n = performance.getEntriesByType('navigation')[0];"
                       " return !!n && n.decodedBodySize === 0; })()"),
        QWebEngineScript::ApplicationWorld, [this, page = QPointer(m_page), address](const QVariant& empty) {
            if (empty.toBool() && page == m_page && m_page->url() == address && !m_inPlace) {
                m_documentComplete = false;
                dropStill();
                Q_EMIT loadFailed();
            }
        });
}

void BrowserView::stopInPlace()
{
    if (!std::exchange(m_inPlace, std::nullopt)) {
        return;
    }
    m_page->runJavaScript(browserScript(QStringLiteral("stop-in-place.js")),
                          QWebEngineScript::ApplicationWorld);
}

void BrowserView::followLink(const QString& address)
{
    // Only what the watcher hands over: a page of the document's own origin on the web.
    const QUrl target = QUrl::fromEncoded(address.toUtf8(), QUrl::StrictMode);
    if (sameWebOrigin(target, m_page->url())) {
        navigate(QString::fromUtf8(target.toEncoded()));
    }
}

void BrowserView::inPlaceReported(const QString& message)
{
    const qsizetype blank = message.indexOf(QLatin1Char(' '));
    if (!m_inPlace || message.left(blank) != m_inPlace->token) {
        return;
    }
    const QString outcome = message.mid(blank + 1);
    const QUrl address = std::exchange(m_inPlace, std::nullopt)->address;
    if (outcome == QLatin1String("shown")) {
        m_documentComplete = true;
        ++m_pagesInPlace;
        Q_EMIT loadProgress(100, 100);
        Q_EMIT loadFinished();
    } else if (outcome == QLatin1String("failed")) {
        m_documentComplete = false;
        Q_EMIT loadFailed();
    } else {
        // An answer the page cannot take as it is: the engine navigates there, already judged.
        m_judged = std::pair(address, true);
        load(address);
    }
}

QUrl BrowserView::url() const
{
    return m_page->url();
}

void BrowserView::readDocument(const QStringList& elementIds,
                               std::function<void(const DocumentContent&)> done)
{
    QStringList ids;
    for (const QString& id : elementIds) {
        ids.append(jsString(id));
    }
    const QString script = browserScript(QStringLiteral("read-document.js"))
                               .replace(QStringLiteral("IDS"), ids.join(QLatin1Char(',')));
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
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
