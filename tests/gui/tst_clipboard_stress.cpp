// The clipboard under abuse from other programs: a flood of changes, a huge text, binary data,
// NULs, invalid UTF-8, an owner that never answers. The event loop never waits on another program
// (the largest gap between the ticks of a timer is measured), the program's memory comes back near its idle
// level, and the next word copied is read and shown as usual. DORVANIK_LONG_TESTS=1 floods for 10 s in place
// of 1 s.
#include "ClipboardTools.h"
#include "FixtureServer.h"
#include "GuiTest.h"
#include "LoopStallMeter.h"

#include "clipboard_translation/ClipboardTranslation.h"
#include "main_window/MainWindow.h"
#include "platform/ClipboardWatcher.h"
#include "platform/web/BrowserView.h"
#include "popup_window/PopupWindow.h"
#include "startup/WindowLinks.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTimer>

#include <malloc.h>

#include <memory>

namespace {

// A gap this long means the event loop waited on another program rather than being scheduled late.
constexpr qint64 kBlockedLoopMs = 500;

// The memory the program holds now, in KiB, once freed memory has gone back to the system.
qint64 residentKiB()
{
    malloc_trim(0);
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
        }
    }
    return -1;
}

// AddressSanitizer holds freed memory back in its quarantine: memory cannot come back there.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kFreedMemoryHeldBack = true;
#else
constexpr bool kFreedMemoryHeldBack = false;
#endif

enum class Abuse
{
    Flood,
    HugeText,
    BinaryData,
    TextWithNuls,
    InvalidUtf8,
    SilentOwner,
};

} // namespace

Q_DECLARE_METATYPE(Abuse)

class TestClipboardStress : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void abuse_data();
    void abuse();

private:
    std::unique_ptr<guitest::PrivateHome> m_home;
    std::unique_ptr<FixtureServer> m_service;
    std::unique_ptr<MainWindow> m_main;
    std::unique_ptr<PopupWindow> m_popup;
    std::unique_ptr<dorvanik::ClipboardTranslation> m_translation;
    std::unique_ptr<Copier> m_copier;
};

void TestClipboardStress::init()
{
    m_home = std::make_unique<guitest::PrivateHome>();
    m_service = std::make_unique<FixtureServer>();
    m_service->setRoute([](const QByteArray&) {
        return FixtureServer::page("<html><body><h1 id=\"result\">Translated</h1></body></html>");
    });
    m_copier = std::make_unique<Copier>();
    const auto settings = guitest::settingsFor(m_service->base(), guitest::unreachableBase());
    m_main = std::make_unique<MainWindow>(settings);
    m_popup = std::make_unique<PopupWindow>(settings);
    m_translation = std::make_unique<dorvanik::ClipboardTranslation>(settings, *m_popup);
    dorvanik::linkClipboardTranslation(*m_main, *m_translation);
    QVERIFY(m_translation->clipboardWatcher()->canWatch());
    m_main->controls().translateCopiedWordCheck->setChecked(true);
}

void TestClipboardStress::cleanup()
{
    m_copier.reset();
    m_translation.reset();
    m_popup.reset();
    m_main.reset();
    m_service.reset();
    m_home.reset();
}

void TestClipboardStress::abuse_data()
{
    QTest::addColumn<Abuse>("abuse");
    QTest::newRow("1,000 changes a second") << Abuse::Flood;
    QTest::newRow("10 MB text") << Abuse::HugeText;
    QTest::newRow("binary data") << Abuse::BinaryData;
    QTest::newRow("text with NULs") << Abuse::TextWithNuls;
    QTest::newRow("invalid UTF-8 as text/plain") << Abuse::InvalidUtf8;
    QTest::newRow("owner that never answers") << Abuse::SilentOwner;
}

