// The on-screen Pashto keyboard of the main window: clicks on its keys (real clicks on the X
// server, through xdotool) type into the Pashto word field at its cursor while the field keeps the
// keyboard; its button and Ctrl+Shift+K open it, Escape closes it after the list of words, and it
// covers neither the field nor that list. A screenshot of it goes to the test artefacts. It runs
// on Xvfb, and on the X server of a Wayland desktop (tests/gui/wayland-run).
#include "FixtureServer.h"
#include "GuiTest.h"
#include "TestWorld.h"

#include "main_window/MainWindow.h"
#include "platform/web/BrowserView.h"
#include "platform/widgets/OnScreenKeyboard.h"
#include "platform/widgets/SuggestionList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QProcess>
#include <QScreen>
#include <QToolButton>
#include <QUrl>
#include <QUrlQuery>

#include <memory>

using dorvanik::platform::OnScreenKeyboard;

namespace {

const QString kWoman = QStringLiteral("\u069A\u0681\u0647"); // ښځه
const QString kShin = QStringLiteral("\u0634");              // ش, whose key types ښ with Shift
const QString kXin = QStringLiteral("\u069A");               // ښ
const QStringList kPashto = {QStringLiteral("\u069A\u0681\u0647"), QStringLiteral("\u069A\u0627\u0631"),
                             QStringLiteral("\u069A\u0647")};

FixtureServer::Reply suggestAnswer(const QByteArray& target)
{
    const QUrlQuery query(QUrl::fromEncoded(target).query(QUrl::FullyEncoded));
    const QString prefix = query.queryItemValue(QStringLiteral("prefix"), QUrl::FullyDecoded);
    QJsonArray words;
    for (const QString& w : kPashto) {
        if (w.startsWith(prefix)) {
            words.append(w);
        }
    }
    const QJsonObject answer{{QStringLiteral("prefix"), prefix}, {QStringLiteral("words"), words}};
    return FixtureServer::Reply{200, QJsonDocument(answer).toJson(QJsonDocument::Compact),
                                "application/json; charset=utf-8"};
}

// A click of the first button where the widget's centre is on the screen, as the user's mouse
// gives it: the X server, the window manager and Qt see it as they see any click.
void realClick(QWidget* widget, QPoint where = QPoint(-1, -1))
{
    const QPoint at = widget->mapToGlobal(where.x() < 0 ? widget->rect().center() : where);
    QProcess::execute(QStringLiteral("xdotool"),
                      {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                       QStringLiteral("click"), QStringLiteral("1")});
}

QRect inClientArea(const QWidget* widget, const QWidget* area)
{
    return QRect(widget->mapTo(area, QPoint(0, 0)), widget->size());
}

} // namespace

class TestPashtoKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void clicksTypeAtCursor_data();
    void clicksTypeAtCursor();
    void clicksLeaveFocusInField();
    void wordsUnderFieldFollowClicks();
    void shortcutOpensAndCloses();
    void escapeClosesListThenKeyboard();
    void staysOpenWithItsWindow();
    void pashtoOnlyLettersAreMarked();
    void coversNeitherFieldNorList();

private:
    void showForm();
    void openKeyboard();
    OnScreenKeyboard* keyboard() const { return ui().pashtoKeyboard; }
    QLineEdit* field() const { return ui().pashtoWordEdit; }
    const MainWindow::Controls& ui() const { return m_form->controls(); }

    std::unique_ptr<TestWorld> m_world;
    std::unique_ptr<MainWindow> m_form;
};

void TestPashtoKeyboard::initTestCase()
{
    // Run on a Wayland desktop that could not start: there is nothing to test there.
    if (qEnvironmentVariableIsSet("DORVANIK_NO_WAYLAND")) {
        QSKIP(qPrintable(qEnvironmentVariable("DORVANIK_NO_WAYLAND")));
    }
}

void TestPashtoKeyboard::init()
{
    m_world = std::make_unique<TestWorld>();
    m_world->service.setRoute([](const QByteArray& target) {
        if (target.startsWith("/dorvanik/suggest.php")) {
            return suggestAnswer(target);
        }
        return FixtureServer::page("<html><body><h2 dir=\"rtl\">\u0634\u0647</h2><p>good, well</p>"
                                   "<h2 dir=\"rtl\">\u069A\u0681\u0647</h2><p>woman</p></body></html>");
    });
    showForm();
}

