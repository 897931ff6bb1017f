#include "platform/wayland/WaylandClipboardWatcher.h"

#include "platform/wayland/DataControlClipboard.h"

namespace dorvanik::platform::wayland {

WaylandClipboardWatcher* WaylandClipboardWatcher::create(qsizetype readLimit, QObject* parent,
                                                         QString* whyNot)
{
    auto clipboard = DataControlClipboard::connect(readLimit, whyNot);
    return clipboard ? new WaylandClipboardWatcher(std::move(clipboard), parent) : nullptr;
}

WaylandClipboardWatcher::WaylandClipboardWatcher(std::unique_ptr<DataControlClipboard> clipboard,
                                                 QObject* parent)
    : ClipboardWatcher(parent), m_clipboard(std::move(clipboard))
{
    connect(m_clipboard.get(), &DataControlClipboard::textCopied, this, &ClipboardWatcher::textCopied);
    connect(m_clipboard.get(), &DataControlClipboard::changeRead, this, &ClipboardWatcher::changeRead);
}

WaylandClipboardWatcher::~WaylandClipboardWatcher() = default;

void WaylandClipboardWatcher::empty()
{
    m_clipboard->empty();
}

void WaylandClipboardWatcher::start()
{
    m_clipboard->start();
}

void WaylandClipboardWatcher::stop()
{
    m_clipboard->stop();
}

} // namespace dorvanik::platform::wayland
