// Clipboard quick translation: words copied by other programs (xclip) reach the popup in the
// corner of the screen, with the main window hidden throughout; against a local service that
// records its requests, under a window manager that keeps stay-on-top windows on top.
#include "ClipboardTools.h"
#include "FixtureServer.h"
#include "GuiTest.h"

#include "clipboard_translation/ClipboardTranslation.h"
#include "main_window/MainWindow.h"
#include "platform/ClipboardWatcher.h"
#include "platform/web/BrowserView.h"
#include "popup_window/PopupWindow.h"
#include "startup/WindowLinks.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QMimeData>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QWebEngineHistory>
#include <QWebEnginePage>

#include <xcb/xcb.h>

#include <algorithm>
#include <memory>
#include <vector>

// Runs a desktop tool and returns its output, trimmed; empty on failure.
static QString tool(const QString& program, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(20000)) {
        qWarning("%s did not finish", qPrintable(program));
    }
    if (exitCode) {
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

class TestClipboardPopup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void clipboardIsEmptyAfterStart();
    void copiedWordShowsPopup();
    void copiedPashtoWordIsLookedUpFromPashto();
    void copiesThatShowNothing_data();
    void copiesThatShowNothing();
    void selectedTextIsNotLookedUp();
    void secondWordReplacesFirstInPlace();
    void closeImageHidesPopup();
    void popupStaysOnTopAndLeavesFocus();
    void silentOwnerHoldsNothingUp();
    void largeTextIsReadOnlyInPart();
    void copiedSecretIsPassedOver();

private:
    void start();
    void copyAndWait(const QByteArray& bytes, const QString& lastCopied);
    QString popupWindowId() const { return QString::number(m_popup->winId()); }
    bool popupViewable() const;
    QPoint popupPositionOnScreen() const;
    QString popupState() const
    {
        return tool(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), popupWindowId(), QStringLiteral("_NET_WM_STATE")});
    }

    std::unique_ptr<guitest::PrivateHome> m_home;
    std::unique_ptr<FixtureServer> m_service;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<PopupWindow> m_popup;
    std::unique_ptr<dorvanik::ClipboardTranslation> m_translation;
    std::unique_ptr<Copier> m_copier;
};

void TestClipboardPopup::init()
{
    m_home = std::make_unique<guitest::PrivateHome>();
    m_service = std::make_unique<FixtureServer>();
    m_service->setRoute([](const QByteArray& target) {
        if (target.startsWith("/dorvanik/searchDesktop.php")) {
            return FixtureServer::page("<html><body><h1 id=\"result\">Translated</h1></body></html>");
        }
        if (target.startsWith("/dorvanik/getLanguages.php")) {
            return FixtureServer::page("<html><body><pre id=\"XToPashto\">English</pre></body></html>");
        }
        return FixtureServer::Reply{404, "<html><body>Not here</body></html>"};
    });
    m_copier = std::make_unique<Copier>();
}

void TestClipboardPopup::cleanup()
{
    m_copier.reset();
    m_translation.reset();
    m_popup.reset();
    m_main.reset();
    m_service.reset();
    m_home.reset();
}

// The windows as the program makes them: the main window first, then the popup. The main window
// stays hidden, as when it rests in the notification area.
void TestClipboardPopup::start()
{
    const auto settings = guitest::settingsFor(m_service->base(), guitest::unreachableBase());
    m_main = std::make_unique<MainWindow>(settings);
    m_popup = std::make_unique<PopupWindow>(settings);
    m_translation = std::make_unique<dorvanik::ClipboardTranslation>(settings, *m_popup);
    dorvanik::linkClipboardTranslation(*m_main, *m_translation);
    QVERIFY(m_translation->clipboardWatcher()->canWatch());
}

// Copies the bytes in another program and waits until the main window has read them.
void TestClipboardPopup::copyAndWait(const QByteArray& bytes, const QString& lastCopied)
{
    m_copier->copy(bytes);
    QTRY_COMPARE_WITH_TIMEOUT(m_translation->lastCopiedText(), lastCopied, 10000);
}

