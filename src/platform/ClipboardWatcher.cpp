#include "platform/ClipboardWatcher.h"

#include "platform/Application.h"
#include "platform/ClipboardReader.h"
#include "platform/wayland/DataControlClipboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QWidget>

namespace dorvanik::platform {

ClipboardWatcher::ClipboardWatcher(QObject* parent) : QObject(parent)
{
    // A Wayland compositor tells a program of no clipboard change while another program has the
    // focus, not even through its X server: on a Wayland desktop the clipboard is watched through
    // the compositor's data-control protocol, where it offers one.
    QString whyNotWayland;
    if (qEnvironmentVariableIsSet("WAYLAND_DISPLAY")) {
        m_wayland = wayland::DataControlClipboard::connect(kReadLimit, &whyNotWayland);
    }
    if (m_wayland) {
        connect(m_wayland.get(), &wayland::DataControlClipboard::textCopied, this,
                [this](const QString& text, bool whole) { onRead(text, whole); });
        connect(m_wayland.get(), &wayland::DataControlClipboard::changeRead, this, [this](bool offeredText) {
            if (!offeredText) {
                onRead(std::nullopt, true);
            }
        });
        return;
    }
    // An X server tells every program of a change and lets it read what another program copied
    // (a compositor without data-control, GNOME's, keeps its X server's clipboard in step).
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        m_reader = ClipboardReader::connect(kReadLimit);
    }
    if (!m_reader) {
        m_whyNot = QStringLiteral("Copied words cannot be translated here: ") +
                   (whyNotWayland.isEmpty()
                        ? QStringLiteral("this desktop session does not let programs watch the clipboard.")
                        : whyNotWayland);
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
    return m_wayland || m_reader;
}

void ClipboardWatcher::empty()
{
    if (m_wayland) {
        m_wayland->empty();
    } else if (m_reader) {
        m_reader->empty();
    } else if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        clipboard->clear(QClipboard::Clipboard);
    }
}

void ClipboardWatcher::start()
{
    m_watching = true;
    if (m_wayland) {
        m_wayland->start();
    }
}

void ClipboardWatcher::stop()
{
    m_watching = false;
    if (m_wayland) {
        m_wayland->stop();
    }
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
