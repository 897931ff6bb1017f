// The main window against a local server that records requests: layout, searches from both
// panels, the progress bar, the welcome page, the help command and the results view guard.
#include "FixtureServer.h"
#include "GuiTest.h"

#include "lookup/BuiltInPages.h"
#include "main_window/Unit3.h"
#include "platform/EmbeddedWB.h"
#include "word_list/WordListFile.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QFile>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QWebEngineView>

#include <memory>

using dorvanik::platform::TEmbeddedWB;

class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened.append(url); }
};

class TestMainWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void layout_data();
    void layout();
    void welcomePageAndFocus();
    void enterSearchesOncePerPress_data();
    void enterSearchesOncePerPress();
    void searchButtonAndEmptyWord();
    void unreachableServiceShowsOfflinePage();
    void welcomePageNotShownAgain();
    void helpOpensHelpPage();
    void returnFromOwnBoxIsNoActivation();
    void addToListLinkStoresAndConfirms();
    void audioLinkIsRefused();
    void guardErrorIsReported();

private:
    void showForm(const QString& base);
    QString pageText(TEmbeddedWB* view);
    bool waitForLoad(TEmbeddedWB* view);
    void clickElement(TEmbeddedWB* view, const QString& id);
    void searchForBook();

    std::unique_ptr<FixtureServer> m_server;
    std::unique_ptr<TForm3> m_form;
    guitest::MessageLog m_messages;
    int m_completed = 0;
};

static QByteArray resultPage(const QString& base)
{
    return "<html><body><h1 id=\"result\">book: \xDA\xA9\xD8\xAA\xD8\xA7\xD8\xA8</h1>"
           "<p><a id=\"add\" href=\"" +
           base.toUtf8() +
           "/dorvanik/addToList-book-EnglishToPashto\">Add to my list</a></p>"
           "<p><a id=\"addBlank\" target=\"_blank\" href=\"" +
           base.toUtf8() +
           "/dorvanik/addToList-well-known-EnglishToPashto\">In a new window</a></p>"
           "<p><a id=\"audio\" href=\"/dorvanik/audio/1.mp3\">Listen</a></p>"
           "<p><a id=\"bad\" href=\"" +
           base.toUtf8() + "/dorvanik/addToList-book\">Broken</a></p></body></html>";
}

void TestMainWindow::init()
{
    m_server = std::make_unique<FixtureServer>();
    const QString base = m_server->base();
    m_server->setRoute([base](const QByteArray& target) {
        if (target.startsWith("/dorvanik/searchDesktop.php")) {
            return FixtureServer::page(resultPage(base));
        }
        if (target.startsWith("/dorvanik/getLanguages.php")) {
            return FixtureServer::page("<html><body>English<pre id=\"XToPashto\">English</pre>"
                                       "<pre id=\"PashtoToX\">English</pre></body></html>");
        }
        if (target.startsWith("/alerts/")) {
            return FixtureServer::page("<html><body>Notices</body></html>");
        }
        return FixtureServer::Reply{404, "<html><body>Not here</body></html>"};
    });
    m_messages = {};
    m_messages.install();
    m_completed = 0;
    QFile::remove(dorvanik::wordListPath());
}

void TestMainWindow::cleanup()
{
    m_form.reset();
    m_server.reset();
    dorvanik::platform::setMessageHook({});
}

void TestMainWindow::showForm(const QString& base)
{
    m_form = std::make_unique<TForm3>(guitest::settingsFor(base));
    auto previous = m_form->wb->OnDocumentComplete;
    m_form->wb->OnDocumentComplete = [this, previous] {
        ++m_completed;
        previous();
    };
    m_form->show();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
}

bool TestMainWindow::waitForLoad(TEmbeddedWB* view)
{
    Q_UNUSED(view)
    const int before = m_completed;
    return QTest::qWaitFor([&] { return m_completed > before; }, 15000);
}

QString TestMainWindow::pageText(TEmbeddedWB* view)
{
    // The engine answers later; the answer may outlive this wait.
    auto answer = std::make_shared<std::optional<QString>>();
    view->DocumentSourceText([answer](const QString& t) { *answer = t; });
    if (!QTest::qWaitFor([&] { return answer->has_value(); }, 5000)) {
        qWarning("The page text did not arrive");
        return {};
    }
    return **answer;
}

