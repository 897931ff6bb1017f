// Where the time of a lookup goes, step by step, in the program's own process: from the search
// started (what Enter does) to the guard asked about the address, to the request leaving the
// engine, to the answer's first and last byte and the document's load as the page itself records
// them (its Navigation Timing entry; for a page shown in place, the entry of its request and the
// mark of its writing), to the user-interface process told that the load has
// finished, to the view's first paint after that. Each step is printed as the median over 40
// lookups (20 words, each looked up twice; the first lookup of the run, which starts the renderer,
// is left out), in milliseconds from the start of the search; the first lookup's steps follow on a
// line of their own.
//   bench_lookup_split      (needs X, and DORVANIK_SERVICE_BASE naming the service)
#include "main_window/MainWindow.h"
#include "platform/web/BrowserView.h"

#include "../ClientHarness.h"
#include "../popup/BenchDesktop.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEvent>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineView>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

// Milliseconds since the epoch, with fractions: the page's own clock (performance.timeOrigin)
// counts the same way.
double epochMs()
{
    using namespace std::chrono;
    return duration<double, std::milli>(system_clock::now().time_since_epoch()).count();
}

// Notes when the engine sends a request out.
class RequestClock : public QWebEngineUrlRequestInterceptor
{
public:
    void interceptRequest(QWebEngineUrlRequestInfo&) override
    {
        if (sent == 0) {
            sent = epochMs();
        }
    }
    double sent = 0;
};

// Notes the first paint of the view's drawing surface once the load has finished.
class PaintClock : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && armed && painted == 0) {
            painted = epochMs();
        }
        return false;
    }
    bool armed = false;
    double painted = 0;
};

const char* const kSteps[] = {"guard asked",
                              "request sent",
                              "first byte of the answer",
                              "last byte of the answer",
                              "document written in place",
                              "document interactive",
                              "DOMContentLoaded handlers",
                              "document loaded",
                              "load finished, told",
                              "first paint after"};

} // namespace

int main(int argc, char** argv)
{
    bench::ClientHarness client(argc, argv, bench::ClientHarness::Popup::Without);
    auto& application = client.application;
    MainWindow& mainWindow = client.mainWindow;
    auto* view = mainWindow.controls().resultsView;

    RequestClock requests;
    dorvanik::platform::sharedProfile()->setUrlRequestInterceptor(&requests);
    PaintClock paints;

    const QStringList words = {QStringLiteral("water"),  QStringLiteral("mother"), QStringLiteral("house"),
                               QStringLiteral("book"),   QStringLiteral("good"),   QStringLiteral("eat"),
                               QStringLiteral("tree"),   QStringLiteral("road"),   QStringLiteral("sun"),
                               QStringLiteral("day"),    QStringLiteral("night"),  QStringLiteral("bread"),
                               QStringLiteral("child"),  QStringLiteral("friend"), QStringLiteral("village"),
                               QStringLiteral("school"), QStringLiteral("door"),   QStringLiteral("hand"),
                               QStringLiteral("city"),   QStringLiteral("work")};
    const int lookups = 1 + 2 * int(words.size());
    int done = 0;
    double started = 0;
    double guarded = 0;
    std::map<std::string, std::vector<double>> steps;
    std::map<std::string, std::vector<double>> firstSteps;
    std::function<void()> next;

    QObject::connect(view, &dorvanik::platform::BrowserView::navigationRequested, [&](const QString&, bool&) {
        if (guarded == 0) {
            guarded = epochMs();
        }
    });
    // The welcome page loads in the same view before the first lookup: it is no lookup.
    bool lookingUp = false;
    QObject::connect(view, &dorvanik::platform::BrowserView::loadFinished, [&] {
        if (!lookingUp) {
            return;
        }
        const double told = epochMs();
        paints.armed = true;
        if (QWidget* surface = view->inputSurface()) {
            surface->installEventFilter(&paints);
        }
        view->enginePage()->runJavaScript(
            // A page shown in place has the entry of its request, and the mark of its writing; a
            // page navigated to, its document's own entry.
            QStringLiteral(
                "(function () { const o = performance.timeOrigin;"
                " const f = performance.getEntriesByType('resource').filter("
                "   function (e) { return e.initiatorType === 'fetch'; }).pop();"
                " const w = performance.getEntriesByName('dorvanik-written').pop();"
                " if (f) return JSON.stringify({ responseStart: o + f.responseStart,"
                "   responseEnd: o + f.responseEnd, written: w ? o + w.startTime : 0 });"
                " const n = performance.getEntriesByType('navigation')[0];"
                " return JSON.stringify({"
                " responseStart: o + n.responseStart, responseEnd: o + n.responseEnd,"
                " interactive: o + n.domInteractive, contentLoaded: o + n.domContentLoadedEventEnd,"
                " loaded: o + n.loadEventEnd }); })()"),
            [&, told](const QVariant& result) {
                // The paint may still be on its way: the next lookup starts after it.
                QTimer::singleShot(50, [&, told, result] {
                    const QJsonObject page = QJsonDocument::fromJson(result.toString().toUtf8()).object();
                    const double values[] = {guarded,
                                             requests.sent,
                                             page.value(QStringLiteral("responseStart")).toDouble(),
                                             page.value(QStringLiteral("responseEnd")).toDouble(),
                                             page.value(QStringLiteral("written")).toDouble(),
                                             page.value(QStringLiteral("interactive")).toDouble(),
                                             page.value(QStringLiteral("contentLoaded")).toDouble(),
                                             page.value(QStringLiteral("loaded")).toDouble(),
                                             told,
                                             paints.painted};
                    for (size_t i = 0; i < std::size(kSteps); ++i) {
                        if (values[i] > 0) {
                            (done > 0 ? steps : firstSteps)[kSteps[i]].push_back(values[i] - started);
                        }
                    }
                    if (++done < lookups) {
                        next();
                    } else {
                        application.quit();
                    }
                });
            });
    });
    next = [&] {
        guarded = 0;
        requests.sent = 0;
        paints.armed = false;
        paints.painted = 0;
        mainWindow.controls().toPashtoWordEdit->setText(words[(done + 1) / 2 % words.size()]);
        started = epochMs();
        mainWindow.searchToPashto();
    };
    // The welcome page and the banner settle first.
    QTimer::singleShot(3000, [&] {
        lookingUp = true;
        next();
    });
    QTimer::singleShot(120000, [&] {
        std::fprintf(stderr, "lookup split: not done in time (%d lookups)\n", done);
        application.exit(1);
    });
    if (application.exec() != 0) {
        return 1;
    }
    const auto print = [](const std::map<std::string, std::vector<double>>& split) {
        for (const char* step : kSteps) {
            const auto found = split.find(step);
            if (found != split.end() && !found->second.empty()) {
                std::printf(" %s %.1f;", step, bench::median(found->second));
            } else {
                std::printf(" %s -;", step);
            }
        }
        std::printf("\n");
    };
    std::printf("lookup split, ms from the search started (median of %d lookups):", lookups - 1);
    print(steps);
    std::printf("lookup split of the first lookup (one run), ms from the search started:");
    print(firstSteps);
    return 0;
}
