// The windows at the scale factor the test runs with (QT_SCALE_FACTOR, 1, 1.5 and 2 under ctest,
// on a screen of 2560 by 2048 pixels that holds them at twice their size):
// they grow by it on the screen and keep their layout (controls inside their window, none over
// another, every caption fitting its control), the popup's outline follows, and Pashto text is
// drawn in one font that has every letter. Screenshots go to the build tree's test artefacts.
#include "FixtureServer.h"
#include "GuiTest.h"
#include "TestWorld.h"

#include "main_window/MainWindow.h"
#include "platform/web/BrowserView.h"
#include "platform/widgets/Layout.h"
#include "platform/widgets/StatusBar.h"
#include "popup_window/PopupWindow.h"
#include "word_list/WordListTable.h"
#include "word_list/WordListWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QFontInfo>
#include <QGlyphRun>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRawFont>
#include <QScreen>
#include <QTextLayout>
#include <QToolButton>

#include <xcb/xcb.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

// The letters of the Pashto alphabet.
const QString kPashtoLetters = QStringLiteral(
    "\u0627\u0622\u0628\u067E\u062A\u067C\u062B\u062C\u0681\u0686\u0685\u062D\u062E\u062F\u0689\u0630"
    "\u0631\u0693\u0632\u0698\u0696\u0633\u0634\u069A\u0635\u0636\u0637\u0638\u0639\u063A\u0641\u0642"
    "\u06A9\u06AB\u0644\u0645\u0646\u06BC\u0648\u0647\u064A\u06D0\u06CC\u06CD\u0626\u0621");

// Read from the environment rather than asked of Qt, so that devicePixelRatio() is checked against
// a value of its own. Unset counts as 1.
double scaleFactor()
{
    const QByteArray given = qgetenv("QT_SCALE_FACTOR");
    return given.isEmpty() ? 1.0 : given.toDouble();
}

// The factor is part of the name, so runs at different scales don't overwrite each other's
// pictures: hidpi-1.5-popup.png beside hidpi-2-popup.png.
QString artefactPath(const QString& window)
{
    const QString dir = qEnvironmentVariable("DORVANIK_BUILD_DIR") + QStringLiteral("/test-artefacts");
    QDir().mkpath(dir);
    return dir + QStringLiteral("/hidpi-%1-%2.png").arg(scaleFactor()).arg(window);
}

// The size of a window on the X server, in the screen's own pixels.
QSize nativeSize(const QWidget* window)
{
    // Asks the X server over a separate connection, as Qt's own sizes are already divided by the
    // scale.
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(x, xcb_get_geometry(x, static_cast<xcb_window_t>(window->winId())), nullptr);
    // Without a reply the size is invalid, -1 by -1, which fails the comparison in
    // checkScaledOnScreen. The reply is the caller's to free.
    const QSize size = geometry ? QSize(geometry->width, geometry->height) : QSize();
    std::free(geometry);
    xcb_disconnect(x);
    return size;
}

// The text checkLayout measures and names controls by. Check boxes and tool buttons count as
// buttons; for other kinds, such as a line edit or a group box, it is empty and nothing is
// measured.
QString captionOf(const QWidget* control)
{
    if (const auto* label = qobject_cast<const QLabel*>(control)) {
        return label->text();
    }
    if (const auto* button = qobject_cast<const QAbstractButton*>(control)) {
        return button->text();
    }
    return {};
}

} // namespace

// Qt takes the scale factor when the application starts, so one run of the program tests one
// scale. The windows are locals of the test functions and are gone before cleanup() drops the
// world whose service they load from.
class TestHiDpi : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void mainWindow();
    void wordListWindow();
    void popupOutlineFollows();
    void pashtoFontHasEveryLetter();

private:
    // Every control inside its parent, none over a sibling, each caption fitting its control.
    static void checkLayout(const QList<QWidget*>& siblings);
    static void checkScaledOnScreen(QWidget* window, const QString& name);

    std::unique_ptr<TestWorld> m_world;
};

void TestHiDpi::init()
{
    m_world = std::make_unique<TestWorld>();
    // The same page answers every request, so the tests can wait for "book" whatever address was
    // loaded.
    m_world->service.setRoute([](const QByteArray&) {
        return FixtureServer::page("<html><body><h1>\u0643\u062A\u0627\u0628 book</h1></body></html>");
    });
}

void TestHiDpi::cleanup()
{
    m_world.reset();
}