// Enter in the first panel with "book", until the fixture's result page is up.
void TestMainWindow::searchForBook()
{
    m_form->Edit1->setText(QStringLiteral("book"));
    QTest::keyClick(m_form->Edit1, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(pageText(m_form->wb).contains(QStringLiteral("Broken")), 15000);
}

void TestMainWindow::clickElement(TEmbeddedWB* view, const QString& id)
{
    // A real mouse click on the element, where the page draws it.
    QVariant centre;
    bool done = false;
    view->engineView()->page()->runJavaScript(
        QStringLiteral("(function(){var r=document.getElementById('%1').getBoundingClientRect();"
                       "return [r.left+r.width/2, r.top+r.height/2];})()")
            .arg(id),
        [&](const QVariant& v) {
            centre = v;
            done = true;
        });
    QVERIFY(QTest::qWaitFor([&] { return done; }, 5000));
    const QVariantList xy = centre.toList();
    QCOMPARE(xy.size(), 2);
    const QPoint point(qRound(xy[0].toDouble()), qRound(xy[1].toDouble()));
    QWidget* target = view->engineView()->focusProxy();
    QVERIFY(target);
    QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, point);
}

void TestMainWindow::layout_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<QRect>("expected");

    QTest::newRow("GroupBox1") << QStringLiteral("GroupBox1") << QRect(8, 14, 393, 197);
    QTest::newRow("GroupBox2") << QStringLiteral("GroupBox2") << QRect(8, 224, 393, 181);
    QTest::newRow("wb") << QStringLiteral("wb") << QRect(407, 14, 410, 445);
    QTest::newRow("Image4") << QStringLiteral("Image4") << QRect(4, 411, 33, 32);
    QTest::newRow("CheckBox1") << QStringLiteral("CheckBox1") << QRect(8, 465, 533, 19);
    QTest::newRow("wb3") << QStringLiteral("wb3") << QRect(0, 495, 824, 98);
    QTest::newRow("StatusBar1") << QStringLiteral("StatusBar1") << QRect(0, 593, 824, 30);
    QTest::newRow("Edit1") << QStringLiteral("Edit1") << QRect(135, 110, 238, 31);
    QTest::newRow("Edit2") << QStringLiteral("Edit2") << QRect(200, 48, 173, 31);
    QTest::newRow("btnSearchAnotherLang") << QStringLiteral("btnSearchAnotherLang") << QRect(13, 156, 75, 25);
    QTest::newRow("btnFromPashto") << QStringLiteral("btnFromPashto") << QRect(9, 138, 75, 25);
    QTest::newRow("Button1") << QStringLiteral("Button1") << QRect(305, 57, 39, 31);
    QTest::newRow("Button2") << QStringLiteral("Button2") << QRect(301, 96, 39, 33);
}

void TestMainWindow::layout()
{
    QFETCH(QString, control);
    QFETCH(QRect, expected);
    showForm(m_server->base());

    const QHash<QString, QWidget*> controls = {
        {QStringLiteral("GroupBox1"), m_form->GroupBox1},
        {QStringLiteral("GroupBox2"), m_form->GroupBox2},
        {QStringLiteral("wb"), m_form->wb},
        {QStringLiteral("Image4"), m_form->Image4},
        {QStringLiteral("CheckBox1"), m_form->CheckBox1},
        {QStringLiteral("wb3"), m_form->wb3},
        {QStringLiteral("StatusBar1"), m_form->StatusBar1},
        {QStringLiteral("Edit1"), m_form->Edit1},
        {QStringLiteral("Edit2"), m_form->Edit2},
        {QStringLiteral("btnSearchAnotherLang"), m_form->btnSearchAnotherLang},
        {QStringLiteral("btnFromPashto"), m_form->btnFromPashto},
        {QStringLiteral("Button1"), m_form->Button1},
        {QStringLiteral("Button2"), m_form->Button2},
    };
    QCOMPARE(controls.value(control)->geometry(), expected);
    QCOMPARE(m_form->ClientArea->size(), QSize(824, 623));
    QCOMPARE(m_form->windowTitle(), QStringLiteral("Dorvanik Dictionaries 2016 "));
    QCOMPARE(m_form->Edit2->layoutDirection(), Qt::RightToLeft);
    // The progress bar sits in the second status panel, 15 pixels short of its right end.
    const QRect panel = m_form->StatusBar1->panelRect(1);
    QCOMPARE(m_form->ProgressBar1->geometry(),
             QRect(panel.left(), panel.top(), panel.width() - 15, panel.height()));
    QVERIFY(!m_form->ProgressBar1->isVisible());
}

