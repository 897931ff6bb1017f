#pragma once

#include "platform/ClipboardWatcher.h"

#include <memory>

namespace dorvanik::platform::wayland {

class DataControlClipboard;

// The clipboard of a Wayland desktop, through the compositor's data-control protocol on a
// connection of its own.
class WaylandClipboardWatcher : public ClipboardWatcher
{
public:
    // Null where no compositor can be reached or it offers no data-control protocol; whyNot then
    // says why, as the end of a sentence.
    static WaylandClipboardWatcher* create(qsizetype readLimit, QObject* parent, QString* whyNot);
    ~WaylandClipboardWatcher() override;

    bool canWatch() const override { return true; }
    void empty() override;
    void start() override;
    void stop() override;

private:
    WaylandClipboardWatcher(std::unique_ptr<DataControlClipboard> clipboard, QObject* parent);

    std::unique_ptr<DataControlClipboard> m_clipboard;
};

} // namespace dorvanik::platform::wayland
