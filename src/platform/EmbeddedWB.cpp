/*
 * Wraps a Qt WebEngine page as a widget and turns the engine's signals into the callbacks that
 * window code binds. An address given to Go is loaded by the page, which first asks
 * judgeNavigation, and through it OnBeforeNavigate2; the outcome comes back as OnDocumentComplete
 * or OnNavigateError. The program's own HTML goes through loadOwnHtml, which counts the load so
 * that the page lets it pass unasked. In a shown view, an event filter on the view and its focus
 * proxy takes out the keys and drops that the settings forbid.
 */
#include "platform/EmbeddedWB.h"

#include "lookup/AddressBytes.h"
#include "platform/Application.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QTimer>
#include <QWebEngineLoadingInfo>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace dorvanik::platform {

namespace {

// One profile for every view, kept in memory: the views share one renderer and nothing of a
// lookup is written to disk.
QWebEngineProfile* sharedProfile()
{
    // Made at the first call and owned by the application object, which must therefore exist
    // before the first view does.
    static QWebEngineProfile* profile = [] {
        auto* p = new QWebEngineProfile(QCoreApplication::instance());
        p->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
        p->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
        return p;
    }();
    return profile;
}

// Maps one character of disableCtrlShortcuts to a Qt key code, in either case: 'n' becomes 'N', 13
// letters after 'A', which gives Qt::Key_N. Any character without a mapping gives 0.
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

QString jsString(const QString& text)
{
    // A JSON string literal is a JavaScript string literal.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // A JSON document needs an array or object at its root, so the text travels in an array and
    // the brackets come off here: ["n1"] is 6 bytes, and mid(1, 4) leaves "n1" with its quotes.
    // Compact output matters, as indentation would put line breaks inside the brackets.
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

} // namespace

// The engine page of a view: hands every navigation to the view's guard, and keeps the page's
// own dialogs and new windows away from the user as the view's settings say.
class GuardedPage : public QWebEnginePage
{
public:
    GuardedPage(TEmbeddedWB* owner) : QWebEnginePage(sharedProfile(), owner), m_owner(owner) {}

    // Calls of loadOwnHtml whose navigation has not yet come by acceptNavigationRequest.
    int pendingOwnLoads = 0;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType, bool) override
    {
        // setHtml reaches this point as a data: navigation. Each counted load lets one such
        // navigation through; with the count at 0, a data: address is judged like any other.
        if (pendingOwnLoads > 0 && url.scheme() == QLatin1String("data")) {
            --pendingOwnLoads;
            return true;
        }
        return m_owner->judgeNavigation(url);
    }

    // No second page is made; the constructor's newWindowRequested handler loads the target in
    // this view instead.
    QWebEnginePage* createWindow(WebWindowType) override { return nullptr; }

    void javaScriptAlert(const QUrl& origin, const QString& msg) override
    {
        if (!m_owner->m_settings.disableDialogs) {
            QWebEnginePage::javaScriptAlert(origin, msg);
        }
    }
    bool javaScriptConfirm(const QUrl& origin, const QString& msg) override
    {
        // With dialogs disabled the base class is not called, and the script gets false, as if the
        // user had pressed Cancel.
        return !m_owner->m_settings.disableDialogs && QWebEnginePage::javaScriptConfirm(origin, msg);
    }
    bool javaScriptPrompt(const QUrl& origin, const QString& msg, const QString& defaultValue,
                          QString* result) override
    {
        return !m_owner->m_settings.disableDialogs &&
               QWebEnginePage::javaScriptPrompt(origin, msg, defaultValue, result);
    }
    QStringList chooseFiles(FileSelectionMode mode, const QStringList& oldFiles,
                            const QStringList& acceptedMimeTypes) override
    {
        if (m_owner->m_settings.disableDialogs) {
            // An empty list tells the page that no file was chosen.
            return {};
        }
        return QWebEnginePage::chooseFiles(mode, oldFiles, acceptedMimeTypes);
    }
    // The page's console stays quiet; our own selection watcher speaks through it.
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                  const QString&) override
    {
        if (message == selectionNotice()) {
            m_owner->commandStateChanged();
        }
    }

public:
    // The text our watcher logs when the document's selection changes; a page that imitates it
    // only makes the view look at its selection once more.
    static QString selectionNotice() { return QStringLiteral("\u0001dorvanik-selection-changed"); }

private:
    TEmbeddedWB* m_owner;
};