void TestMainWindow::welcomePageAndFocus()
{
    showForm(m_server->base());
    QTRY_COMPARE(QApplication::focusWidget(), m_form->Edit1);
    QTRY_VERIFY(pageText(m_form->wb).contains(QStringLiteral("For feature request or bug reports")));
    QCOMPARE(m_form->memoHTML->toPlainText().count(QLatin1Char('\n')) + 1, 24);
    // Activation also asks for the language list and the notices.
    QTRY_COMPARE(m_server->targetsStartingWith("/dorvanik/getLanguages.php").size(), 1);
    QTRY_COMPARE(m_server->targetsStartingWith("/alerts/index.php?version=1&software=PC").size(), 1);
    // The banner's loading never shows the progress bar.
    QVERIFY(!m_form->ProgressBar1->isVisible());
}

void TestMainWindow::enterSearchesOncePerPress_data()
{
    QTest::addColumn<bool>("pashtoPanel");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QByteArray>("expectedTarget");

    QTest::newRow("English word, first panel")
        << false << QStringLiteral("book")
        << QByteArray("/dorvanik/searchDesktop.php?word=book&lang=EnglishToPashto&code=4286");
    QTest::newRow("Pashto word, second panel, UTF-8 bytes")
        << true << QStringLiteral("\u067E\u069A\u062A\u0648")
        << QByteArray(
               "/dorvanik/searchDesktop.php?word=%D9%BE%DA%9A%D8%AA%D9%88&lang=PashtoToEnglish&code=4286");
    QTest::newRow("hash and ampersand stay inside the word")
        << false << QStringLiteral("C# a&b")
        << QByteArray("/dorvanik/searchDesktop.php?word=C%23%20a%26b&lang=EnglishToPashto&code=4286");
}

void TestMainWindow::enterSearchesOncePerPress()
{
    QFETCH(bool, pashtoPanel);
    QFETCH(QString, word);
    QFETCH(QByteArray, expectedTarget);
    showForm(m_server->base());
    QTRY_VERIFY(m_form->wb->DocumentLoaded());

    QLineEdit* edit = pashtoPanel ? m_form->Edit2 : m_form->Edit1;
    edit->setFocus();
    // Typed one character at a time, as a keyboard layout delivers them.
    for (const QChar c : word) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &release);
    }
    QCOMPARE(edit->text(), word);

    // Enter held down: the press and its auto-repeats start nothing; the release searches once.
    QTest::keyPress(edit, Qt::Key_Return, Qt::ShiftModifier);
    for (int i = 0; i < 3; ++i) {
        QKeyEvent repeatRelease(QEvent::KeyRelease, Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"),
                                true);
        QApplication::sendEvent(edit, &repeatRelease);
        QKeyEvent repeatPress(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, QStringLiteral("\r"),
                              true);
        QApplication::sendEvent(edit, &repeatPress);
    }
    QVERIFY(!m_form->ProgressBar1->isVisible());
    QTest::keyRelease(edit, Qt::Key_Return, Qt::ShiftModifier);
    QVERIFY(m_form->ProgressBar1->isVisible());
    QCOMPARE(m_form->ProgressBar1->maximum(), 100);
    QCOMPARE(m_form->ProgressBar1->value(), 50);

    QTRY_VERIFY_WITH_TIMEOUT(!m_form->ProgressBar1->isVisible(), 15000);
    QCOMPARE(m_server->targetsStartingWith("/dorvanik/searchDesktop.php"), QList<QByteArray>{expectedTarget});
    QVERIFY(pageText(m_form->wb).contains(QStringLiteral("Add to my list")));
    // The panel keeps what the user typed.
    QCOMPARE(edit->text(), word);
}

void TestMainWindow::searchButtonAndEmptyWord()
{
    showForm(m_server->base());
    QTest::mouseClick(m_form->btnSearchAnotherLang, Qt::LeftButton);
    QVERIFY(m_form->ProgressBar1->isVisible());
    QTRY_COMPARE(m_server->targetsStartingWith("/dorvanik/searchDesktop.php"),
                 QList<QByteArray>{"/dorvanik/searchDesktop.php?word=&lang=EnglishToPashto&code=4286"});
}