void TestPashtoKeyboard::cleanup()
{
    m_form.reset();
    m_world.reset();
}

void TestPashtoKeyboard::showForm()
{
    m_form = std::make_unique<MainWindow>(m_world->settings());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTRY_VERIFY(ui().resultsView->hasDocument());
}

void TestPashtoKeyboard::openKeyboard()
{
    field()->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(field()->hasFocus());
    realClick(ui().pashtoKeyboardButton);
    QTRY_VERIFY(keyboard()->isVisible());
    QVERIFY(ui().pashtoKeyboardButton->isChecked());
    QVERIFY(field()->hasFocus());
}

void TestPashtoKeyboard::clicksTypeAtCursor_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selected"); // characters selected from the cursor back
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<QString>("after");
    QTest::addColumn<int>("cursorAfter");

    const QString shift = QStringLiteral("shift");
    const QString space = QStringLiteral("space");
    const QString backspace = QStringLiteral("backspace");
    const QString zwnj = QStringLiteral("zwnj");
    const QString heh = QStringLiteral("\u0647");
    QTest::newRow("into an empty field")
        << QString() << 0 << 0 << QStringList{kShin, heh} << kShin + heh << 2;
    QTest::newRow("at the cursor, inside the word")
        << kWoman << 1 << 0 << QStringList{kShin} << kXin + kShin + QStringLiteral("\u0681\u0647") << 2;
    QTest::newRow("over a selection") << kWoman << 3 << 2 << QStringList{heh} << kXin + heh << 2;
    QTest::newRow("Shift for one letter")
        << QString() << 0 << 0 << QStringList{shift, kXin, kShin} << kXin + kShin << 2;
    QTest::newRow("space and ZWNJ") << kXin << 1 << 0 << QStringList{space, zwnj, heh}
                                    << kXin + QStringLiteral(" \u200C") + heh << 4;
    QTest::newRow("backspace before the cursor")
        << kWoman << 2 << 0 << QStringList{backspace} << kXin + heh << 1;
    QTest::newRow("backspace over a selection")
        << kWoman << 3 << 3 << QStringList{backspace} << QString() << 0;
}

void TestPashtoKeyboard::clicksTypeAtCursor()
{
    QFETCH(QString, text);
    QFETCH(int, cursor);
    QFETCH(int, selected);
    QFETCH(QStringList, keys);
    QFETCH(QString, after);
    QFETCH(int, cursorAfter);

    openKeyboard();
    field()->setText(text);
    field()->setCursorPosition(cursor);
    if (selected > 0) {
        field()->cursorBackward(true, selected);
    }
    for (const QString& key : keys) {
        QAbstractButton* button = key == QLatin1String("shift")       ? keyboard()->shiftKey()
                                  : key == QLatin1String("space")     ? keyboard()->spaceKey()
                                  : key == QLatin1String("backspace") ? keyboard()->backspaceKey()
                                  : key == QLatin1String("zwnj")      ? keyboard()->zeroWidthNonJoinerKey()
                                                                      : keyboard()->keyTyping(key);
        QVERIFY2(button, qPrintable(key));
        const QString before = field()->text();
        const bool wasShifted = keyboard()->isShifted();
        realClick(button);
        if (button == keyboard()->shiftKey()) {
            QTRY_VERIFY(keyboard()->isShifted() != wasShifted);
        } else {
            QTRY_VERIFY(field()->text() != before);
        }
    }
    QCOMPARE(field()->text(), after);
    QCOMPARE(field()->cursorPosition(), cursorAfter);
    QVERIFY(!keyboard()->isShifted());
    QVERIFY(field()->hasFocus());
}

