#include "platform/ClipboardWatcher.h"

#include "platform/wayland/WaylandClipboardWatcher.h"
#include "platform/x11/X11ClipboardWatcher.h"

#include <QClipboard>
#include <QGuiApplication>

namespace dorvanik::platform {

namespace {

// Where no program may watch the clipboard: it can still be emptied, and no change is reported.
class UnwatchedClipboard : public ClipboardWatcher
{
public:
    UnwatchedClipboard(const QString& whyNot, QObject* parent) : ClipboardWatcher(parent), m_whyNot(whyNot) {}

    bool canWatch() const override { return false; }
    QString whyNot() const override { return m_whyNot; }
    void empty() override
    {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            clipboard->clear(QClipboard::Clipboard);
        }
    }
    void start() override {}
    void stop() override {}

private:
    QString m_whyNot;
};

} // namespace

ClipboardWatcher* ClipboardWatcher::create(QObject* parent)
{
    // A Wayland compositor tells a program of no clipboard change while another program has the
    // focus, not even through its X server: on a Wayland desktop the clipboard is watched through
    // the compositor's data-control protocol, where it offers one.
    QString whyNotWayland;
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        if (ClipboardWatcher* watcher =
                wayland::WaylandClipboardWatcher::create(kReadLimit, parent, &whyNotWayland)) {
            return watcher;
        }
    }
    // An X server tells every program of a change and lets it read what another program copied (a
    // compositor without data-control, GNOME's, keeps its X server's clipboard in step).
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (ClipboardWatcher* watcher = x11::X11ClipboardWatcher::create(kReadLimit, parent)) {
            return watcher;
        }
    }
    return new UnwatchedClipboard(
        QStringLiteral("Copied words cannot be translated here: ") +
            (whyNotWayland.isEmpty() ? QStringLiteral("this desktop session does not let programs watch "
                                                      "the clipboard.")
                                     : whyNotWayland),
        parent);
}

} // namespace dorvanik::platform
