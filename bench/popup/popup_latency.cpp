// Copy-to-popup latency, timed by X events: this program owns the clipboard the way an editor
// does, and watches the popup's window for MapNotify on a connection of its own. It prints the
// medians of 20 copies from the copy to the popup mapped and to its page complete, and the memory
// of the program and its engine processes before and after the first popup.
//   bench_popup_latency [--wayland-copier PATH]
// On a Wayland desktop, with --wayland-copier naming tests/gui's wayland_copier, the copies come
// from that Wayland program instead (each word written to its input becomes the clipboard's the
// moment it reads it), and the popup's mapping is watched on the compositor's X server.
#include "clipboard_translation/ClipboardTranslation.h"
#include "core/Settings.h"
#include "main_window/MainWindow.h"
#include "platform/Application.h"
#include "platform/web/BrowserEngine.h"
#include "platform/web/BrowserView.h"
#include "popup_window/PopupWindow.h"
#include "startup/WindowLinks.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSocketNotifier>
#include <QTimer>
#include <QWebEnginePage>

#include "x11/SelectionOwner.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

constexpr int kRounds = 20;

// The clipboard's owner, as another program would be, and a watcher of the popup's mapping.
class Desktop
{
public:
    Desktop()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        m_owner = dorvanik::x11::createSelectionWindow(m_connection);
        m_clipboard = intern("CLIPBOARD");
        m_utf8 = intern("UTF8_STRING");
        m_targets = intern("TARGETS");
        m_notifier = new QSocketNotifier(xcb_get_file_descriptor(m_connection), QSocketNotifier::Read);
        QObject::connect(m_notifier, &QSocketNotifier::activated, [this] { handleEvents(); });
    }

    void watchMapping(xcb_window_t window)
    {
        const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_connection, window, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_connection);
    }

    ~Desktop()
    {
        if (m_waylandCopier) {
            // Its input ended, the copier ends.
            m_waylandCopier->closeWriteChannel();
            m_waylandCopier->waitForFinished(5000);
        }
    }

    // Copies through a Wayland program from now on; false when it does not start.
    bool copyThroughWayland(const QString& copierPath)
    {
        m_waylandCopier = std::make_unique<QProcess>();
        m_waylandCopier->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_waylandCopier->start(copierPath, {QStringLiteral("lines")});
        return m_waylandCopier->waitForStarted() && m_waylandCopier->waitForReadyRead(10000) &&
               m_waylandCopier->readLine().trimmed() == "ready";
    }

    void copy(const QByteArray& text)
    {
        if (m_waylandCopier) {
            m_waylandCopier->write(text + '\n');
            m_waylandCopier->waitForBytesWritten();
            return;
        }
        m_text = text;
        xcb_set_selection_owner(m_connection, m_owner, m_clipboard, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

    std::function<void(bool mapped)> mappingChanged;

private:
    xcb_atom_t intern(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(
            m_connection, xcb_intern_atom(m_connection, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply->atom;
        std::free(reply);
        return atom;
    }

    void handleEvents()
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            switch (event->response_type & ~0x80) {
            case XCB_SELECTION_REQUEST:
                answer(reinterpret_cast<xcb_selection_request_event_t*>(event));
                break;
            case XCB_MAP_NOTIFY:
                if (mappingChanged) {
                    mappingChanged(true);
                }
                break;
            case XCB_UNMAP_NOTIFY:
                if (mappingChanged) {
                    mappingChanged(false);
                }
                break;
            default:
                break;
            }
            std::free(event);
        }
    }

    void answer(const xcb_selection_request_event_t* request)
    {
        dorvanik::x11::answerWithText(m_connection, *request, m_targets, {m_utf8},
                                      std::string_view(m_text.constData(), std::size_t(m_text.size())));
    }

    xcb_connection_t* m_connection;
    xcb_window_t m_owner;
    xcb_atom_t m_clipboard, m_utf8, m_targets;
    QSocketNotifier* m_notifier;
    QByteArray m_text;
    std::unique_ptr<QProcess> m_waylandCopier;
};

// Resident and proportional memory, in KiB, of this process and all its descendants.
std::pair<long, long> memoryOfProcessTree()
{
    std::vector<qint64> pids{QCoreApplication::applicationPid()};
    for (size_t i = 0; i < pids.size(); ++i) {
        QFile children(QStringLiteral("/proc/%1/task/%1/children").arg(pids[i]));
        if (children.open(QIODevice::ReadOnly)) {
            for (const QByteArray& child : children.readAll().split(' ')) {
                if (!child.trimmed().isEmpty()) {
                    pids.push_back(child.trimmed().toLongLong());
                }
            }
        }
    }
    long rss = 0;
    long pss = 0;
    for (const qint64 pid : pids) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() >= 2 && fields[0] == "Rss:") {
                rss += fields[1].toLong();
            } else if (fields.size() >= 2 && fields[0] == "Pss:") {
                pss += fields[1].toLong();
            }
        }
    }
    return {rss, pss};
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv)
{
    dorvanik::platform::prepareBrowserEngine();
    dorvanik::platform::Application application(argc, argv);
    application.setTitle(QStringLiteral("Dorvanik Dictionaries 2016"));
    const auto settings = dorvanik::serviceSettings(QProcessEnvironment::systemEnvironment(), nullptr);
    MainWindow mainWindow(settings);
    PopupWindow popup(settings);
    dorvanik::ClipboardTranslation translation(settings, popup);
    dorvanik::linkClipboardTranslation(mainWindow, translation);
    mainWindow.controls().translateCopiedWordCheck->setChecked(true);
    // As the program starts: the main window up with its pages, the popup not yet made.
    mainWindow.show();

    Desktop desktop;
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
                after = memoryOfProcessTree();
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
        pageWatch = popup.resultsView()->enginePage();
        QObject::connect(popup.resultsView()->enginePage(), &QWebEnginePage::loadFinished, [&](bool) {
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
        before = memoryOfProcessTree();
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
                median(toMapped), toMapped.size(), firstMapped);
    std::printf("clipboard copy to popup page complete: %.1f ms median of %zu copies (first copy %.1f ms)\n",
                median(toComplete), toComplete.size(), firstComplete);
    std::printf("client memory before the first popup: RSS %ld MiB, PSS %ld MiB; after: RSS %ld MiB, PSS %ld "
                "MiB\n",
                before.first / 1024, before.second / 1024, after.first / 1024, after.second / 1024);
    return 0;
}