void TestMainWindow::unreachableServiceShowsOfflinePage()
{
    showForm(guitest::unreachableBase());
    QTRY_VERIFY(m_form->wb->DocumentLoaded());
    m_form->Edit1->setText(QStringLiteral("book"));
    QTest::keyClick(m_form->Edit1, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(!m_form->ProgressBar1->isVisible(), 15000);
    QTRY_VERIFY(pageText(m_form->wb).contains(QStringLiteral("You are not connected to the Internet.")));
    const QString text = pageText(m_form->wb);
    QVERIFY2(!text.contains(QStringLiteral("ERR_")), qPrintable(text));
    QVERIFY(m_messages.shown.isEmpty());
}

void TestMainWindow::welcomePageNotShownAgain()
{
    showForm(m_server->base());
    QTRY_VERIFY(pageText(m_form->wb).contains(QStringLiteral("Software Developer:")));
    searchForBook();

    // Away to another window and back: the focus returns to Edit1, the lists are asked for again,
    // and the result page stays.
    m_form->Edit2->setFocus();
    QWidget other;
    other.resize(200, 100);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    m_form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTRY_COMPARE(QApplication::focusWidget(), m_form->Edit1);
    QTRY_COMPARE(m_server->targetsStartingWith("/dorvanik/getLanguages.php").size(), 2);
    QTest::qWait(300);
    QVERIFY(pageText(m_form->wb).contains(QStringLiteral("Add to my list")));
}

void TestMainWindow::helpOpensHelpPage()
{
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &recorder, "open");
    showForm(m_server->base());
    m_form->N7->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    QCOMPARE(recorder.opened.size(), 1);
    QCOMPARE(recorder.opened.first().toString(QUrl::FullyEncoded),
             m_server->base() + QStringLiteral("/j/help.php?product=PCSoftware&version=2016"));
}

void TestMainWindow::returnFromOwnBoxIsNoActivation()
{
    showForm(m_server->base());
    QTRY_COMPARE(m_server->targetsStartingWith("/dorvanik/getLanguages.php").size(), 1);
    // A real box this time, closed by the user a moment later.
    dorvanik::platform::setMessageHook({});
    QTimer::singleShot(300, [] {
        if (QWidget* box = QApplication::activeModalWidget()) {
            QTest::keyClick(box, Qt::Key_Return);
        }
    });
    dorvanik::platform::ShowMessage(QStringLiteral("Word successfully added to your word list."));
    QVERIFY(QTest::qWaitForWindowActive(m_form.get()));
    QTest::qWait(500);
    QCOMPARE(m_server->targetsStartingWith("/dorvanik/getLanguages.php").size(), 1);
}

void TestMainWindow::addToListLinkStoresAndConfirms()
{
    showForm(m_server->base());
    searchForBook();
    const QUrl resultUrl = m_form->wb->url();

    clickElement(m_form->wb, QStringLiteral("add"));
    QTRY_COMPARE(m_messages.texts(),
                 QStringList{QStringLiteral("Word successfully added to your word list.")});
    QCOMPARE(m_messages.shown.first().kind, dorvanik::platform::MessageKind::Information);
    QCOMPARE(m_messages.shown.first().caption, QStringLiteral("Dorvanik Dictionaries 2016"));
    // A link that asks for a new window is judged the same; the hyphenated word keeps its dictionary.
    clickElement(m_form->wb, QStringLiteral("addBlank"));
    QTRY_COMPARE(m_messages.shown.size(), 2);
    QFile file(dorvanik::wordListPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("\xEF\xBB\xBF"
                                        "book-EnglishToPashto\n\r\n\r"
                                        "\xEF\xBB\xBF"
                                        "well-known-EnglishToPashto\n\r\n\r"));
    // The page stays; the link was never fetched.
    QTest::qWait(300);
    QCOMPARE(m_form->wb->url(), resultUrl);
    QVERIFY(m_server->targetsStartingWith("/dorvanik/addToList").isEmpty());
}

void TestMainWindow::audioLinkIsRefused()
{
    showForm(m_server->base());
    searchForBook();
    const QUrl resultUrl = m_form->wb->url();
    clickElement(m_form->wb, QStringLiteral("audio"));
    QTest::qWait(500);
    QCOMPARE(m_form->wb->url(), resultUrl);
    QVERIFY(m_server->targetsStartingWith("/dorvanik/audio").isEmpty());
    QVERIFY(m_messages.shown.isEmpty());
    QVERIFY(!QFile::exists(dorvanik::wordListPath()));
}

void TestMainWindow::guardErrorIsReported()
{
    showForm(m_server->base());
    searchForBook();
    clickElement(m_form->wb, QStringLiteral("bad"));
    QTRY_COMPARE(m_messages.shown.size(), 1);
    QCOMPARE(m_messages.shown.first().kind, dorvanik::platform::MessageKind::Error);
    QCOMPARE(m_messages.shown.first().text, QStringLiteral("List index out of bounds (1)"));
    QVERIFY(!QFile::exists(dorvanik::wordListPath()));
}

DORVANIK_GUI_TEST_MAIN(TestMainWindow)
#include "tst_main_window.moc"
