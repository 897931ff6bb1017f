// The windows from the keyboard and through assistive technology: Tab visits every control in
// the window's order, the word list link opens with the keyboard, and every control's accessible
// name is its caption.
#include "GuiTest.h"
#include "TestWorld.h"

#include "main_window/MainWindow.h"
#include "platform/web/BrowserView.h"
#include "popup_window/PopupWindow.h"
#include "word_list/WordListTable.h"
#include "word_list/WordListWindow.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QWebEngineView>

#include <memory>

// Keys go to whichever widget has the focus, so the tests first bring their window to the front,
// put the focus on a known control and then compare where it lands. The accessible names are read
// without any key press.
class TestKeyboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void mainWindowTabOrder();
    void wordListLinkOpensWithKeyboard_data();
    void wordListLinkOpensWithKeyboard();
    void wordListWindowTabOrder();
    void accessibleNames_data();
    void accessibleNames();

private:
    void showMainWindow();
    // Presses Tab in the focused control and waits until the focus moves; returns where it went.
    static QWidget* tabOnward(Qt::Key key = Qt::Key_Tab);
    static bool isIn(QWidget* focus, QWidget* control);
    // Valid only after showMainWindow() has made the window; init() leaves m_form empty.
    const MainWindow::Controls& ui() const { return m_form->controls(); }

    std::unique_ptr<TestWorld> m_world;
    // Declared after m_world, so that it is destroyed first even without cleanup().
    std::unique_ptr<MainWindow> m_form;
};

void TestKeyboard::init()
{
    m_world = std::make_unique<TestWorld>();
}

void TestKeyboard::cleanup()
{
    // The window goes before the world whose settings it was built with.
    m_form.reset();
    m_world.reset();
}

// Tests that need the main window call this first. A failed wait returns from this helper only,
// and the calling test goes on with its next step.
void TestKeyboard::showMainWindow()
{
    m_form = std::make_unique<MainWindow>(m_world->settings());
    m_form->show();
    // Being exposed is not enough here: while no window is active, QApplication::focusWidget() is
    // null and tabOnward() has no widget to send its key to.
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    // Both pages take part in the Tab order, so their text must be there before the first key is
    // pressed.
    QTRY_VERIFY(guitest::pageText(ui().resultsView).contains(QStringLiteral("Software Developer:")));
    QTRY_VERIFY(guitest::pageText(ui().noticesBanner).contains(QStringLiteral("Notices")));
}

// The focus may rest on a widget inside a control, as it can in a web view, so descendants count
// too. isAncestorOf() does not count a widget as its own ancestor, hence the separate comparison.
// No focus at all gives false.
bool TestKeyboard::isIn(QWidget* focus, QWidget* control)
{
    return focus && (focus == control || control->isAncestorOf(focus));
}

// Some widget must have the focus already. If it has not moved after five seconds, the same widget
// is returned, and the caller's comparison with the next control fails.
QWidget* TestKeyboard::tabOnward(Qt::Key key)
{
    QWidget* from = QApplication::focusWidget();
    // Shift+Tab comes from X as Backtab with Shift held.
    QTest::keyClick(from, key, key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    // A page hands the focus on once its own stops are passed, after a trip to the renderer.
    guitest::waitUntil([&] { return QApplication::focusWidget() != from; }, 5000);
    return QApplication::focusWidget();
}

void TestKeyboard::mainWindowTabOrder()
{
    showMainWindow();
    // The order is a ring: the first control stands at the end again, so the last Tab also checks
    // that the focus wraps around. The second panel runs in reverse of the first, from its search
    // button over the word field to the language button.
    const QList<QWidget*> order = {
        ui().toPashtoLanguageButton,
        ui().toPashtoWordEdit,
        ui().toPashtoSearchButton,
        ui().fromPashtoSearchButton,
        ui().pashtoWordEdit,
        ui().fromPashtoLanguageButton,
        ui().resultsView,
        ui().wordListLink,
        ui().translateCopiedWordCheck,
        ui().noticesBanner,
        ui().toPashtoLanguageButton,
    };
    ui().toPashtoLanguageButton->setFocus(Qt::TabFocusReason);
    // Every later step counts from this control, so a wrong start is reported here and not as a
    // wrong Tab.
    QCOMPARE(QApplication::focusWidget(), ui().toPashtoLanguageButton);

    // The focus is on control 0 already, so the first press should reach control 1. The eleven
    // entries make ten presses.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QWidget* focus = tabOnward();
        // The focus can be null after a press, so the message asks for its class and name only
        // when there is one.
        QVERIFY2(
            isIn(focus, order[i]),
            qPrintable(QStringLiteral("Tab from control %1 went to %2 (%3)")
                           .arg(i - 1)
                           .arg(focus ? QString::fromLatin1(focus->metaObject()->className()) : QString())
                           .arg(focus ? focus->objectName() : QString())));
    }
    // Shift+Tab goes the same way back.
    for (qsizetype i = order.size() - 2; i >= 0; --i) {
        // The focus now rests on the last entry, which is the first control again. The way back
        // therefore starts at entry 9, the notices banner, and ends at entry 0 after ten presses.
        QWidget* focus = tabOnward(Qt::Key_Backtab);
        QVERIFY2(isIn(focus, order[i]), qPrintable(QStringLiteral("Shift+Tab to control %1 went to %2")
                                                       .arg(i)
                                                       .arg(focus ? focus->objectName() : QString())));
    }
}

