// The popup on a Wayland desktop (a headless sway or KDE's kwin_wayland of the test's own), where
// the program runs on the compositor's X server (Xwayland) while a Wayland program has the
// keyboard: a word copied there reaches the popup through the compositor's data-control protocol;
// the popup shows in the bottom right corner of the screen, above the other windows (our own
// included), with the desktop showing around its bubble, and the keyboard stays where it was. The
// start-up emptying of the clipboard works there too. KDE's compositor lets no program take a
// screenshot or ask which window has the keyboard without its session bus: there the popup's place
// and its keyboard are asked of the X server instead.
#include "FixtureServer.h"
#include "GuiTest.h"
#include "WaylandSession.h"

#include "clipboard_translation/ClipboardTranslation.h"
#include "core/CopiedWord.h"
#include "main_window/MainWindow.h"
#include "platform/ClipboardWatcher.h"
#include "platform/web/BrowserView.h"
#include "popup_window/PopupWindow.h"
#include "startup/WindowLinks.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QImage>
#include <QJsonObject>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

xcb_connection_t* xConnection()
{
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Where the X server has a window on its screen, and whether the window manager leaves it alone
// (override-redirect).
struct XPlace
{
    QPoint position;
    bool unmanaged = false;
};

XPlace xPlace(const QWidget& window)
{
    xcb_connection_t* c = xConnection();
    const auto id = xcb_window_t(window.winId());
    XPlace place;
    const xcb_setup_t* setup = xcb_get_setup(c);
    const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
    if (auto* at =
            xcb_translate_coordinates_reply(c, xcb_translate_coordinates(c, id, root, 0, 0), nullptr)) {
        place.position = QPoint(at->dst_x, at->dst_y);
        std::free(at);
    }
    if (auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr)) {
        place.unmanaged = attributes->override_redirect;
        std::free(attributes);
    }
    return place;
}

// The X window that has the keyboard, as the X server says.
xcb_window_t xFocus()
{
    xcb_connection_t* c = xConnection();
    xcb_window_t focus = XCB_NONE;
    if (auto* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr)) {
        focus = reply->focus;
        std::free(reply);
    }
    return focus;
}

// The screen as the compositor draws it next, or a null picture. The program goes on answering its
// X server meanwhile: the compositor may wait on its windows before it draws.
QImage screenshot()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("screen.png"));
    QProcess grim;
    grim.start(QStringLiteral("grim"), {file});
    if (!guitest::waitUntil([&] { return grim.state() == QProcess::NotRunning; }, 10000) ||
        grim.exitCode() != 0) {
        return {};
    }
    return QImage(file);
}

QString colourName(QRgb colour)
{
    return QColor(colour).name();
}

} // namespace

class TestPopupWayland : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void popupInCornerAboveOthersWithoutTheKeyboard();
    void copiedWordShowsPopup();
    void copiedSecretIsPassedOver();

private:
    void verifyKeyboardStaysWithTerminal();

    std::unique_ptr<WaylandSession> m_session;
    std::unique_ptr<guitest::PrivateHome> m_home;
    std::unique_ptr<FixtureServer> m_service;
    std::unique_ptr<PopupWindow> m_popup;
};

void TestPopupWayland::initTestCase()
{
    m_session = std::make_unique<WaylandSession>();
    if (!m_session->isRunning()) {
        QSKIP(qPrintable(QStringLiteral("No Wayland desktop to test on: ") + m_session->whyNot()));
    }
    QVERIFY2(QGuiApplication::primaryScreen()->name().startsWith(QLatin1String("XWAYLAND")),
             qPrintable(QGuiApplication::primaryScreen()->name()));
    // A Wayland terminal fills the screen and has the keyboard.
    m_session->start(QStringLiteral("foot"));
    if (m_session->tellsFocus()) {
        QTRY_COMPARE_WITH_TIMEOUT(m_session->focusedWindow().value(QStringLiteral("app_id")).toString(),
                                  QStringLiteral("foot"), 20000);
    }
}

void TestPopupWayland::verifyKeyboardStaysWithTerminal()
{
    if (m_session->tellsFocus()) {
        QCOMPARE(m_session->focusedWindow().value(QStringLiteral("app_id")).toString(),
                 QStringLiteral("foot"));
    } else {
        // No window of ours has the X server's keyboard focus, nor Qt's.
        QVERIFY(xFocus() != xcb_window_t(m_popup->winId()));
        QCOMPARE(QGuiApplication::focusWindow(), nullptr);
    }
}

void TestPopupWayland::init()
{
    m_home = std::make_unique<guitest::PrivateHome>();
    m_service = std::make_unique<FixtureServer>();
    m_service->setRoute([](const QByteArray&) {
        return FixtureServer::page(
            "<html><body style=\"background: #ffffff\"><h1>Translated</h1></body></html>");
    });
    m_popup =
        std::make_unique<PopupWindow>(guitest::settingsFor(m_service->base(), guitest::unreachableBase()));
}

