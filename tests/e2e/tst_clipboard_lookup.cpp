// The client beside the real dictionary service, as a user meets it: with the clipboard option
// ticked, a word copied in another program (xclip) shows its translation in the popup in the
// bottom right corner of the screen, and the program the user works in keeps the keyboard. A word
// in Arabic script is looked up from Pashto to English.
#include "E2eSupport.h"

#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>

class TestClipboardLookup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copiedWordShowsTranslation_data();
    void copiedWordShowsTranslation();
};

static QRect geometryOf(const QString& window)
{
    const QString info = e2e::tool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window});
    const auto number = [&](const char* label) {
        return QRegularExpression(QLatin1String(label) + QStringLiteral(":\\s+(-?\\d+)"))
            .match(info)
            .captured(1)
            .toInt();
    };
    return QRect(number("Absolute upper-left X"), number("Absolute upper-left Y"), number("Width"),
                 number("Height"));
}

void TestClipboardLookup::copiedWordShowsTranslation_data()
{
    QTest::addColumn<QString>("word");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("screenshot");
    QTest::newRow("English word") << QStringLiteral("house")
                                  << QByteArray(
                                         "GET /dorvanik/searchDesktop.php?word=house&lang=EnglishToPashto&")
                                  << QByteArray("data-result=\"hit\" data-lang=\"EnglishToPashto\"")
                                  << QStringLiteral("clipboard-popup.png");
    QTest::newRow("Pashto word") << QStringLiteral("\u069A\u0681\u0647") // ښځه
                                 << QByteArray("GET /dorvanik/searchDesktop.php?word=%DA%9A%DA%81%D9%87"
                                               "&lang=PashtoToEnglish&")
                                 << QByteArray("data-result=\"hit\" data-lang=\"PashtoToEnglish\"")
                                 << QStringLiteral("clipboard-popup-pashto.png");
}

void TestClipboardLookup::copiedWordShowsTranslation()
{
    QFETCH(QString, word);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, page);
    QFETCH(QString, screenshot);

    e2e::Session session;
    const quint16 port = e2e::freePort();
    QProcess service;
    QVERIFY2(e2e::startService(service, port), qPrintable(e2e::serviceBinary()));
    e2e::RecordingRelay relay(port);

    QProcess client;
    const QString mainWindow = e2e::startClient(client, session.environment(relay.base(), relay.base()));
    QVERIFY(!mainWindow.isEmpty());

    // Tick the option: a click on the check box, at the foot of the client area above the banner.
    const QRect main = geometryOf(mainWindow);
    e2e::tool(QStringLiteral("xdotool"),
              {QStringLiteral("mousemove"), QStringLiteral("--window"), mainWindow, QStringLiteral("20"),
               QString::number(main.height() - 623 + 465 + 9), QStringLiteral("click"), QStringLiteral("1")});

    // The user works in another program and copies a word there.
    QProcess working;
    working.start(QStringLiteral("xmessage"), {QStringLiteral("-title"), QStringLiteral("Working program"),
                                               QStringLiteral("The program the user works in")});
    QVERIFY(working.waitForStarted());
    e2e::tool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--sync"),
                                          QStringLiteral("--name"), QStringLiteral("^Working program$"),
                                          QStringLiteral("windowactivate"), QStringLiteral("--sync")});
    const QString workingWindow = e2e::tool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")});
    QProcess copy;
    copy.start(QStringLiteral("xclip"),
               {QStringLiteral("-quiet"), QStringLiteral("-selection"), QStringLiteral("clipboard"),
                QStringLiteral("-t"), QStringLiteral("UTF8_STRING")});
    QVERIFY(copy.waitForStarted());
    copy.write(word.toUtf8() + "\n");
    copy.closeWriteChannel();

    QStringList windows;
    QTRY_VERIFY_WITH_TIMEOUT(
        !(windows = e2e::windowsNamed(QStringLiteral("^Dorvanik Dictionaries 2016$"), client.processId()))
             .isEmpty(),
        20000);
    const QString popup = windows.first();
    const QSize screen = QGuiApplication::primaryScreen()->size();
    QCOMPARE(geometryOf(popup), QRect(screen.width() - 322, screen.height() - 409 - 20, 322, 409));
    QCOMPARE(e2e::tool(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow")}), workingWindow);

    // The word in green on the bubble, and the service's page, not the offline page, below it.
    const QString shot = e2e::artefactDir() + QLatin1Char('/') + screenshot;
    const auto greenInLabel = [&] {
        e2e::tool(QStringLiteral("import"), {QStringLiteral("-window"), popup, shot}, 20000);
        const QImage image(shot);
        for (int y = 26; y < 50; ++y) {
            for (int x = 22; x < 120; ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.green() > 100 && c.red() < 60 && c.blue() < 60) {
                    return true;
                }
            }
        }
        return false;
    };
    QTRY_VERIFY_WITH_TIMEOUT(greenInLabel(), 20000);
    const auto translationShown = [&] {
        e2e::tool(QStringLiteral("import"), {QStringLiteral("-window"), popup, shot}, 20000);
        const QImage image(shot);
        const QColor background = image.pixelColor(300, 340);
        const bool tan = qAbs(background.red() - 210) < 8 && qAbs(background.green() - 180) < 8 &&
                         qAbs(background.blue() - 140) < 8;
        int dark = 0;
        for (int y = 59; y < 344; ++y) {
            for (int x = 14; x < 307; ++x) {
                dark += image.pixelColor(x, y).lightness() < 80 ? 1 : 0;
            }
        }
        return !tan && dark > 50;
    };
    QTRY_VERIFY_WITH_TIMEOUT(translationShown(), 20000);
    // The word was looked up in its own direction, and the service had an entry for it.
    QVERIFY2(relay.requests.contains(request), relay.requests.constData());
    QVERIFY(relay.responses.contains(page));

    copy.kill();
    copy.waitForFinished();
    working.kill();
    working.waitForFinished();
    client.kill();
    client.waitForFinished();
    service.terminate();
    QVERIFY(service.waitForFinished(10000));
}

QTEST_MAIN(TestClipboardLookup)
#include "tst_clipboard_lookup.moc"