TEmbeddedWB::TEmbeddedWB(const BrowserViewSettings& settings, QWidget* parent, Presentation presentation)
    : QWidget(parent), m_settings(settings), m_page(new GuardedPage(this))
{
    // Failures show the program's own offline pages, never the engine's.
    m_page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    // Keeps a navigation from pulling the keyboard focus into the page.
    m_page->settings()->setAttribute(QWebEngineSettings::FocusOnNavigationEnabled, false);

    if (m_settings.disableTextSelect) {
        QWebEngineScript noSelect;
        noSelect.setName(QStringLiteral("no-text-select"));
        // The style element needs a parent, so this waits until the document's elements exist; a
        // document without a head takes it on its root element.
        noSelect.setInjectionPoint(QWebEngineScript::DocumentReady);
        // The application world shares the document with the page's own scripts but not their
        // variables, so neither side can disturb the other's names.
        noSelect.setWorldId(QWebEngineScript::ApplicationWorld);
        noSelect.setRunsOnSubFrames(true);
        noSelect.setSourceCode(QStringLiteral(
            "(function(){var s=document.createElement('style');"
            "s.textContent='*{-webkit-user-select:none !important;user-select:none !important}';"
            "(document.head||document.documentElement).appendChild(s);})();"));
        m_page->scripts().insert(noSelect);
    }

    // The engine reports selection changes only for a focused page; the document reports them always.
    QWebEngineScript selectionWatcher;
    selectionWatcher.setName(QStringLiteral("selection-watcher"));
    // The listener is in place before the document has content, so no early selection change is
    // missed. It is not set to run on sub-frames, so it covers the main frame only.
    selectionWatcher.setInjectionPoint(QWebEngineScript::DocumentCreation);
    selectionWatcher.setWorldId(QWebEngineScript::ApplicationWorld);
    selectionWatcher.setSourceCode(
        QStringLiteral("document.addEventListener('selectionchange',function(){console.debug(%1);});")
            .arg(jsString(GuardedPage::selectionNotice())));
    m_page->scripts().insert(selectionWatcher);

    connect(m_page, &QWebEnginePage::newWindowRequested, this, [this](QWebEngineNewWindowRequest& request) {
        // A link that asks for a new window is judged like any other and shown in this view.
        const QUrl target = request.requestedUrl();
        // The request is valid only during the signal, so the address is copied and loaded on the
        // next turn of the event loop. That load goes through acceptNavigationRequest and so to
        // the guard.
        QTimer::singleShot(0, this, [this, target] { m_page->load(target); });
    });
    connect(m_page, &QWebEnginePage::loadingChanged, this, [this](const QWebEngineLoadingInfo& info) {
        switch (info.status()) {
        case QWebEngineLoadingInfo::LoadSucceededStatus:
            // Nothing sets this back to false: a later failed load leaves it true.
            m_documentLoaded = true;
            if (OnDocumentComplete) {
                OnDocumentComplete();
            }
            break;
        case QWebEngineLoadingInfo::LoadFailedStatus:
            // A refused or superseded navigation is no failure.
            if (info.errorCode() != -3 && OnNavigateError) {
                OnNavigateError();
            }
            break;
        default:
            break;
        }
    });
    connect(m_page, &QWebEnginePage::loadProgress, this, [this](int progress) {
        if (OnProgressChange) {
            OnProgressChange(progress, 100);
        }
    });
    // A focused page can report one change both here and through the watcher, so
    // OnCommandStateChange has to bear repeated calls.
    connect(m_page, &QWebEnginePage::selectionChanged, this, &TEmbeddedWB::commandStateChanged);
    // All views share one renderer: when it goes down, each view loads its page again.
    connect(m_page, &QWebEnginePage::renderProcessTerminated, this,
            [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                if (status != QWebEnginePage::NormalTerminationStatus) {
                    // The reload waits until the engine has returned from its termination signal.
                    // With this object as context, the timer does nothing if the view is destroyed
                    // first.
                    QTimer::singleShot(0, this, [this] { m_page->triggerAction(QWebEnginePage::Reload); });
                }
            });

    // For PageOnly m_view stays null, which is why the other methods test it before use.
    if (presentation == Presentation::Shown) {
        m_view = new QWebEngineView(this);
        m_view->setPage(m_page);
        m_view->setContextMenuPolicy(m_settings.disableContextMenus ? Qt::NoContextMenu
                                                                    : Qt::DefaultContextMenu);
        m_view->setAcceptDrops(m_settings.acceptDrops);
        // The filter on the view notices children coming and going; keys arrive at the focus
        // proxy, which gets the same filter in watchFocusProxy.
        m_view->installEventFilter(this);
        watchFocusProxy();
    }
}