// The controls must share one parent, because geometry() is relative to it and is compared between
// them. Visibility isn't asked about: a hidden control's place counts too. A failed check returns
// from this helper alone, so the caller carries on with the test already marked as failed.
void TestHiDpi::checkLayout(const QList<QWidget*>& siblings)
{
    for (QWidget* control : siblings) {
        const QString name = control->objectName().isEmpty() ? captionOf(control) : control->objectName();
        QVERIFY2(control->parentWidget()->rect().contains(control->geometry()), qPrintable(name));
        for (QWidget* other : siblings) {
            // Touching is allowed: a control covering columns 0 to 99 doesn't intersect one that
            // starts at column 100.
            QVERIFY2(
                other == control || !other->geometry().intersects(control->geometry()),
                qPrintable(name + QStringLiteral(" overlaps ") + captionOf(other) + other->objectName()));
        }
        // The width needed runs from the text's origin to its last inked column. right() is that
        // column's index, hence the 1 added: ink starting at 2 and 40 wide has right() 41 and
        // needs 42 pixels.
        const QString caption = captionOf(control);
        if (!caption.isEmpty()) {
            // What is drawn of it, its last letter's blank side aside.
            const int needed = control->fontMetrics().tightBoundingRect(caption).right() + 1;
            QVERIFY2(needed <= control->width(), qPrintable(QStringLiteral("\"%1\" needs %2 pixels, has %3")
                                                                .arg(caption)
                                                                .arg(needed)
                                                                .arg(control->width())));
        }
    }
}

// The window must be exposed already, since both its size on the server and its picture are taken
// here.
void TestHiDpi::checkScaledOnScreen(QWidget* window, const QString& name)
{
    const double scale = scaleFactor();
    QCOMPARE(window->devicePixelRatio(), scale);
    const QSize native = nativeSize(window);
    // The server holds whole pixels, so one pixel of rounding is allowed: a width of 301 at 1.5 is
    // 451.5, and either 451 or 452 passes.
    QVERIFY2(std::abs(native.width() - window->width() * scale) <= 1 &&
                 std::abs(native.height() - window->height() * scale) <= 1,
             qPrintable(QStringLiteral("%1x%2 on the screen").arg(native.width()).arg(native.height())));
    const QPixmap shot = window->screen()->grabWindow(window->winId());
    QVERIFY(shot.save(artefactPath(name)));
}