void TestKeyboard::wordListLinkOpensWithKeyboard_data()
{
    // The key travels through the table as a plain int and is turned back into a Qt::Key where it
    // is pressed.
    QTest::addColumn<int>("key");
    QTest::newRow("Space") << int(Qt::Key_Space);
    // This is the main Return key; the keypad's Enter has a key code of its own, Qt::Key_Enter.
    QTest::newRow("Enter") << int(Qt::Key_Return);
}

void TestKeyboard::wordListLinkOpensWithKeyboard()
{
    QFETCH(int, key);
    showMainWindow();
    // A count rather than a flag, so that a key press which asks for the list twice fails as well.
    int requests = 0;
    connect(m_form.get(), &MainWindow::wordListRequested, this, [&requests] { ++requests; });
    ui().wordListLink->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), ui().wordListLink);
    QTest::keyClick(ui().wordListLink, Qt::Key(key));
    // Nothing is waited for in between, so the link must send its request while the key click is
    // still being handled.
    QCOMPARE(requests, 1);
}

void TestKeyboard::wordListWindowTabOrder()
{
    WordListWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    const WordListWindow::Controls& c = window.controls();
    // Also a ring, of three presses. A table that used Tab to go from cell to cell would keep the
    // focus and fail at the first one.
    const QList<QWidget*> order = {c.wordTable, c.closeButton, c.deleteAllButton, c.wordTable};
    c.wordTable->setFocus(Qt::TabFocusReason);
    for (qsizetype i = 1; i < order.size(); ++i) {
        // The focus must be on the control itself here; unlike isIn(), this does not accept a
        // widget inside it.
        QCOMPARE(tabOnward(), order[i]);
    }
}

void TestKeyboard::accessibleNames_data()
{
    // Qt Test builds the rows before init() runs, when there is no window yet. A row therefore
    // names its control with a string, which accessibleNames() looks up among the widgets it has
    // made.
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("name");

    QTest::newRow("first panel") << "toPashtoPanel"
                                 << "Translate from another language to Pashto";
    QTest::newRow("first panel's language button") << "toPashtoLanguageButton"
                                                   << "Select another language:";
    QTest::newRow("first panel's word") << "toPashtoWordEdit"
                                        << "Enter a word:";
    QTest::newRow("first panel's search") << "toPashtoSearchButton"
                                          << "Search";
    QTest::newRow("second panel") << "fromPashtoPanel"
                                  << "Translate from Pashto to another language:";
    QTest::newRow("second panel's search") << "fromPashtoSearchButton"
                                           << "Search";
    QTest::newRow("second panel's word") << "pashtoWordEdit"
                                         << "Enter a Pashto word:";
    QTest::newRow("second panel's language button") << "fromPashtoLanguageButton"
                                                    << "Select another language:";
    QTest::newRow("word list link") << "wordListLink"
                                    << "My words list";
    QTest::newRow("word list icon") << "wordListIcon"
                                    << "My words list";
    QTest::newRow("clipboard option")
        << "translateCopiedWordCheck"
        << "Translate a word when I copy it into the clipboard [English words only]";
    QTest::newRow("word list") << "wordTable"
                               << "Click on a word to see it's meaning:";
    QTest::newRow("word list's close") << "closeButton"
                                       << "Close";
    QTest::newRow("delete all") << "deleteAllButton"
                                << "Delete ALL words";
    // The word list's close button has the same accessible name; the control column tells the two
    // apart.
    QTest::newRow("popup's close image") << "popupCloseButton"
                                         << "Close";
}

void TestKeyboard::accessibleNames()
{
    QFETCH(QString, control);
    QFETCH(QString, name);
    showMainWindow();
    // The word list and the popup are built but never shown: a widget answers for its accessible
    // name without being visible.
    WordListWindow wordList;
    PopupWindow popup(m_world->settings());
    const WordListWindow::Controls& w = wordList.controls();
    // The keys must match the strings in the control column exactly. A new row needs an entry here
    // too.
    const QHash<QString, QWidget*> controls = {
        {QStringLiteral("toPashtoPanel"), ui().toPashtoPanel},
        {QStringLiteral("toPashtoLanguageButton"), ui().toPashtoLanguageButton},
        {QStringLiteral("toPashtoWordEdit"), ui().toPashtoWordEdit},
        {QStringLiteral("toPashtoSearchButton"), ui().toPashtoSearchButton},
        {QStringLiteral("fromPashtoPanel"), ui().fromPashtoPanel},
        {QStringLiteral("fromPashtoSearchButton"), ui().fromPashtoSearchButton},
        {QStringLiteral("pashtoWordEdit"), ui().pashtoWordEdit},
        {QStringLiteral("fromPashtoLanguageButton"), ui().fromPashtoLanguageButton},
        {QStringLiteral("wordListLink"), ui().wordListLink},
        {QStringLiteral("wordListIcon"), ui().wordListIcon},
        {QStringLiteral("translateCopiedWordCheck"), ui().translateCopiedWordCheck},
        {QStringLiteral("wordTable"), w.wordTable},
        {QStringLiteral("closeButton"), w.closeButton},
        {QStringLiteral("deleteAllButton"), w.deleteAllButton},
        {QStringLiteral("popupCloseButton"), popup.closeButton()},
    };
    // A name missing from the table gives a null widget and so a null interface, which the next
    // check reports. Qt keeps the interface in its own cache, so it is not deleted here.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(controls.value(control));
    QVERIFY(accessible);
    // A group box's caption keeps the blanks it is drawn with; a screen reader passes over them.
    QCOMPARE(accessible->text(QAccessible::Name).trimmed(), name);
}

DORVANIK_GUI_TEST_MAIN(TestKeyboard)
#include "tst_keyboard.moc"
