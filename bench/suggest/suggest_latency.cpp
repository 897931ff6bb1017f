// The list under a word field against the service of DORVANIK_SERVICE_BASE: from a key pressed
// in the field to the list of the new text painted, median and 95th percentile over common
// English words typed key by key, and the requests sent per typed word when keys come one by one
// (each list awaited), at 30 ms a key (a fast typist) and all at once (a burst the event loop
// delivers together). Keys go through the application as the window system's would; the paint is
// the list's own paint event after the new words arrived.
#include "../ClientHarness.h"
#include "core/WordSuggestions.h"
#include "main_window/MainWindow.h"
#include "platform/web/BrowserView.h"
#include "platform/widgets/SuggestionList.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

const QStringList kLatencyWords = {
    QStringLiteral("water"), QStringLiteral("house"), QStringLiteral("mother"), QStringLiteral("school"),
    QStringLiteral("bread"), QStringLiteral("light"), QStringLiteral("green"),  QStringLiteral("friend"),
    QStringLiteral("river"), QStringLiteral("money"), QStringLiteral("night"),  QStringLiteral("paper"),
    QStringLiteral("story"), QStringLiteral("table"), QStringLiteral("heart"),  QStringLiteral("sugar"),
    QStringLiteral("clock"), QStringLiteral("dream"), QStringLiteral("earth"),  QStringLiteral("people")};
const QStringList kPacedWords = {QStringLiteral("window"), QStringLiteral("garden"), QStringLiteral("family"),
                                 QStringLiteral("summer"), QStringLiteral("winter"), QStringLiteral("animal"),
                                 QStringLiteral("bottle"), QStringLiteral("market"), QStringLiteral("pencil"),
                                 QStringLiteral("doctor")};
const QStringList kBurstWords = {QStringLiteral("kitchen"), QStringLiteral("blanket"),
                                 QStringLiteral("village"), QStringLiteral("journey"),
                                 QStringLiteral("balloon"), QStringLiteral("orange"),
                                 QStringLiteral("thunder"), QStringLiteral("silver"),
                                 QStringLiteral("forest"),  QStringLiteral("butter")};

// Sees the list's paint that follows new words, and when each came, on the bench's clock.
class PaintWatch : public QObject
{
public:
    PaintWatch(dorvanik::platform::SuggestionList* list, const QElapsedTimer& clock) : m_clock(clock)
    {
        list->viewport()->installEventFilter(this);
    }
    void expect()
    {
        m_armed = true;
        m_wordsAt = m_paintedAt = -1;
    }
    void wordsArrived()
    {
        if (m_armed && m_wordsAt < 0) {
            m_wordsAt = now();
        }
    }
    double wordsAt() const { return m_wordsAt; }
    double paintedAt() const { return m_paintedAt; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_wordsAt >= 0 && m_paintedAt < 0) {
            m_paintedAt = now();
            m_armed = false;
        }
        return false;
    }

private:
    double now() const { return static_cast<double>(m_clock.nsecsElapsed()) / 1e6; }

    const QElapsedTimer& m_clock;
    bool m_armed = false;
    double m_wordsAt = -1;
    double m_paintedAt = -1;
};

// Runs the event loop until done holds or timeoutMs pass. Unlike QTest::qWaitFor it never sleeps
// between looks, which would delay the very events being timed.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer waited;
    waited.start();
    while (!done()) {
        const qint64 left = timeoutMs - waited.elapsed();
        if (left <= 0) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents,
                                        static_cast<int>(left));
    }
    return true;
}

double percentile(std::vector<double> v, double p)
{
    if (v.empty()) {
        return 0;
    }
    std::sort(v.begin(), v.end());
    const auto at = static_cast<std::size_t>(std::lround(p * static_cast<double>(v.size() - 1)));
    return v[std::min(at, v.size() - 1)];
}

void emptyField(QLineEdit* edit)
{
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Backspace);
}

