#pragma once

// A Wayland desktop of a test's own: a headless sway compositor with Xwayland, in a runtime folder
// of its own, for the tests of the Wayland clipboard and windows.

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <vector>

class WaylandSession
{
public:
    // Starts the compositor and waits until it answers. When it cannot start, isRunning() is false
    // and whyNot() says why.
    WaylandSession();
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    bool isRunning() const { return m_running; }
    QString whyNot() const { return m_whyNot; }

    // The environment of a program that runs on this desktop, and the compositor's X display.
    QProcessEnvironment environment() const;
    // Points this process's own Wayland connections (WAYLAND_DISPLAY) at this desktop.
    void useFromHere() const;

    // Asks the compositor over its control socket; the reply, or an empty one on failure.
    QByteArray swaymsg(const QStringList& arguments) const;
    // The window that has the keyboard focus, as the compositor describes it (app_id, name,
    // shell: "xdg_shell" or "xwayland", rect, ...), or an empty object when none has.
    QJsonObject focusedWindow() const;
    // Every window, as the compositor describes it.
    QList<QJsonObject> windows() const;

    // Starts a program on this desktop; it is ended with the desktop.
    QProcess* start(const QString& program, const QStringList& arguments = {});

private:
    QTemporaryDir m_dir;
    QProcess m_compositor;
    QString m_socket;    // the Wayland socket, an absolute path
    QString m_ipcSocket; // the compositor's control socket
    bool m_running = false;
    QString m_whyNot;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};