// Focus stays in the field through clicks on the keys and on the button, and the keyboard never
// makes a window of its own to be activated.
void TestPashtoKeyboard::clicksLeaveFocusInField()
{
    openKeyboard();
    QCOMPARE(keyboard()->window(), m_form.get());
    for (QAbstractButton* key : keyboard()->findChildren<QAbstractButton*>()) {
        QCOMPARE(key->focusPolicy(), Qt::NoFocus);
    }
    realClick(keyboard()->keyTyping(kShin));
    QTRY_COMPARE(field()->text(), kShin);
    realClick(keyboard(), QPoint(keyboard()->width() - 3, 2)); // its frame, beside the keys
    realClick(ui().pashtoKeyboardButton);
    QTRY_VERIFY(!keyboard()->isVisible());
    QCOMPARE(QApplication::focusWidget(), field());
    QCOMPARE(QApplication::activeWindow(), m_form.get());
}

// A click types as a key press would: the list of words under the field follows it.
void TestPashtoKeyboard::wordsUnderFieldFollowClicks()
{
    openKeyboard();
    realClick(keyboard()->shiftKey());
    QTRY_VERIFY(keyboard()->isShifted());
    realClick(keyboard()->keyTyping(kXin));
    QTRY_COMPARE(ui().pashtoSuggestions->words(), kPashto);
    realClick(keyboard()->keyTyping(QStringLiteral("\u0647")));
    QTRY_COMPARE(ui().pashtoSuggestions->words(), QStringList{QStringLiteral("\u069A\u0647")});
    QVERIFY(!keyboard()->geometry().intersects(ui().pashtoSuggestions->geometry()));
}