void TestPopupWayland::cleanup()
{
    m_popup.reset();
    m_service.reset();
    m_home.reset();
}

void TestPopupWayland::popupInCornerAboveOthersWithoutTheKeyboard()
{
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(screen.size(), QSize(1920, 1080));
    const QPoint corner = screen.topLeft() + dorvanik::popupPosition(screen.size(), m_popup->size());
    QCOMPARE(corner, QPoint(1598, 651));

    m_popup->showWord(QStringLiteral("hello"), m_service->base() + QStringLiteral("/search?word=hello"),
                      corner);
    QTRY_VERIFY_WITH_TIMEOUT(guitest::pageText(m_popup->resultsView()).contains(QStringLiteral("Translated")),
                             20000);
    if (!m_session->tellsFocus()) {
        // Where the compositor takes no screenshots: the X server has the popup in the corner, as
        // a window no window manager moves, and the keyboard elsewhere.
        const XPlace place = xPlace(*m_popup);
        QCOMPARE(place.position, corner);
        QVERIFY(place.unmanaged);
        verifyKeyboardStaysWithTerminal();
        QSKIP("the bubble's look, and its place above other windows, are seen on sway only: this "
              "compositor takes screenshots only for programs on its session bus");
    }

    // The page shows inside the popup, in the corner; around the bubble (its rounded top left
    // corner, the strips the skin leaves uncovered) the terminal shows through, as it does beside
    // the popup. Nothing is drawn in the middle of the screen (where sway puts a managed window).
    const QPoint page = corner + QPoint(14 + 150, 59 + 200);
    const QPoint beside = corner - QPoint(50, 0);
    const QPoint middle = screen.center();
    const QPoint right(1400, 300); // where a second window goes, beside the terminal
    QImage shot;
    const auto terminalAround = [&] {
        const QRgb terminal = shot.pixel(beside);
        return shot.pixel(page) == qRgb(255, 255, 255) && shot.pixel(corner + QPoint(2, 2)) == terminal &&
               shot.pixel(corner + QPoint(320, 200)) == terminal &&
               shot.pixel(corner + QPoint(150, 407)) == terminal && shot.pixel(middle) == terminal;
    };
    const bool shown =
        guitest::waitUntil([&] { return !(shot = screenshot()).isNull() && terminalAround(); }, 10000);
    QVERIFY2(shown,
             qPrintable(QStringLiteral("page %1, corner %2, right strip %3, bottom strip %4, middle %5, "
                                       "terminal %6")
                            .arg(colourName(shot.pixel(page)), colourName(shot.pixel(corner + QPoint(2, 2))),
                                 colourName(shot.pixel(corner + QPoint(320, 200))),
                                 colourName(shot.pixel(corner + QPoint(150, 407))),
                                 colourName(shot.pixel(middle)), colourName(shot.pixel(beside)))));

    // The terminal keeps the keyboard, and the popup is no window that the compositor manages.
    QCOMPARE(m_session->focusedWindow().value(QStringLiteral("app_id")).toString(), QStringLiteral("foot"));
    for (const QJsonObject& window : m_session->windows()) {
        QVERIFY(window.value(QStringLiteral("name")).toString() != m_popup->windowTitle());
    }

    // A window of ours that comes up later, and takes the keyboard, stays below the popup.
    QWidget other;
    other.setWindowTitle(QStringLiteral("other"));
    other.setAutoFillBackground(true);
    QPalette red = other.palette();
    red.setColor(QPalette::Window, Qt::red);
    other.setPalette(red);
    other.show();
    QTRY_COMPARE_WITH_TIMEOUT(m_session->focusedWindow().value(QStringLiteral("name")).toString(),
                              QStringLiteral("other"), 10000);
    // (It may take a frame or two to fill the space the compositor gives it.)
    QVERIFY(guitest::waitUntil(
        [&] {
            shot = screenshot();
            return shot.pixel(right) == qRgb(255, 0, 0) &&
                   shot.pixel(corner + QPoint(2, 2)) == qRgb(255, 0, 0);
        },
        10000));
    QCOMPARE(colourName(shot.pixel(page)), colourName(qRgb(255, 255, 255)));
    other.hide();

    // Closed and shown again with the next word: back in the corner, the keyboard untouched.
    QTRY_COMPARE_WITH_TIMEOUT(m_session->focusedWindow().value(QStringLiteral("app_id")).toString(),
                              QStringLiteral("foot"), 10000);
    m_popup->hide();
    QVERIFY(
        guitest::waitUntil([&] { return (shot = screenshot()).pixel(page) == shot.pixel(beside); }, 10000));
    m_popup->showWord(QStringLiteral("again"), m_service->base() + QStringLiteral("/search?word=again"),
                      corner);
    QVERIFY(guitest::waitUntil([&] { return !(shot = screenshot()).isNull() && terminalAround(); }, 20000));
    QCOMPARE(m_session->focusedWindow().value(QStringLiteral("app_id")).toString(), QStringLiteral("foot"));
}

