// A long session in one process: 500 lookups in a row in the main window, then 200 copied words
// each shown in the popup, with the memory (PSS, RSS and private dirty pages of the program and
// its engine processes) read before the first and after every 50th. Prints the curve and the
// growth after the first 50 of each kind, which should stay within 10 %. Each lookup starts
// PAUSE_MS (100) after the last result page has loaded, and each copy as long after the last
// popup went: a page shown in place loads in about 10 ms, and pages back to back leave the
// engine's renderer no idle moment to collect what each one left, so its memory climbs until it
// does; 100 ms apart is still faster than anyone looks up a word. With IDLE_S, the memory is read
// again after the lookups and IDLE_S seconds of rest, before the popups: what the renderer gives
// back once it has an idle moment (after 500 back to back, it collects within about 20 s).
//   bench_long_session [LOOKUPS [POPUPS [PAUSE_MS [IDLE_S]]]]
#include "main_window/MainWindow.h"
#include "platform/web/BrowserView.h"
#include "popup_window/PopupWindow.h"

#include "../ClientHarness.h"
#include "BenchDesktop.h"

#include <QFile>
#include <QLineEdit>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <utility>
#include <vector>

namespace {

constexpr int kSampleEvery = 50;

struct Sample
{
    int count;
    bench::TreeMemory memory;
};

// The bench's 200 common English words, one a line after the comment.
QStringList commonWords()
{
    QFile file(QStringLiteral(DORVANIK_SOURCE_DIR "/bench/service/common-english.txt"));
    QStringList words;
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& line : file.readAll().split('\n')) {
            if (!line.isEmpty() && !line.startsWith('#')) {
                words += QString::fromUtf8(line.trimmed());
            }
        }
    }
    return words;
}

void printCurve(const char* kind, const std::vector<Sample>& samples)
{
    for (const Sample& sample : samples) {
        std::printf("long session, after %d %s: PSS %ld MiB, RSS %ld MiB, private dirty %ld MiB\n",
                    sample.count, kind, sample.memory.pss / 1024, sample.memory.rss / 1024,
                    sample.memory.privateDirty / 1024);
    }
    if (samples.size() >= 3) {
        const bench::TreeMemory& base = samples[1].memory;
        const bench::TreeMemory& last = samples.back().memory;
        const auto growth = [](long from, long to) {
            return double(to - from) * 100.0 / double(from);
        };
        std::printf("long session, %s: PSS growth after the first %d: %+.1f %% (goal: within 10 %%)\n", kind,
                    samples[1].count, growth(base.pss, last.pss));
        // Beside the PSS, the figures that other programs on the machine do not move.
        std::printf(
            "long session, %s: RSS growth after the first %d: %+.1f %%, private dirty %+.1f %% (%+ld MiB)\n",
            kind, samples[1].count, growth(base.rss, last.rss), growth(base.privateDirty, last.privateDirty),
            (last.privateDirty - base.privateDirty) / 1024);
    }
}

} // namespace

int main(int argc, char** argv)
{
    bench::ClientHarness client(argc, argv, bench::ClientHarness::Popup::With);
    auto& application = client.application;
    MainWindow& mainWindow = client.mainWindow;
    PopupWindow& popup = *client.popup;
    const QStringList arguments = application.arguments();
    const int lookups = arguments.size() > 1 ? arguments[1].toInt() : 500;
    const int popups = arguments.size() > 2 ? arguments[2].toInt() : 200;
    const int pauseMs = arguments.size() > 3 ? arguments[3].toInt() : 100;
    const int idleSeconds = arguments.size() > 4 ? arguments[4].toInt() : 0;
    const QStringList words = commonWords();
    if (words.isEmpty() || lookups <= 0 || popups <= 0) {
        std::fprintf(stderr, "long session: no words, or nothing to do\n");
        return 1;
    }

    bench::Desktop desktop;
    popup.winId();
    desktop.watchMapping(xcb_window_t(popup.winId()));

    std::vector<Sample> lookupCurve;
    std::vector<Sample> popupCurve;
    int done = 0;
    // The welcome page loads in the same view before the first lookup: it is no lookup.
    bool lookingUp = false;
    const auto sampleEvery = [](std::vector<Sample>& curve, int count) {
        if (count % kSampleEvery == 0) {
            curve.push_back({count, bench::treeMemory()});
        }
    };

    // Lookups: each starts when the last result page has finished loading.
    std::function<void()> nextLookup;
    std::function<void()> nextCopy;
    QObject::connect(mainWindow.controls().resultsView, &dorvanik::platform::BrowserView::loadFinished, [&] {
        if (!lookingUp || done >= lookups) {
            return;
        }
        ++done;
        sampleEvery(lookupCurve, done);
        if (done < lookups) {
            QTimer::singleShot(pauseMs, nextLookup);
        } else {
            done = 0;
            if (idleSeconds <= 0) {
                nextCopy();
                return;
            }
            QTimer::singleShot(idleSeconds * 1000, [&] {
                const bench::TreeMemory idle = bench::treeMemory();
                const bench::TreeMemory& base = lookupCurve.size() > 1 ? lookupCurve[1].memory : idle;
                std::printf(
                    "long session, lookups, then %d s idle: PSS %ld MiB, RSS %ld MiB, private dirty %ld MiB "
                    "(private dirty %+ld MiB from after the first %d)\n",
                    idleSeconds, idle.pss / 1024, idle.rss / 1024, idle.privateDirty / 1024,
                    (idle.privateDirty - base.privateDirty) / 1024, kSampleEvery);
                nextCopy();
            });
        }
    });
    nextLookup = [&] {
        mainWindow.controls().toPashtoWordEdit->setText(words[done % words.size()]);
        mainWindow.searchToPashto();
    };

    // Popups: a copy, the popup mapped and its page complete, the popup hidden, the next copy.
    bool mapped = false;
    bool complete = false;
    QObject* pageWatch = nullptr;
    const auto popupShown = [&] {
        if (mapped && complete) {
            mapped = complete = false;
            popup.hide();
        }
    };
    desktop.mappingChanged = [&](bool isMapped) {
        if (isMapped) {
            if (!pageWatch && popup.hasResultsView()) {
                pageWatch = popup.resultsView();
                QObject::connect(popup.resultsView(), &dorvanik::platform::BrowserView::loadFinished, [&] {
                    complete = true;
                    popupShown();
                });
            }
            mapped = true;
            popupShown();
            return;
        }
        ++done;
        sampleEvery(popupCurve, done);
        if (done < popups) {
            QTimer::singleShot(pauseMs, nextCopy);
        } else {
            application.quit();
        }
    };
    nextCopy = [&] {
        desktop.copy(words[(done + 7) % words.size()].toUtf8());
    };

    // The first pages settle before the first reading.
    QTimer::singleShot(3000, [&] {
        lookupCurve.push_back({0, bench::treeMemory()});
        popupCurve.push_back({0, {}});
        lookingUp = true;
        nextLookup();
    });
    QTimer::singleShot(600000, [&] {
        std::fprintf(stderr, "long session: not done in 10 minutes (%d done)\n", done);
        application.exit(1);
    });
    if (application.exec() != 0) {
        return 1;
    }
    popupCurve.front().memory = lookupCurve.back().memory;
    printCurve("lookups", lookupCurve);
    printCurve("popups", popupCurve);
    return 0;
}
