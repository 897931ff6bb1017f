#pragma once

// The Wayland desktop that tests/gui/wayland-run starts for a test: a headless compositor (sway, or
// KDE's kwin_wayland) with Xwayland. The test reaches it through WAYLAND_DISPLAY and DISPLAY, and
// sway through SWAYSOCK.

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <memory>
#include <optional>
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
    // "sway" or "kwin".
    QString compositor() const { return m_compositor; }
    // Whether the compositor answers which window has the keyboard (sway does, over its control
    // socket; KDE's answers only on a session bus with its scripting).
    bool tellsFocus() const { return m_compositor == QLatin1String("sway"); }

    // Asks sway over its control socket; the reply, or an empty one on failure or elsewhere.
    QByteArray swaymsg(const QStringList& arguments) const;
    // Every window, as the compositor describes it (app_id, name, shell: "xdg_shell" or
    // "xwayland", focused, rect, ...).
    QList<QJsonObject> windows() const;
    // The window that has the keyboard focus, or an empty object when none has.
    QJsonObject focusedWindow() const;

    // Starts a program on the desktop; it is ended with this object.
    QProcess* start(const QString& program, const QStringList& arguments = {});
    // tests/gui's wayland_copier: another Wayland program that copies (and pastes).
    static QString copierPath();
    // The clipboard's text as another Wayland program pastes it (tests/gui's wayland_copier), or
    // nothing when the clipboard holds none.
    std::optional<QByteArray> paste() const;
    // Runs a program on the desktop to its end and returns what it wrote.
    QByteArray run(const QString& program, const QStringList& arguments = {}) const;

private:
    QString m_whyNot;
    QString m_compositor;
    std::vector<std::unique_ptr<QProcess>> m_programs;
};
