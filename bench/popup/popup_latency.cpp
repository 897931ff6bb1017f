// Copy-to-popup latency, timed by X events: this program owns the clipboard the way an editor
// does, and watches the popup's window for MapNotify on a connection of its own. It prints the
// medians of 20 copies from the copy to the popup mapped and to its page complete, and the memory
// of the program and its engine processes before and after the first popup.
//   bench_popup_latency [--wayland-copier PATH]
// On a Wayland desktop, with --wayland-copier naming tests/gui's wayland_copier, the copies come
// from that Wayland program instead (each word written to its input becomes the clipboard's the
// moment it reads it), and the popup's mapping is watched on the compositor's X server.
#include "main_window/MainWindow.h"
#include "platform/web/BrowserView.h"
#include "popup_window/PopupWindow.h"

#include "../ClientHarness.h"
#include "BenchDesktop.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr int kRounds = 20;

} // namespace

int main(int argc, char** argv)
{
    bench::ClientHarness client(argc, argv, bench::ClientHarness::Popup::With);
    auto& application = client.application;
    PopupWindow& popup = *client.popup;

    bench::Desktop desktop;
    const QStringList arguments = application.arguments();
    const qsizetype copierAt = arguments.indexOf(QStringLiteral("--wayland-copier"));
    if (copierAt > 0 && copierAt + 1 < arguments.size() &&
        !desktop.copyThroughWayland(arguments[copierAt + 1])) {
        std::fprintf(stderr, "popup bench: the Wayland copier did not start\n");
        return 1;
    }
    popup.winId();
    desktop.watchMapping(xcb_window_t(popup.winId()));

    const QStringList words = {QStringLiteral("house"), QStringLiteral("book"), QStringLiteral("water"),
                               QStringLiteral("tree"),  QStringLiteral("sun"),  QStringLiteral("road")};
    std::vector<double> toMapped;
    std::vector<double> toComplete;
    QElapsedTimer clock;
    int round = -1; // the first copy, which also makes the popup's view, is reported on its own
    double firstMapped = 0;
    double firstComplete = 0;
    bool mapped = false;
    bool complete = false;
    std::pair<long, long> before{0, 0};
    std::pair<long, long> after{0, 0};

    std::function<void()> nextCopy;
    const auto roundDone = [&] {
        if (!mapped || !complete) {
            return;
        }
        mapped = complete = false;
        if (round == -1) {
            // Let the engine settle before the memory is read.
            QTimer::singleShot(3000, [&] {
                after = bench::memoryOfProcessTree();
                popup.hide();
            });
        } else {
            popup.hide();
        }
    };
    QObject* pageWatch = nullptr;
    const auto watchPage = [&] {
        if (pageWatch || !popup.hasResultsView()) {
            return;
        }
        pageWatch = popup.resultsView();
        QObject::connect(popup.resultsView(), &dorvanik::platform::BrowserView::loadFinished, [&] {
            const double ms = clock.nsecsElapsed() / 1e6;
            (round < 0 ? firstComplete : toComplete.emplace_back()) = ms;
            complete = true;
            roundDone();
        });
    };

    desktop.mappingChanged = [&](bool isMapped) {
        if (!isMapped) {
            ++round;
            if (round < kRounds) {
                nextCopy();
            } else {
                application.quit();
            }
            return;
        }
        const double ms = clock.nsecsElapsed() / 1e6;
        // The view is made at the first showing, inside the clipboard handler.
        watchPage();
        (round < 0 ? firstMapped : toMapped.emplace_back()) = ms;
        mapped = true;
        roundDone();
    };
    nextCopy = [&] {
        clock.start();
        desktop.copy(words[(round + 1) % words.size()].toUtf8());
    };
    QTimer::singleShot(3000, [&] {
        before = bench::memoryOfProcessTree();
        nextCopy();
    });
    QTimer::singleShot(120000, [&] {
        std::fprintf(stderr, "popup bench: no answer in time\n");
        application.exit(1);
    });
    const int status = application.exec();
    if (status != 0 || toMapped.empty() || toComplete.empty()) {
        return 1;
    }
    std::printf("clipboard copy to popup mapped: %.1f ms median of %zu copies (first copy %.1f ms)\n",
                bench::median(toMapped), toMapped.size(), firstMapped);
    std::printf("clipboard copy to popup page complete: %.1f ms median of %zu copies (first copy %.1f ms)\n",
                bench::median(toComplete), toComplete.size(), firstComplete);
    std::printf("client memory before the first popup: RSS %ld MiB, PSS %ld MiB; after: RSS %ld MiB, PSS %ld "
                "MiB\n",
                before.first / 1024, before.second / 1024, after.first / 1024, after.second / 1024);
    return 0;
}
