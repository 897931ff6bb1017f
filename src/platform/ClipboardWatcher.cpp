#include "platform/ClipboardWatcher.h"

#include "platform/Application.h"
#include "platform/ClipboardReader.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

namespace dorvanik::platform {

ClipboardWatcher::ClipboardWatcher(QObject* parent) : QObject(parent)
{
    // Only an X server tells every program of a change and lets it read what another program
    // copied; elsewhere (Wayland without a data-control protocol) there is nothing to watch.
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_reader = ClipboardReader::connect(kReadLimit);
    }
    if (m_reader) {
        m_reader->done = [this](const std::optional<QString>& text, bool whole) {
            onRead(text, whole);
        };
        connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &ClipboardWatcher::onChanged);
    }
}

ClipboardWatcher::~ClipboardWatcher() = default;

bool ClipboardWatcher::canWatch() const
{
    return m_reader != nullptr;
}

void ClipboardWatcher::empty()
{
    if (m_reader) {
        m_reader->empty();
    } else if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear(QClipboard::Clipboard);
    }
}

void ClipboardWatcher::start()
{
    m_watching = true;
}

void ClipboardWatcher::stop()
{
    m_watching = false;
}

void ClipboardWatcher::onChanged()
{
    if (m_watching) {
        m_reader->read();
    }
}

void ClipboardWatcher::onRead(const std::optional<QString>& text, bool whole)
{
    if (text && textCopied) {
        runEngineHandler([&] { textCopied(*text, whole); });
    }
    Q_EMIT changeRead(text.has_value());
}

} // namespace dorvanik::platform
