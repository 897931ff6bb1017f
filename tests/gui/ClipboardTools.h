#pragma once

// Other programs on the clipboard, for the clipboard tests.

#include <QByteArray>
#include <QProcess>
#include <QString>

#include "x11/SelectionOwner.h"

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <vector>

// Other programs copying: each copy is an xclip that owns the clipboard until the next copy.
class Copier
{
public:
    ~Copier()
    {
        for (auto& process : m_copies) {
            process->kill();
            process->waitForFinished();
        }
    }
    QProcess* copy(const QByteArray& bytes, const QString& type = QStringLiteral("UTF8_STRING"),
                   const QString& selection = QStringLiteral("clipboard"))
    {
        auto process = std::make_unique<QProcess>();
        process->start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                                 selection, QStringLiteral("-t"), type});
        if (!process->waitForStarted()) {
            qWarning("xclip did not start");
        }
        process->write(bytes);
        process->closeWriteChannel();
        m_copies.push_back(std::move(process));
        return m_copies.back().get();
    }

private:
    std::vector<std::unique_ptr<QProcess>> m_copies;
};

// A program that takes the clipboard and never answers a request for it.
class SilentOwner
{
public:
    SilentOwner()
    {
        m_connection = xcb_connect(nullptr, nullptr);
        m_window = dorvanik::x11::createSelectionWindow(m_connection);
        auto* reply =
            xcb_intern_atom_reply(m_connection, xcb_intern_atom(m_connection, 0, 9, "CLIPBOARD"), nullptr);
        m_clipboard = reply->atom;
        free(reply);
    }
    ~SilentOwner() { xcb_disconnect(m_connection); }
    // Takes the clipboard again: every time is a change.
    void take()
    {
        xcb_set_selection_owner(m_connection, m_window, m_clipboard, XCB_CURRENT_TIME);
        xcb_flush(m_connection);
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_window;
    xcb_atom_t m_clipboard;
};