bool TestClipboardPopup::popupViewable() const
{
    return tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), popupWindowId()})
        .contains(QStringLiteral("Map State: IsViewable"));
}

QPoint TestClipboardPopup::popupPositionOnScreen() const
{
    const QString info = tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), popupWindowId()});
    const auto x = QRegularExpression(QStringLiteral("Absolute upper-left X:\\s+(-?\\d+)")).match(info);
    const auto y = QRegularExpression(QStringLiteral("Absolute upper-left Y:\\s+(-?\\d+)")).match(info);
    return QPoint(x.captured(1).toInt(), y.captured(1).toInt());
}

void TestClipboardPopup::clipboardIsEmptyAfterStart()
{
    QProcess* before = m_copier->copy("copied before the start");
    QTRY_COMPARE(tool(QStringLiteral("xclip"),
                      {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")}),
                 QStringLiteral("copied before the start"));
    start();
    // The program that had copied has lost the clipboard, and nothing can be pasted.
    QVERIFY(before->waitForFinished(10000));
    int exitCode = 0;
    tool(QStringLiteral("xclip"),
         {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")}, &exitCode);
    QVERIFY(exitCode != 0);
}

// Whether one of the reads the spy saw found no text: the read of a copy without text, or of an
// owner that never answered, as opposed to a late read of an earlier text.
static bool offeredNoText(const QSignalSpy& read)
{
    return std::any_of(read.begin(), read.end(),
                       [](const QList<QVariant>& arguments) { return !arguments.value(0).toBool(); });
}

void TestClipboardPopup::copiedWordShowsPopup()
{
    start();
    QVERIFY(!m_popup->hasResultsView());
    m_main->controls().translateCopiedWordCheck->setChecked(true);
    // Ticking the option readies the popup's view with an empty page of the service's origin, for
    // which nothing is asked of the service.
    QVERIFY(m_popup->hasResultsView());
    QTRY_COMPARE(m_popup->resultsView()->url().host(), QUrl(m_service->base()).host());
    QTRY_VERIFY(!m_popup->resultsView()->isLoading());
    QVERIFY(m_service->targetsStartingWith("/").isEmpty());
    copyAndWait("  hello\n", QStringLiteral("hello"));

    QTRY_VERIFY(popupViewable());
    QCOMPARE(m_popup->wordLabel()->text(), QStringLiteral("hello"));
    QCOMPARE(m_popup->size(), QSize(322, 409));
    // Above the other windows and without a taskbar entry of its own.
    QVERIFY(popupState().contains(QStringLiteral("_NET_WM_STATE_ABOVE")));
    QVERIFY(popupState().contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(popupPositionOnScreen(), QPoint(screen.width() - 322, screen.height() - 409 - 20));
    // A change notice that comes late reads the same word again: every search is for it.
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->targetsStartingWith("/dorvanik/searchDesktop.php").isEmpty(), 10000);
    for (const QByteArray& target : m_service->targetsStartingWith("/dorvanik/searchDesktop.php")) {
        QCOMPARE(target, QByteArray("/dorvanik/searchDesktop.php?word=hello&lang=EnglishToPashto&code=4286"));
    }
    QTRY_VERIFY(guitest::pageText(m_popup->resultsView()).contains(QStringLiteral("Translated")));
    QVERIFY(!m_main->isVisible());
    // Prepared when the option was ticked, the view wrote its first word's page into the
    // document it had made then.
    QVERIFY(!guitest::evaluate(m_popup->resultsView(),
                               QStringLiteral("performance.getEntriesByType('navigation')[0].name"))
                 .toString()
                 .contains(QStringLiteral("word=")));
    // The first word's page took the emptied page's place: no step back leads to it.
    QVERIFY(!m_popup->resultsView()->canGoBack());
}

// A word in Arabic script is looked up from Pashto to English, its letters and the Arabic comma
// after it as the clipboard had them, in UTF-8.
void TestClipboardPopup::copiedPashtoWordIsLookedUpFromPashto()
{
    start();
    m_main->controls().translateCopiedWordCheck->setChecked(true);
    const QString word = QStringLiteral("\u069A\u0681\u0647\u060C"); // ښځه،
    copyAndWait(word.toUtf8() + "\n", word);
    QTRY_VERIFY(popupViewable());
    QCOMPARE(m_popup->wordLabel()->text(), word);
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->targetsStartingWith("/dorvanik/searchDesktop.php").isEmpty(), 10000);
    for (const QByteArray& target : m_service->targetsStartingWith("/dorvanik/searchDesktop.php")) {
        QCOMPARE(target, QByteArray("/dorvanik/searchDesktop.php?word=%DA%9A%DA%81%D9%87%D8%8C"
                                    "&lang=PashtoToEnglish&code=4286"));
    }
    QTRY_VERIFY(guitest::pageText(m_popup->resultsView()).contains(QStringLiteral("Translated")));
}

void TestClipboardPopup::copiesThatShowNothing_data()
{
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("lastCopied");

    const QString utf8 = QStringLiteral("UTF8_STRING");
    QTest::newRow("option unticked") << false << QByteArray("hello") << utf8 << QStringLiteral("hello");
    QTest::newRow("two words") << true << QByteArray("hello world") << utf8 << QStringLiteral("hello world");
    QTest::newRow("blanks and line breaks only") << true << QByteArray(" \n \n") << utf8 << QString();
    QTest::newRow("a picture alone") << true << QByteArray("\x89PNG\r\n\x1a\n", 8)
                                     << QStringLiteral("image/png") << QStringLiteral("earlier text");
}

void TestClipboardPopup::copiesThatShowNothing()
{
    QFETCH(bool, ticked);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, type);
    QFETCH(QString, lastCopied);

    start();
    // Not a word: a second read of it, as a late change notice may bring, shows nothing either.
    copyAndWait("earlier text", QStringLiteral("earlier text"));
    m_main->controls().translateCopiedWordCheck->setChecked(ticked);
    QSignalSpy read(m_translation->clipboardWatcher(), &dorvanik::platform::ClipboardWatcher::changeRead);
    m_copier->copy(bytes, type);
    // A late notice of the earlier copy may be read first: wait for the read of this one.
    if (type == QLatin1String("UTF8_STRING")) {
        QTRY_COMPARE_WITH_TIMEOUT(m_translation->lastCopiedText(), lastCopied, 10000);
    } else {
        QTRY_VERIFY_WITH_TIMEOUT(offeredNoText(read), 10000);
        QCOMPARE(m_translation->lastCopiedText(), lastCopied);
    }
    QVERIFY(!m_popup->isVisible());
    // Nothing was looked up; the popup's view is made only once the option is ticked.
    QCOMPARE(m_popup->hasResultsView(), ticked);
    QVERIFY(m_service->targetsStartingWith("/dorvanik/searchDesktop.php").isEmpty());
}

// Selecting text sets the primary selection, not the clipboard: it is never looked up.
void TestClipboardPopup::selectedTextIsNotLookedUp()
{
    start();
    m_main->controls().translateCopiedWordCheck->setChecked(true);
    m_copier->copy("hello", QStringLiteral("UTF8_STRING"), QStringLiteral("primary"));
    QTRY_COMPARE(tool(QStringLiteral("xclip"),
                      {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("primary")}),
                 QStringLiteral("hello"));
    // Changes are read in turn: once a later copy has been read, the selection would have been too.
    copyAndWait("two words", QStringLiteral("two words"));
    QVERIFY(!m_popup->isVisible());
    QVERIFY(m_service->targetsStartingWith("/dorvanik/searchDesktop.php").isEmpty());
}

void TestClipboardPopup::secondWordReplacesFirstInPlace()
{
    start();
    m_main->controls().translateCopiedWordCheck->setChecked(true);
    copyAndWait("hello", QStringLiteral("hello"));
    QTRY_VERIFY(popupViewable());
    const WId window = m_popup->winId();
    const QPoint corner = popupPositionOnScreen();
    m_popup->move(100, 100);
    QTRY_COMPARE(popupPositionOnScreen(), QPoint(100, 100));

    copyAndWait("world", QStringLiteral("world"));
    QTRY_COMPARE(popupPositionOnScreen(), corner);
    QCOMPARE(m_popup->winId(), window);
    QVERIFY(popupViewable());
    QCOMPARE(m_popup->wordLabel()->text(), QStringLiteral("world"));
    QTRY_VERIFY_WITH_TIMEOUT(
        !m_service->targetsStartingWith("/dorvanik/searchDesktop.php?word=world&").isEmpty(), 10000);
}

void TestClipboardPopup::closeImageHidesPopup()
{
    start();
    m_main->controls().translateCopiedWordCheck->setChecked(true);
    copyAndWait("hello", QStringLiteral("hello"));
    QTRY_VERIFY(popupViewable());
    QTest::mouseClick(m_popup->closeButton(), Qt::LeftButton);
    QVERIFY(!m_popup->isVisible());
    QTRY_VERIFY(!popupViewable());

    // The next word shows it again.
    copyAndWait("again", QStringLiteral("again"));
    QTRY_VERIFY(popupViewable());
    QCOMPARE(m_popup->wordLabel()->text(), QStringLiteral("again"));
    QVERIFY(popupState().contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR")));
}

void TestClipboardPopup::popupStaysOnTopAndLeavesFocus()
{
    start();
    m_main->controls().translateCopiedWordCheck->setChecked(true);
    // The program the user works in.
    QProcess other;
    other.start(QStringLiteral("xmessage"), {QStringLiteral("-title"), QStringLiteral("Working program"),
                                             QStringLiteral("The program the user works in")});
    QVERIFY(other.waitForStarted());
    tool(QStringLiteral("xdotool"),
         {QStringLiteral("search"), QStringLiteral("--sync"), QStringLiteral("--name"),
          QStringLiteral("^Working program$"), QStringLiteral("windowactivate"), QStringLiteral("--sync"),
          QStringLiteral("%1")});
    const QString workingId = tool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    QVERIFY(!workingId.isEmpty());

    copyAndWait("hello", QStringLiteral("hello"));
    QTRY_VERIFY(popupViewable());
    QCOMPARE(tool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}), workingId);
    QVERIFY(!m_popup->isActiveWindow());

    // The working window raised again stays below the popup.
    tool(QStringLiteral("xdotool"), {QStringLiteral("windowraise"), workingId});
    tool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), workingId});
    const auto stacking = [] {
        const QString list =
            tool(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("-notype"),
                                           QStringLiteral("_NET_CLIENT_LIST_STACKING")});
        QStringList ids;
        for (const auto& match : QRegularExpression(QStringLiteral("0x[0-9a-f]+")).globalMatch(list)) {
            ids.append(QString::number(match.captured(0).toULongLong(nullptr, 16)));
        }
        return ids;
    };
    const QStringList order = stacking();
    QVERIFY(order.contains(workingId));
    QVERIFY(order.contains(popupWindowId()));
    QVERIFY(order.indexOf(popupWindowId()) > order.indexOf(workingId));
    QCOMPARE(tool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}), workingId);
    other.kill();
    other.waitForFinished();
}