void TestClipboardStress::abuse()
{
    QFETCH(Abuse, abuse);

    // Idle: the popup has shown a word once, so that its view is made and warm.
    m_copier->copy("warm");
    QTRY_VERIFY_WITH_TIMEOUT(m_popup->isVisible() && m_popup->wordLabel()->text() == QLatin1String("warm"),
                             20000);
    QTRY_VERIFY_WITH_TIMEOUT(guitest::pageText(m_popup->resultsView()).contains(QStringLiteral("Translated")),
                             15000);
    const qint64 idleKiB = residentKiB();

    LoopStallMeter meter;
    QSignalSpy read(m_translation->clipboardWatcher(), &dorvanik::platform::ClipboardWatcher::changeRead);
    std::unique_ptr<SilentOwner> silent;
    switch (abuse) {
    case Abuse::Flood: {
        const int seconds = qEnvironmentVariableIntValue("DORVANIK_LONG_TESTS") == 1 ? 10 : 1;
        QProcess flood;
        flood.start(QCoreApplication::applicationDirPath() + QStringLiteral("/clipboard_flood"),
                    {QStringLiteral("1000"), QString::number(seconds)});
        QVERIFY(flood.waitForStarted());
        QVERIFY(guitest::waitUntil([&] { return flood.state() == QProcess::NotRunning; },
                                   seconds * 1000 + 30000));
        QCOMPARE(flood.exitCode(), 0);
        qInfo("%s changes; %lld reads", flood.readAllStandardOutput().trimmed().constData(),
              static_cast<long long>(read.size()));
        QVERIFY(!read.isEmpty());
        break;
    }
    case Abuse::HugeText:
        m_copier->copy(QByteArray(10 * 1024 * 1024, 'b'));
        QTRY_VERIFY_WITH_TIMEOUT(m_translation->lastCopiedText().startsWith(QStringLiteral("bbbb")), 20000);
        break;
    case Abuse::BinaryData: {
        QByteArray bytes(1024 * 1024, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
        m_copier->copy(bytes, QStringLiteral("application/octet-stream"));
        QTRY_VERIFY_WITH_TIMEOUT(!read.isEmpty() && !read.last().value(0).toBool(), 10000);
        break;
    }
    case Abuse::TextWithNuls:
        m_copier->copy(QByteArray("nul\0in\0the\0word", 15));
        QTRY_VERIFY_WITH_TIMEOUT(m_translation->lastCopiedText().startsWith(QStringLiteral("nul")), 10000);
        break;
    case Abuse::InvalidUtf8:
        m_copier->copy(QByteArray("caf\xe9\xff\xfe"), QStringLiteral("text/plain;charset=utf-8"));
        QTRY_VERIFY_WITH_TIMEOUT(m_translation->lastCopiedText().startsWith(QStringLiteral("caf")), 10000);
        break;
    case Abuse::SilentOwner:
        silent = std::make_unique<SilentOwner>();
        silent->take();
        QTRY_VERIFY_WITH_TIMEOUT(!read.isEmpty() && !read.last().value(0).toBool(), 10000);
        break;
    }

    // Afterwards a word copied as usual shows in the popup and is looked up.
    m_copier->copy("hello");
    QTRY_VERIFY_WITH_TIMEOUT(m_popup->wordLabel()->text() == QLatin1String("hello"), 20000);
    QTRY_VERIFY_WITH_TIMEOUT(
        !m_service->targetsStartingWith("/dorvanik/searchDesktop.php?word=hello&").isEmpty(), 15000);
    // Waiting on another program holds the loop for the reader's whole answer deadline (1 s) or
    // more; a busy machine's scheduling stays well below half of that. How smooth the loop is
    // beyond that is the benches' to measure, not a test's.
    QVERIFY2(meter.largestGapMs() < kBlockedLoopMs,
             qPrintable(QStringLiteral("The event loop stalled for %1 ms").arg(meter.largestGapMs())));

    // Memory comes back near its idle level: what the abuse brought in is let go.
    const qint64 afterKiB = residentKiB();
    qInfo("Resident memory: %lld KiB idle, %lld KiB after; largest stall %lld ms",
          static_cast<long long>(idleKiB), static_cast<long long>(afterKiB),
          static_cast<long long>(meter.largestGapMs()));
    if (kFreedMemoryHeldBack) {
        return;
    }
    QVERIFY2(afterKiB - idleKiB < 32 * 1024,
             qPrintable(QStringLiteral("%1 KiB idle, %2 KiB after").arg(idleKiB).arg(afterKiB)));
}

DORVANIK_GUI_TEST_MAIN(TestClipboardStress)
#include "tst_clipboard_stress.moc"