void TestHiDpi::mainWindow()
{
    MainWindow form(m_world->settings());
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    const MainWindow::Controls& c = form.controls();
    // Fills the field for the screenshot; the search is made from the other panel's field.
    c.pashtoWordEdit->setText(kPashtoLetters);
    c.toPashtoWordEdit->setText(QStringLiteral("book"));
    QTest::keyClick(c.toPashtoWordEdit, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(guitest::pageText(c.resultsView).contains(QStringLiteral("book")), 15000);
    // The page's text can be readable before its load has ended.
    QTRY_VERIFY(!c.searchProgress->isVisible());

    checkLayout({c.toPashtoPanel, c.fromPashtoPanel, c.resultsView, c.wordListIcon, c.wordListLink,
                 c.translateCopiedWordCheck, c.noticesBanner, c.statusBar});
    // Each panel's children are checked apart from the panels, as their geometry is relative to
    // the panel. Deeper descendants are left out for the same reason.
    for (QGroupBox* panel : {c.toPashtoPanel, c.fromPashtoPanel}) {
        QList<QWidget*> inside;
        for (QWidget* child : panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            inside.append(child);
        }
        checkLayout(inside);
    }
    checkScaledOnScreen(&form, QStringLiteral("main-window"));
}

void TestHiDpi::wordListWindow()
{
    WordListWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const WordListWindow::Controls& c = window.controls();
    QList<QWidget*> controls;
    // Takes whatever lies beside the table instead of a fixed list, so a control added there later
    // is checked as well.
    for (QWidget* child : c.wordTable->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        controls.append(child);
    }
    checkLayout(controls);
    checkScaledOnScreen(&window, QStringLiteral("word-list-window"));
}

void TestHiDpi::popupOutlineFollows()
{
    PopupWindow popup(m_world->settings());
    popup.showWord(QStringLiteral("book"),
                   m_world->service.base() + QStringLiteral("/dorvanik/searchDesktop.php"), QPoint(20, 20));
    QVERIFY(QTest::qWaitForWindowExposed(&popup));
    QTRY_VERIFY_WITH_TIMEOUT(guitest::pageText(popup.resultsView()).contains(QStringLiteral("book")), 15000);
    QList<QWidget*> controls = {popup.wordLabel(), popup.closeButton(), popup.resultsView()};
    checkLayout(controls);
    checkScaledOnScreen(&popup, QStringLiteral("popup"));

    // On the screen, outside the bubble's outline the desktop shows through; inside it the close
    // image is where it belongs at this scale.
    const QImage screen = popup.screen()->grabWindow(0).toImage();
    const double scale = scaleFactor();
    // The grabbed image is addressed in screen pixels, geometry() in unscaled ones: a corner at
    // (20, 20) is pixel (30, 30) at 1.5.
    const QPoint origin = popup.geometry().topLeft() * scale;
    const QColor background(149, 74, 0);
    const QColor corner = screen.pixelColor(origin + QPoint(1, 1));
    QVERIFY2(corner != background, "the popup's corner is not cut away");
    // The point is rounded to (285, 30) before it is scaled, which gives (428, 45) from the
    // popup's corner at 1.5 and (570, 60) at 2.
    const QColor close = screen.pixelColor(origin + QPointF(284.5, 29.5).toPoint() * scale);
    // The red limit lies just above the 149 of the background colour, so plain background can't
    // pass for the close image; the green limit rules out white.
    QVERIFY2(close.red() > 150 && close.green() < 120, qPrintable(close.name()));
    screen.copy(QRect(origin, popup.size() * scale)).save(artefactPath(QStringLiteral("popup-on-screen")));
}

void TestHiDpi::pashtoFontHasEveryLetter()
{
    MainWindow form(m_world->settings());
    WordListWindow wordList;
    PopupWindow popup(m_world->settings());
    const QString page = m_world->service.base() + QStringLiteral("/dorvanik/searchDesktop.php");
    popup.showWord(kPashtoLetters, page, QPoint(20, 20));
    // The word's taller lines stay above the page.
    QVERIFY(!popup.wordLabel()->geometry().intersects(popup.resultsView()->geometry()));
    // The fonts are copied here, after the popup was given Pashto and before it gets an English
    // word, because its label's font depends on the word shown.
    const QList<QPair<QString, QFont>> fonts = {
        {QStringLiteral("Pashto word field"), form.controls().pashtoWordEdit->font()},
        {QStringLiteral("word list"), wordList.controls().wordTable->font()},
        {QStringLiteral("popup's copied word"), popup.wordLabel()->font()},
    };
    for (const auto& [where, font] : fonts) {
        // Shapes the text without drawing it. Glyph runs exist only for lines laid out, and with
        // no width set the single line takes the whole text.
        QTextLayout layout(kPashtoLetters, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const QList<QGlyphRun> runs = layout.glyphRuns();
        QVERIFY(!runs.isEmpty());
        // One font draws the whole text, and it has a glyph of its own for every letter.
        const QRawFont drawnWith = runs.first().rawFont();
        // Where a font lacks a letter, Qt takes it from another font and starts a new run, so a
        // second family name here reveals the substitution.
        for (const QGlyphRun& run : runs) {
            QVERIFY2(run.rawFont().familyName() == drawnWith.familyName(),
                     qPrintable(where + QStringLiteral(": ") + drawnWith.familyName() +
                                QStringLiteral(" and ") + run.rawFont().familyName()));
        }
        // One family alone isn't proof, since a font can also draw a placeholder box for a letter
        // it lacks. The code is padded to four hexadecimal digits in the message, as in U+067c.
        for (const QChar letter : kPashtoLetters) {
            QVERIFY2(drawnWith.supportsCharacter(letter),
                     qPrintable(QStringLiteral("%1: %2 lacks U+%3")
                                    .arg(where, drawnWith.familyName())
                                    .arg(letter.unicode(), 4, 16, QLatin1Char('0'))));
        }
        qInfo("%s: %s", qPrintable(where), qPrintable(drawnWith.familyName()));
    }
    // A copied English word keeps the popup's Tahoma.
    popup.showWord(QStringLiteral("house,"), page, QPoint(20, 20));
    QTextLayout english(QStringLiteral("house,"), popup.wordLabel()->font());
    english.beginLayout();
    english.createLine();
    english.endLayout();
    // QFontInfo gives the family the system really supplies for the requested font, so the
    // comparison also holds where another font stands in for Tahoma.
    for (const QGlyphRun& run : english.glyphRuns()) {
        QCOMPARE(run.rawFont().familyName(), QFontInfo(dorvanik::platform::tahoma(19, true)).family());
    }
}

DORVANIK_GUI_TEST_MAIN(TestHiDpi)
#include "tst_hidpi.moc"