// A program that takes the clipboard and never answers does not hold the program up: the loop
// turns before the read is given up, and the next copy is read.
void TestClipboardPopup::silentOwnerHoldsNothingUp()
{
    start();
    m_main->controls().translateCopiedWordCheck->setChecked(true);
    copyAndWait("earlier", QStringLiteral("earlier"));

    QStringList events;
    QSignalSpy read(m_translation->clipboardWatcher(), &dorvanik::platform::ClipboardWatcher::changeRead);
    connect(m_translation->clipboardWatcher(), &dorvanik::platform::ClipboardWatcher::changeRead, this,
            [&](bool offeredText) {
                if (!offeredText) {
                    events.append(QStringLiteral("read"));
                }
            });
    const auto changed = connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [&] {
        QTimer::singleShot(0, this, [&] { events.append(QStringLiteral("loop turned")); });
    });
    SilentOwner silent;
    // A burst of changes, all from the silent owner: they fold into few reads.
    for (int i = 0; i < 200; ++i) {
        silent.take();
    }
    QTRY_VERIFY_WITH_TIMEOUT(offeredNoText(read), 10000);
    disconnect(changed);
    QVERIFY(events.size() >= 2);
    QCOMPARE(events.first(), QStringLiteral("loop turned"));
    QCOMPARE(m_translation->lastCopiedText(), QStringLiteral("earlier"));

    copyAndWait("hello", QStringLiteral("hello"));
    QTRY_VERIFY(popupViewable());
    QVERIFY(read.size() <= 4);
}

