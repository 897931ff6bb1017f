#pragma once

// The Wayland desktop that tests/gui/wayland-run starts for a test: a headless sway compositor with
// Xwayland. The test reaches it through WAYLAND_DISPLAY, DISPLAY and SWAYSOCK.

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <memory>
#include <vector>

class WaylandSession
{
public:
    WaylandSession();
    ~WaylandSession();
    WaylandSession(const WaylandSession&) = delete;
    WaylandSession& operator=(const WaylandSession&) = delete;

    // Whether the test runs on such a desktop; whyNot() says why not.
    bool isRunning() const { return m_whyNot.isEmpty(); }
    QString whyNot() const { return m_whyNot; }

    // Asks the compositor over its control socket; the reply, or an empty one on failure.
    QByteArray swaymsg(const QStringList& arguments) const;
    // Every window, as the compositor describes it (app_id, name, shell: "xdg_shell" or
    // "xwayland", focused, rect, ...).
    QList<QJsonObject> windows() const;
    // The window that has the keyboard focus, or an empty object when none has.
    QJsonObject focusedWindow() const;

    // Starts a program on the desktop; it is ended with this object.
    QProcess* start(const QString& program, const QStringList& arguments = {});
    // Runs a program on the desktop to its end and returns what it wrote.
    QByteArray run(const QString& program, const QStringList& arguments = {}) const;

private:
    QString m_whyNot;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};