void TestPopupWayland::copiedWordShowsPopup()
{
    // Copied before the start: gone once the main window is made.
    m_session->start(QStringLiteral("wl-copy"), {QStringLiteral("--foreground"), QStringLiteral("before")});
    QTRY_COMPARE_WITH_TIMEOUT(m_session->run(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")}),
                              QByteArray("before"), 10000);
    const auto settings = guitest::settingsFor(m_service->base(), guitest::unreachableBase());
    MainWindow main(settings);
    dorvanik::ClipboardTranslation translation(settings, *m_popup);
    dorvanik::linkClipboardTranslation(main, translation);
    QVERIFY(translation.canWatch());
    QVERIFY(!main.findChild<QLabel*>(QStringLiteral("clipboardNotice")));
    QCOMPARE(m_session->paste(), std::nullopt);
    main.controls().translateCopiedWordCheck->setChecked(true);

    // The terminal has the keyboard; the main window rests hidden.
    if (m_session->tellsFocus()) {
        QTRY_COMPARE_WITH_TIMEOUT(m_session->focusedWindow().value(QStringLiteral("app_id")).toString(),
                                  QStringLiteral("foot"), 10000);
    }
    m_session->start(QStringLiteral("wl-copy"),
                     {QStringLiteral("--foreground"), QStringLiteral("  hello\n")});
    QTRY_VERIFY_WITH_TIMEOUT(m_popup->isVisible(), 10000);
    QCOMPARE(m_popup->wordLabel()->text(), QStringLiteral("hello"));
    QCOMPARE(translation.lastCopiedText(), QStringLiteral("hello"));
    QTRY_VERIFY_WITH_TIMEOUT(
        !m_service->targetsStartingWith("/dorvanik/searchDesktop.php?word=hello&").isEmpty(), 15000);
    QCOMPARE(m_popup->pos(), QPoint(1598, 651));
    QCOMPARE(xPlace(*m_popup).position, QPoint(1598, 651));
    verifyKeyboardStaysWithTerminal();

    // Two words are no word: the popup keeps the first.
    m_session->start(QStringLiteral("wl-copy"),
                     {QStringLiteral("--foreground"), QStringLiteral("hello world")});
    QTRY_COMPARE_WITH_TIMEOUT(translation.lastCopiedText(), QStringLiteral("hello world"), 10000);
    QCOMPARE(m_popup->wordLabel()->text(), QStringLiteral("hello"));
}

// A password a Wayland password manager copies, marked with the hint beside its text, is never
// looked up; the same word copied unmarked afterwards pops up.
void TestPopupWayland::copiedSecretIsPassedOver()
{
    const auto settings = guitest::settingsFor(m_service->base(), guitest::unreachableBase());
    MainWindow main(settings);
    dorvanik::ClipboardTranslation translation(settings, *m_popup);
    dorvanik::linkClipboardTranslation(main, translation);
    QVERIFY(translation.canWatch());
    main.controls().translateCopiedWordCheck->setChecked(true);
    QSignalSpy copied(translation.clipboardWatcher(), &dorvanik::platform::ClipboardWatcher::textCopied);

    QProcess* password = m_session->start(
        WaylandSession::copierPath(),
        {QStringLiteral("offer"), QStringLiteral("text/plain;charset=utf-8"),
         QString::fromLatin1(QByteArray("hunter2").toHex()), QStringLiteral("x-kde-passwordManagerHint"),
         QString::fromLatin1(QByteArray("secret").toHex())});
    QVERIFY(password->waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(!copied.isEmpty(), 10000);
    QCOMPARE(copied.first().value(0).toString(), QStringLiteral("hunter2"));
    QCOMPARE(copied.first().value(2).toByteArray(), QByteArray("secret"));
    // The flow had the change before the spy: had it looked the word up, the popup would show.
    QVERIFY(!m_popup->isVisible());
    QCOMPARE(translation.lastCopiedText(), QString());

    m_session->start(QStringLiteral("wl-copy"), {QStringLiteral("--foreground"), QStringLiteral("hunter2")});
    QTRY_VERIFY_WITH_TIMEOUT(m_popup->isVisible(), 10000);
    QCOMPARE(m_popup->wordLabel()->text(), QStringLiteral("hunter2"));
    QTRY_VERIFY_WITH_TIMEOUT(
        !m_service->targetsStartingWith("/dorvanik/searchDesktop.php?word=hunter2&").isEmpty(), 15000);
    // Every search came from a read of the unmarked copy.
    const auto unmarked = std::count_if(copied.begin(), copied.end(), [](const QList<QVariant>& arguments) {
        return arguments.value(2).toByteArray().isEmpty();
    });
    QVERIFY(m_service->targetsStartingWith("/dorvanik/searchDesktop.php").size() <= unmarked);
}

DORVANIK_GUI_TEST_MAIN(TestPopupWayland)
#include "tst_popup_wayland.moc"