// A text far larger than any word is read only as far as the rule needs, and shows nothing.
void TestClipboardPopup::largeTextIsReadOnlyInPart()
{
    start();
    m_main->controls().translateCopiedWordCheck->setChecked(true);
    QSignalSpy read(m_translation->clipboardWatcher(), &dorvanik::platform::ClipboardWatcher::changeRead);
    m_copier->copy(QByteArray(10 * 1024 * 1024, 'a'));
    QTRY_VERIFY_WITH_TIMEOUT(m_translation->lastCopiedText().startsWith(QStringLiteral("aaaa")), 20000);
    QCOMPARE(m_translation->lastCopiedText().size(), dorvanik::platform::ClipboardWatcher::kReadLimit);
    QVERIFY(!m_popup->isVisible());

    copyAndWait("hello", QStringLiteral("hello"));
    QTRY_VERIFY(popupViewable());
}

// A password copied from a password manager, a Qt program that marks its copy with the hint beside
// the text, is read but never looked up: no popup, no request, nothing kept. The same word copied
// unmarked afterwards pops up as any word.
void TestClipboardPopup::copiedSecretIsPassedOver()
{
    start();
    m_main->controls().translateCopiedWordCheck->setChecked(true);
    copyAndWait("earlier text", QStringLiteral("earlier text"));
    QSignalSpy copied(m_translation->clipboardWatcher(), &dorvanik::platform::ClipboardWatcher::textCopied);
    const auto reads = [&copied](const QByteArray& hint) {
        return std::count_if(copied.begin(), copied.end(), [&hint](const QList<QVariant>& arguments) {
            return arguments.value(0).toString() == QLatin1String("hunter2") &&
                   arguments.value(2).toByteArray() == hint;
        });
    };

    auto* password = new QMimeData;
    password->setText(QStringLiteral("hunter2"));
    password->setData(QStringLiteral("x-kde-passwordManagerHint"), "secret");
    QGuiApplication::clipboard()->setMimeData(password);
    QTRY_VERIFY_WITH_TIMEOUT(reads("secret") > 0, 10000);
    // The flow had the change before the spy: had it looked the word up, the popup would show.
    QVERIFY(!m_popup->isVisible());
    QCOMPARE(m_translation->lastCopiedText(), QStringLiteral("earlier text"));

    m_copier->copy("hunter2");
    QTRY_VERIFY_WITH_TIMEOUT(popupViewable(), 10000);
    QCOMPARE(m_popup->wordLabel()->text(), QStringLiteral("hunter2"));
    QCOMPARE(m_translation->lastCopiedText(), QStringLiteral("hunter2"));
    const QByteArray search("/dorvanik/searchDesktop.php?word=hunter2&");
    QTRY_VERIFY_WITH_TIMEOUT(!m_service->targetsStartingWith(search).isEmpty(), 10000);
    // Every search came from a read of the unmarked copy.
    QVERIFY(m_service->targetsStartingWith("/dorvanik/searchDesktop.php").size() <= reads(QByteArray()));
    QVERIFY(reads(QByteArray()) > 0);
}

DORVANIK_GUI_TEST_MAIN(TestClipboardPopup)
#include "tst_clipboard_popup.moc"
