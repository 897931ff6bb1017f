#pragma once
// What the in-process client benches share: the clipboard's owner as another program would be
// (an X program, or a Wayland program through tests/gui's wayland_copier), a watcher of one
// window's mapping, the memory of the program's process tree, and a median.
#include <QByteArray>
#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QString>

#include "x11/SelectionOwner.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace bench {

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

// The memory of this process and all its descendants, in KiB. The private dirty pages are the
// figure that does not move with what other programs on the machine map of the same files.
struct TreeMemory
{
    long rss = 0;
    long pss = 0;
    long privateDirty = 0;
};

inline TreeMemory treeMemory()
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
    TreeMemory memory;
    for (const qint64 pid : pids) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : rollup.readAll().split('\n')) {
            const QList<QByteArray> fields = line.simplified().split(' ');
            if (fields.size() < 2) {
                continue;
            }
            if (fields[0] == "Rss:") {
                memory.rss += fields[1].toLong();
            } else if (fields[0] == "Pss:") {
                memory.pss += fields[1].toLong();
            } else if (fields[0] == "Private_Dirty:") {
                memory.privateDirty += fields[1].toLong();
            }
        }
    }
    return memory;
}

// Resident and proportional memory, in KiB, of this process and all its descendants.
inline std::pair<long, long> memoryOfProcessTree()
{
    const TreeMemory memory = treeMemory();
    return {memory.rss, memory.pss};
}

inline double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace bench
