// The clipboard of a Wayland session, watched through the compositor's data-control protocol, on a
// real compositor (a headless sway or KDE's kwin_wayland of the test's own): what another Wayland
// program copies while
// it has the focus is read with its text, in the preferred text form; a picture offers no text; a
// long text arrives cut; the primary selection is left alone; an owner that never answers is given
// up; a flood of changes does not hold up the event loop; and the clipboard can be emptied. The
// hint with which password managers mark a copied password arrives beside the text.
#include "LoopStallMeter.h"
#include "WaylandSession.h"

#include "platform/wayland/DataControlClipboard.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

using dorvanik::platform::wayland::DataControlClipboard;

namespace {

constexpr qsizetype kReadLimit = 64 * 1024;

QString hex(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

class TestWaylandClipboard : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void copiedWhileWaylandProgramFocused();
    void textForm_data();
    void textForm();
    void passwordManagerHint_data();
    void passwordManagerHint();
    void noText_data();
    void noText();
    void longTextArrivesCut();
    void primarySelectionIsLeftAlone();
    void silentOwnerIsGivenUp();
    void floodDoesNotHoldUpTheLoop();
    void emptying();

private:
    // Copies through another program on the desktop and waits until its copy is the clipboard's.
    QProcess* copy(const QStringList& arguments);
    QProcess* wlCopy(const QByteArray& bytes, const QStringList& arguments = {});
    QString lastText() const;

    std::unique_ptr<WaylandSession> m_session;
    std::unique_ptr<DataControlClipboard> m_clipboard;
    std::unique_ptr<QSignalSpy> m_texts;
    std::unique_ptr<QSignalSpy> m_reads;
};

void TestWaylandClipboard::initTestCase()
{
    m_session = std::make_unique<WaylandSession>();
    if (!m_session->isRunning()) {
        QSKIP(qPrintable(QStringLiteral("No Wayland desktop to test on: ") + m_session->whyNot()));
    }
}

void TestWaylandClipboard::init()
{
    QString whyNot;
    m_clipboard = DataControlClipboard::connect(kReadLimit, &whyNot);
    QVERIFY2(m_clipboard, qPrintable(whyNot));
    // sway 1.7 and KDE's compositor 5.27 offer the wlroots protocol only; the standard one is taken
    // where offered.
    QCOMPARE(m_clipboard->protocolName(), QStringLiteral("zwlr_data_control_manager_v1"));
    m_texts = std::make_unique<QSignalSpy>(m_clipboard.get(), &DataControlClipboard::textCopied);
    m_reads = std::make_unique<QSignalSpy>(m_clipboard.get(), &DataControlClipboard::changeRead);
    m_clipboard->start();
}

void TestWaylandClipboard::cleanup()
{
    m_texts.reset();
    m_reads.reset();
    m_clipboard.reset();
}

QProcess* TestWaylandClipboard::copy(const QStringList& arguments)
{
    QProcess* copier = m_session->start(WaylandSession::copierPath(), arguments);
    if (!copier->waitForStarted() || !copier->waitForReadyRead(10000)) {
        qWarning("wayland_copier did not copy: %s", copier->readAllStandardError().constData());
    }
    return copier;
}

QProcess* TestWaylandClipboard::wlCopy(const QByteArray& bytes, const QStringList& arguments)
{
    QProcess* copier =
        m_session->start(QStringLiteral("wl-copy"), QStringList{QStringLiteral("--foreground")} + arguments);
    copier->waitForStarted();
    copier->write(bytes);
    copier->closeWriteChannel();
    return copier;
}

QString TestWaylandClipboard::lastText() const
{
    return m_texts->isEmpty() ? QString() : m_texts->last().value(0).toString();
}

void TestWaylandClipboard::copiedWhileWaylandProgramFocused()
{
    // A Wayland terminal has the keyboard: the compositor tells no other program of its copies.
    m_session->start(QStringLiteral("foot"));
    if (m_session->tellsFocus()) {
        QTRY_COMPARE_WITH_TIMEOUT(m_session->focusedWindow().value(QStringLiteral("app_id")).toString(),
                                  QStringLiteral("foot"), 20000);
    }

    wlCopy("hello");
    QTRY_COMPARE_WITH_TIMEOUT(m_texts->size(), 1, 10000);
    QCOMPARE(m_texts->first().value(0).toString(), QStringLiteral("hello"));
    QCOMPARE(m_texts->first().value(1).toBool(), true);
    QCOMPARE(m_reads->last().value(0).toBool(), true);

    // The same word again is another change, read again.
    wlCopy("hello");
    QTRY_COMPARE_WITH_TIMEOUT(m_texts->size(), 2, 10000);
    QCOMPARE(lastText(), QStringLiteral("hello"));
    if (m_session->tellsFocus()) {
        QCOMPARE(m_session->focusedWindow().value(QStringLiteral("app_id")).toString(),
                 QStringLiteral("foot"));
    }
}

void TestWaylandClipboard::textForm_data()
{
    QTest::addColumn<QStringList>("forms"); // type, bytes in hex, type, bytes in hex, ...
    QTest::addColumn<QString>("text");

    const QString utf8String = QStringLiteral("UTF8_STRING");
    const QString plainUtf8 = QStringLiteral("text/plain;charset=utf-8");
    const QString string = QStringLiteral("STRING");
    const QString plain = QStringLiteral("text/plain");
    const QString pashto = QStringLiteral("\u067E\u069A\u062A\u0648");
    QTest::newRow("UTF-8 first") << QStringList{string, hex("latin"), plainUtf8, hex(pashto.toUtf8())}
                                 << pashto;
    QTest::newRow("UTF8_STRING before text/plain;charset=utf-8")
        << QStringList{plainUtf8, hex("second"), utf8String, hex("first")} << QStringLiteral("first");
    QTest::newRow("Latin-1 when no UTF-8 is offered")
        << QStringList{string, hex("caf\xe9")} << QStringLiteral("caf\u00e9");
    QTest::newRow("STRING before text/plain")
        << QStringList{plain, hex("plain"), string, hex("string")} << QStringLiteral("string");
    QTest::newRow("text/plain alone, as UTF-8") << QStringList{plain, hex(pashto.toUtf8())} << pashto;
    QTest::newRow("text beside a picture")
        << QStringList{QStringLiteral("image/png"), hex("\x89PNG"), plainUtf8, hex("word")}
        << QStringLiteral("word");
    QTest::newRow("blanks and a line break kept for the rule")
        << QStringList{plainUtf8, hex("  hello\n")} << QStringLiteral("  hello\n");
    QTest::newRow("empty text") << QStringList{plainUtf8, QString()} << QString();
}

void TestWaylandClipboard::textForm()
{
    QFETCH(QStringList, forms);
    QFETCH(QString, text);

    copy(QStringList{QStringLiteral("offer")} + forms);
    QTRY_COMPARE_WITH_TIMEOUT(m_reads->size(), 1, 10000);
    QCOMPARE(m_texts->size(), 1);
    QCOMPARE(lastText(), text);
    QCOMPARE(m_texts->last().value(1).toBool(), true);
}

void TestWaylandClipboard::passwordManagerHint_data()
{
    QTest::addColumn<QStringList>("forms"); // type, bytes in hex, type, bytes in hex, ...
    QTest::addColumn<QByteArray>("hint");

    const QString plainUtf8 = QStringLiteral("text/plain;charset=utf-8");
    const QString hint = QStringLiteral("x-kde-passwordManagerHint");
    QTest::newRow("marked secret") << QStringList{plainUtf8, hex("hunter2"), hint, hex("secret")}
                                   << QByteArray("secret");
    QTest::newRow("hint named first")
        << QStringList{hint, hex("secret"), plainUtf8, hex("hunter2")} << QByteArray("secret");
    QTest::newRow("no hint") << QStringList{plainUtf8, hex("hunter2")} << QByteArray();
    QTest::newRow("a long hint is read only in part")
        << QStringList{plainUtf8, hex("hunter2"), hint, hex(QByteArray(50000, 's'))} << QByteArray(64, 's');
}

void TestWaylandClipboard::passwordManagerHint()
{
    QFETCH(QStringList, forms);
    QFETCH(QByteArray, hint);

    copy(QStringList{QStringLiteral("offer")} + forms);
    QTRY_COMPARE_WITH_TIMEOUT(m_reads->size(), 1, 10000);
    QCOMPARE(m_texts->size(), 1);
    QCOMPARE(lastText(), QStringLiteral("hunter2"));
    QCOMPARE(m_texts->last().value(1).toBool(), true);
    QCOMPARE(m_texts->last().value(2).toByteArray(), hint);
}

void TestWaylandClipboard::noText_data()
{
    QTest::addColumn<QString>("type");
    QTest::newRow("a picture") << QStringLiteral("image/png");
    QTest::newRow("binary data") << QStringLiteral("application/octet-stream");
}

void TestWaylandClipboard::noText()
{
    QFETCH(QString, type);

    wlCopy(QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), {QStringLiteral("--type"), type});
    QTRY_COMPARE_WITH_TIMEOUT(m_reads->size(), 1, 10000);
    QCOMPARE(m_reads->last().value(0).toBool(), false);
    QVERIFY(m_texts->isEmpty());