// The first word field of the program's main window, with the questions its list asks.
struct Field
{
    explicit Field(MainWindow& main)
    {
        ready = QTest::qWaitForWindowActive(&main) &&
                QTest::qWaitFor([&] { return main.controls().resultsView->hasDocument(); }, 10000);
        list = main.controls().toPashtoSuggestions;
        edit = main.controls().toPashtoWordEdit;
        edit->setFocus();
        rule = main.findChildren<dorvanik::WordSuggestions*>().value(0);
        QObject::connect(rule, &dorvanik::WordSuggestions::requestWanted, [this] { ++requests; });
    }
    dorvanik::platform::SuggestionList* list = nullptr;
    QLineEdit* edit = nullptr;
    dorvanik::WordSuggestions* rule = nullptr;
    int requests = 0;
    bool ready = false;
};

// Waits until the word's last question, asked after `before` questions, is answered.
bool answeredAfter(Field& f, int before)
{
    return waitFor([&] { return f.requests > before && f.rule->pendingTicket() == 0; }, 2000);
}

} // namespace

int main(int argc, char** argv)
{
    bench::ClientHarness client(argc, argv, bench::ClientHarness::Popup::Without);
    Field f(client.mainWindow);
    if (!f.ready || f.rule == nullptr) {
        std::printf("suggestions: the main window did not come up\n");
        return 1;
    }

    // Key by key, each list awaited. Answers the program kept (a prefix seen before) count too:
    // they are what the user sees.
    std::vector<double> latencies;
    std::vector<double> toWords; // the key to the words in hand, before their paint
    int missing = 0;
    QElapsedTimer clock;
    clock.start();
    PaintWatch watch(f.list, clock);
    QObject::connect(f.rule, &dorvanik::WordSuggestions::wordsReady, [&] { watch.wordsArrived(); });
    for (const QString& word : kLatencyWords) {
        emptyField(f.edit);
        for (const QChar c : word) {
            watch.expect();
            const double pressed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
            QTest::keyClick(f.edit, c.toLatin1());
            if (waitFor([&] { return watch.paintedAt() >= 0; }, 2000)) {
                latencies.push_back(watch.paintedAt() - pressed);
                toWords.push_back(watch.wordsAt() - pressed);
            } else {
                ++missing;
            }
        }
    }
    const int keyByKeyRequests = f.requests;

    int unanswered = 0; // words whose last question had no answer in 2 s
    int before = f.requests;
    for (const QString& word : kPacedWords) {
        emptyField(f.edit);
        const int asked = f.requests;
        for (const QChar c : word) {
            QTest::keyClick(f.edit, c.toLatin1());
            waitFor([] { return false; }, 30); // a key every 30 ms
        }
        unanswered += answeredAfter(f, asked) ? 0 : 1;
    }
    const int pacedRequests = f.requests - before;

    before = f.requests;
    for (const QString& word : kBurstWords) {
        emptyField(f.edit);
        const int asked = f.requests;
        for (const QChar c : word) {
            QTest::keyClick(f.edit, c.toLatin1());
        }
        unanswered += answeredAfter(f, asked) ? 0 : 1;
    }
    const int burstRequests = f.requests - before;
    const auto perWord = [](int requests, qsizetype words) {
        return static_cast<double>(requests) / static_cast<double>(words);
    };
    qsizetype keys = 0;
    for (const QString& w : kLatencyWords) {
        keys += w.size();
    }
    std::printf("suggestions: key press to list painted, median %.1f ms, p95 %.1f ms over %zu keys of %lld "
                "words%s (goal: median under 30, p95 under 50); the words in hand after a median %.1f ms\n",
                percentile(latencies, 0.5), percentile(latencies, 0.95), latencies.size(),
                static_cast<long long>(kLatencyWords.size()),
                missing > 0 ? qPrintable(QStringLiteral(", %1 keys without a list in 2 s").arg(missing)) : "",
                percentile(toWords, 0.5));
    std::printf("suggestions: requests per typed word: %.1f key by key (%.1f letters a word, earlier answers "
                "kept), %.1f at 30 ms a key, %.1f in one burst\n",
                perWord(keyByKeyRequests, kLatencyWords.size()),
                perWord(static_cast<int>(keys), kLatencyWords.size()),
                perWord(pacedRequests, kPacedWords.size()), perWord(burstRequests, kBurstWords.size()));
    if (unanswered > 0) {
        std::printf("suggestions: %d typed words had no answer within 2 s\n", unanswered);
    }
    return latencies.empty() ? 1 : 0;
}
