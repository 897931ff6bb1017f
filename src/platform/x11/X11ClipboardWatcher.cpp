#include "platform/x11/X11ClipboardWatcher.h"

#include "platform/x11/ClipboardReader.h"

#include <QClipboard>
#include <QGuiApplication>

namespace dorvanik::platform::x11 {

X11ClipboardWatcher* X11ClipboardWatcher::create(qsizetype readLimit, QObject* parent)
{
    auto reader = ClipboardReader::connect(readLimit);
    return reader ? new X11ClipboardWatcher(std::move(reader), parent) : nullptr;
}

X11ClipboardWatcher::X11ClipboardWatcher(std::unique_ptr<ClipboardReader> reader, QObject* parent)
    : ClipboardWatcher(parent), m_reader(std::move(reader))
{
    connect(m_reader.get(), &ClipboardReader::readDone, this, &X11ClipboardWatcher::onRead);
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, &X11ClipboardWatcher::onChanged);
}

X11ClipboardWatcher::~X11ClipboardWatcher() = default;

void X11ClipboardWatcher::empty()
{
    m_reader->empty();
}

void X11ClipboardWatcher::onChanged()
{
    if (m_watching) {
        m_reader->read();
    }
}

void X11ClipboardWatcher::onRead(const std::optional<QString>& text, bool whole,
                                 const QByteArray& passwordManagerHint)
{
    if (text) {
        Q_EMIT textCopied(*text, whole, passwordManagerHint);
    }
    Q_EMIT changeRead(text.has_value());
}

} // namespace dorvanik::platform::x11