    // The next text is read as usual.
    wlCopy("after");
    QTRY_COMPARE_WITH_TIMEOUT(lastText(), QStringLiteral("after"), 10000);
}

void TestWaylandClipboard::longTextArrivesCut()
{
    QByteArray text(100 * 1024, 'a');
    text.replace(kReadLimit - 1, 3, "xyz");
    wlCopy(text, {QStringLiteral("--type"), QStringLiteral("text/plain;charset=utf-8")});
    QTRY_COMPARE_WITH_TIMEOUT(m_texts->size(), 1, 10000);
    const QString read = lastText();
    QCOMPARE(read.size(), kReadLimit);
    QVERIFY(read.endsWith(QLatin1String("aax")));
    QCOMPARE(m_texts->last().value(1).toBool(), false);

    // Exactly the limit is whole.
    wlCopy(QByteArray(kReadLimit, 'b'),
           {QStringLiteral("--type"), QStringLiteral("text/plain;charset=utf-8")});
    QTRY_COMPARE_WITH_TIMEOUT(m_texts->size(), 2, 10000);
    QCOMPARE(lastText().size(), kReadLimit);
    QCOMPARE(m_texts->last().value(1).toBool(), true);
}

void TestWaylandClipboard::primarySelectionIsLeftAlone()
{
    if (m_session->compositor() == QLatin1String("kwin")) {
        QSKIP("KDE's compositor 5.27 takes no primary selection through data-control: nothing can set one "
              "here");
    }
    wlCopy("selected", {QStringLiteral("--primary")});
    // The primary selection has been set once wl-paste reads it back.
    QTRY_COMPARE_WITH_TIMEOUT(m_session->run(QStringLiteral("wl-paste"),
                                             {QStringLiteral("--primary"), QStringLiteral("--no-newline")}),
                              QByteArray("selected"), 10000);
    wlCopy("copied");
    QTRY_COMPARE_WITH_TIMEOUT(m_reads->size(), 1, 10000);
    QCOMPARE(m_texts->size(), 1);
    QCOMPARE(lastText(), QStringLiteral("copied"));
}

