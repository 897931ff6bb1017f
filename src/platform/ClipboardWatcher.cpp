#include "platform/ClipboardWatcher.h"

#include "platform/x11/X11ClipboardWatcher.h"

#include <QClipboard>
#include <QGuiApplication>

namespace dorvanik::platform {

namespace {

// Where no program may watch the clipboard: it can still be emptied, and no change is reported.
class UnwatchedClipboard : public ClipboardWatcher
{
public:
    using ClipboardWatcher::ClipboardWatcher;

    bool canWatch() const override { return false; }
    void empty() override
    {
        if (QClipboard* clipboard = QGuiApplication::clipboard()) {
            clipboard->clear(QClipboard::Clipboard);
        }
    }
    void start() override {}
    void stop() override {}
};

} // namespace

ClipboardWatcher* ClipboardWatcher::create(QObject* parent)
{
    // Only an X server tells every program of a change and lets it read what another program
    // copied; elsewhere (Wayland without a data-control protocol) there is nothing to watch.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (ClipboardWatcher* watcher = x11::X11ClipboardWatcher::create(kReadLimit, parent)) {
            return watcher;
        }
    }
    return new UnwatchedClipboard(parent);
}

} // namespace dorvanik::platform