TEmbeddedWB::~TEmbeddedWB()
{
    // The page must go before the view that shows it.
    if (m_view) {
        m_view->setPage(nullptr);
    }
    // Deleting the page here also takes it off this widget's list of children, so QWidget's
    // destructor does not delete it a second time.
    delete m_page;
}

void TEmbeddedWB::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_view) {
        m_view->setGeometry(rect());
    }
}

void TEmbeddedWB::watchFocusProxy()
{
    QWidget* proxy = m_view ? m_view->focusProxy() : nullptr;
    // Many child events can lead here for one change of proxy; the calls that find the same proxy
    // end at once.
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
    }
}

bool TEmbeddedWB::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::ChildAdded:
    case QEvent::ChildRemoved:
        // The engine replaces its focus proxy when the renderer restarts.
        if (watched == m_view) {
            // At ChildAdded the child may not be fully built and the proxy not yet set, so the
            // look at it waits one turn.
            QTimer::singleShot(0, this, &TEmbeddedWB::watchFocusProxy);
        }
        break;
    case QEvent::ShortcutOverride:
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Ctrl must be the only one of these three modifiers: with the setting "N", Ctrl+N is
        // swallowed while Ctrl+Shift+N passes.
        if ((key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier)) ==
            Qt::ControlModifier) {
            for (const QChar c : m_settings.disableCtrlShortcuts) {
                if (shortcutKey(c) == key->key()) {
                    // Accepting ShortcutOverride stops Qt from firing a shortcut for the key; the
                    // KeyPress that follows is then caught here too.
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

bool TEmbeddedWB::judgeNavigation(const QUrl& url)
{
    // Without a handler, or when the handler leaves the flag alone, the navigation goes ahead. The
    // flag is read right after the call, so the handler has to decide before it returns.
    bool cancel = false;
    if (OnBeforeNavigate2) {
        const QString address = url.toString(QUrl::FullyEncoded);
        runEngineHandler([&] { OnBeforeNavigate2(address, cancel); });
    }
    return !cancel;
}

void TEmbeddedWB::commandStateChanged()
{
    if (OnCommandStateChange) {
        // The arguments are the same for every change, so a handler learns only that something
        // changed and must look up the state itself.
        OnCommandStateChange(-1, true);
    }
}

void TEmbeddedWB::loadOwnHtml(const QString& html)
{
    // Our own pages reach neither the guard nor the error rule.
    m_documentLoaded = true;
    // Counted before setHtml, because the navigation it causes must find the count already raised.
    ++m_page->pendingOwnLoads;
    m_page->setHtml(html);
}

void TEmbeddedWB::Go(const QString& address)
{
    static const QLatin1String about("about:");
    // "about:<p>x" is shown as HTML, and so is "about: <p>x", whose space is kept in the text
    // passed on. "about:blank" does not begin with '<' after the colon and is loaded as an
    // ordinary address.
    if (address.startsWith(about) && address.mid(about.size()).trimmed().startsWith(QLatin1Char('<'))) {
        loadOwnHtml(address.mid(about.size()));
        return;
    }
    m_page->load(QUrl::fromEncoded(dorvanik::addressToRequestBytes(address), QUrl::TolerantMode));
}

void TEmbeddedWB::LoadFromString(const QString& html)
{
    loadOwnHtml(html);
}

QUrl TEmbeddedWB::url() const
{
    return m_page->url();
}

void TEmbeddedWB::DocumentSourceText(std::function<void(const QString&)> done)
{
    // The answer comes after this method has returned, so the continuation is moved into the
    // callback, which keeps it alive.
    m_page->toPlainText([done = std::move(done)](const QString& text) { runEngineHandler([&] { done(text); }); });
}

void TEmbeddedWB::ElementInnerText(const QString& id, std::function<void(const std::optional<QString>&)> done)
{
    const QString script =
        QStringLiteral("(function(){var e=document.getElementById(%1);return e?e.innerText:null;})()")
            .arg(jsString(id));
    m_page->runJavaScript(script, QWebEngineScript::ApplicationWorld,
                          [done = std::move(done)](const QVariant& value) {
                              std::optional<QString> text;
                              // An id that is not in the document makes the script return null,
                              // and `done` then gets an empty optional.
                              if (value.isValid() && !value.isNull()) {
                                  text = value.toString();
                              }
                              runEngineHandler([&] { done(text); });
                          });
}

void TEmbeddedWB::EmptyTextSelection()
{
    // A mere caret is not of type Range and stays where it is.
    m_page->runJavaScript(QStringLiteral("(function(){var s=window.getSelection();"
                                         "if(s&&s.type==='Range'){s.removeAllRanges();}})()"),
                          QWebEngineScript::ApplicationWorld);
}

} // namespace dorvanik::platform