void TestWaylandClipboard::silentOwnerIsGivenUp()
{
    copy({QStringLiteral("silent"), QStringLiteral("text/plain;charset=utf-8")});
    QTRY_COMPARE_WITH_TIMEOUT(m_reads->size(), 1, 10000);
    QCOMPARE(m_reads->last().value(0).toBool(), false);
    QVERIFY(m_texts->isEmpty());

    wlCopy("hello");
    QTRY_COMPARE_WITH_TIMEOUT(lastText(), QStringLiteral("hello"), 10000);
}

void TestWaylandClipboard::floodDoesNotHoldUpTheLoop()
{
    const int seconds = qEnvironmentVariableIntValue("DORVANIK_LONG_TESTS") == 1 ? 10 : 1;
    LoopStallMeter meter;
    QProcess* flood =
        m_session->start(WaylandSession::copierPath(),
                         {QStringLiteral("flood"), QStringLiteral("1000"), QString::number(seconds)});
    QVERIFY(flood->waitForStarted());
    QByteArray told;
    QTRY_VERIFY_WITH_TIMEOUT((told += flood->readAllStandardOutput()).contains("done"),
                             seconds * 1000 + 30000);
    // The last change is seen, once the changes before it have folded into a few reads.
    QTRY_COMPARE_WITH_TIMEOUT(lastText(), QStringLiteral("last"), 10000);
    qInfo("%s; %lld reads; largest stall %lld ms", told.simplified().constData(),
          static_cast<long long>(m_reads->size()), static_cast<long long>(meter.largestGapMs()));
    // A read that waited on its owner would hold the loop up for a whole deadline (a second); the
    // bound leaves room for a busy machine.
    QVERIFY2(meter.largestGapMs() <= 500,
             qPrintable(QStringLiteral("The event loop stalled for %1 ms").arg(meter.largestGapMs())));
}

void TestWaylandClipboard::emptying()
{
    wlCopy("before");
    QTRY_COMPARE_WITH_TIMEOUT(lastText(), QStringLiteral("before"), 10000);
    const qsizetype reads = m_reads->size();

    m_clipboard->empty();
    // The emptying is a change that offers no text; a paste anywhere then finds nothing.
    QTRY_COMPARE_WITH_TIMEOUT(m_reads->size(), reads + 1, 10000);
    QCOMPARE(m_reads->last().value(0).toBool(), false);
    // Another program's paste finds nothing.
    QCOMPARE(m_session->paste(), std::nullopt);

    // Not watching: a copy reaches no slot.
    const qsizetype readsWhenStopped = m_reads->size();
    m_clipboard->stop();
    wlCopy("unseen");
    QTRY_COMPARE_WITH_TIMEOUT(m_session->run(QStringLiteral("wl-paste"), {QStringLiteral("--no-newline")}),
                              QByteArray("unseen"), 10000);
    QCOMPARE(m_reads->size(), readsWhenStopped);
}

QTEST_GUILESS_MAIN(TestWaylandClipboard)
#include "tst_wayland_clipboard.moc"