void TestPashtoKeyboard::shortcutOpensAndCloses()
{
    QVERIFY(ui().pashtoKeyboardButton->toolTip().contains(QStringLiteral("Ctrl+Shift+K")));
    // From anywhere in the window: the keyboard opens and the Pashto field takes the keys.
    ui().toPashtoWordEdit->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(ui().toPashtoWordEdit->hasFocus());
    QTest::keyClick(ui().toPashtoWordEdit, Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(keyboard()->isVisible());
    QVERIFY(ui().pashtoKeyboardButton->isChecked());
    QVERIFY(field()->hasFocus());
    QVERIFY(ui().toPashtoWordEdit->text().isEmpty());
    QTest::keyClick(field(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(!keyboard()->isVisible());
    QVERIFY(!ui().pashtoKeyboardButton->isChecked());
    QVERIFY(field()->text().isEmpty());

    // From the results view too, whose page has the keys otherwise.
    ui().resultsView->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(ui().resultsView->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == ui().resultsView);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_K, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(keyboard()->isVisible());
    QVERIFY(field()->hasFocus());
}

// Escape closes what is in front first: the list of words, then the keyboard; the field keeps
// what was typed, and the keyboard opens again as it was.
void TestPashtoKeyboard::escapeClosesListThenKeyboard()
{
    openKeyboard();
    realClick(keyboard()->shiftKey());
    QTRY_VERIFY(keyboard()->isShifted());
    realClick(keyboard()->keyTyping(kXin));
    QTRY_VERIFY(!ui().pashtoSuggestions->words().isEmpty());

    QTest::keyClick(field(), Qt::Key_Escape);
    QVERIFY(ui().pashtoSuggestions->words().isEmpty());
    QVERIFY(keyboard()->isVisible());
    QTest::keyClick(field(), Qt::Key_Escape);
    QVERIFY(!keyboard()->isVisible());
    QVERIFY(!ui().pashtoKeyboardButton->isChecked());
    QCOMPARE(field()->text(), kXin);
    QVERIFY(field()->hasFocus());

    // Closed, Escape is the field's as ever; the button opens the keyboard again.
    QTest::keyClick(field(), Qt::Key_Escape);
    QCOMPARE(field()->text(), kXin);
    realClick(ui().pashtoKeyboardButton);
    QTRY_VERIFY(keyboard()->isVisible());
}

// Hidden with the window (to the notification area) and shown again, it is still open; closed, it
// forgets its Shift.
void TestPashtoKeyboard::staysOpenWithItsWindow()
{
    openKeyboard();
    realClick(keyboard()->shiftKey());
    QTRY_VERIFY(keyboard()->isShifted());
    m_form->hide();
    QTRY_VERIFY(!keyboard()->isVisible());
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QVERIFY(keyboard()->isVisible());
    QVERIFY(ui().pashtoKeyboardButton->isChecked());
    QVERIFY(keyboard()->isShifted());
    // The window manager may still be placing the window again: no click at a place on the screen.
    ui().pashtoKeyboardButton->click();
    QVERIFY(!keyboard()->isVisible());
    QVERIFY(!keyboard()->isShifted());
}

// Each letter only Pashto has is on a key that says so, alone or with Shift.
void TestPashtoKeyboard::pashtoOnlyLettersAreMarked()
{
    openKeyboard();
    const QString only =
        QStringLiteral("\u067C\u0689\u0693\u0696\u069A\u06BC\u0681\u0685\u06CD\u06D0\u06AB\u064A");
    for (const QChar c : only) {
        const QString letter(c);
        QAbstractButton* key = keyboard()->keyTyping(letter);
        QString tip = key ? key->toolTip() : QString();
        if (key == nullptr) {
            keyboard()->shiftKey()->click();
            key = keyboard()->keyTyping(letter);
            QVERIFY2(key, qPrintable(letter));
            tip = key->toolTip();
            keyboard()->shiftKey()->click();
        }
        QVERIFY2(tip.contains(letter + QStringLiteral(": letters only Pashto has")), qPrintable(tip));
    }
}

// Open beside the panel, with the list of words shown: the field, its panel and the list stay in
// sight, and the keyboard lies inside the window, on the screen.
void TestPashtoKeyboard::coversNeitherFieldNorList()
{
    openKeyboard();
    // A word typed on it is looked up, and its page stays in sight above the keyboard.
    for (const QChar c : QStringLiteral("\u0634\u0647")) {
        realClick(keyboard()->keyTyping(QString(c)));
        QTRY_VERIFY(field()->text().endsWith(c));
    }
    QTest::keyClick(field(), Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(guitest::pageText(ui().resultsView).contains(QStringLiteral("woman")), 15000);
    field()->clear();
    realClick(keyboard()->shiftKey());
    QTRY_VERIFY(keyboard()->isShifted());
    realClick(keyboard()->keyTyping(kXin));
    QTRY_VERIFY(!ui().pashtoSuggestions->words().isEmpty());

    QWidget* area = m_form->centralWidget();
    const QRect board = inClientArea(keyboard(), area);
    QVERIFY(area->rect().contains(board));
    QVERIFY(!board.intersects(inClientArea(field(), area)));
    QVERIFY(!board.intersects(inClientArea(ui().fromPashtoPanel, area)));
    QVERIFY(!board.intersects(inClientArea(ui().pashtoSuggestions, area)));
    QVERIFY(m_form->screen()->geometry().contains(
        QRect(keyboard()->mapToGlobal(QPoint(0, 0)), keyboard()->size())));

    const QString dir = qEnvironmentVariable("DORVANIK_BUILD_DIR") + QStringLiteral("/test-artefacts");
    QDir().mkpath(dir);
    // One picture a desktop. Xwayland draws no window's picture of its own: on sway the compositor
    // takes it (grim); KDE's compositor gives a program outside its session none.
    const QString compositor = qEnvironmentVariable("DORVANIK_COMPOSITOR");
    if (compositor.isEmpty()) {
        QVERIFY(
            m_form->screen()->grabWindow(m_form->winId()).save(dir + QStringLiteral("/pashto-keyboard.png")));
    } else if (compositor == QLatin1String("sway")) {
        const QString file = dir + QStringLiteral("/pashto-keyboard-sway.png");
        QProcess grim;
        grim.start(QStringLiteral("grim"), {file});
        QVERIFY(guitest::waitUntil([&] { return grim.state() == QProcess::NotRunning; }, 10000));
        QCOMPARE(grim.exitCode(), 0);
        QVERIFY(QImage(file).copy(QRect(m_form->mapToGlobal(QPoint(0, 0)), m_form->size())).save(file));
    }
}

DORVANIK_GUI_TEST_MAIN(TestPashtoKeyboard)
#include "tst_pashto_keyboard.moc"
