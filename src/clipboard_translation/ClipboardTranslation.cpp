#include "clipboard_translation/ClipboardTranslation.h"

#include "core/CopiedWord.h"
#include "core/SearchAddress.h"
#include "platform/ClipboardWatcher.h"
#include "platform/Desktop.h"
#include "popup_window/PopupWindow.h"

#include <QCoreApplication>

namespace dorvanik {

ClipboardTranslation::ClipboardTranslation(const ServiceSettings& settings, PopupWindow& popup,
                                           QObject* parent)
    : QObject(parent), m_settings(settings), m_popup(popup),
      m_watcher(platform::ClipboardWatcher::create(this))
{
    // Whatever was copied before the program started is gone.
    m_watcher->empty();
    connect(m_watcher, &platform::ClipboardWatcher::textCopied, this, &ClipboardTranslation::onTextCopied);
    // No copied word is looked up once the program is ending.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, m_watcher,
            &platform::ClipboardWatcher::stop);
    m_watcher->start();
}

ClipboardTranslation::~ClipboardTranslation() = default;

bool ClipboardTranslation::canWatch() const
{
    return m_watcher->canWatch();
}

QString ClipboardTranslation::unavailableNotice() const
{
    return m_watcher->whyNot();
}

void ClipboardTranslation::setEnabled(bool enabled)
{
    m_enabled = enabled;
    if (enabled) {
        m_popup.prepare();
    }
}

void ClipboardTranslation::onTextCopied(const QString& text, bool whole,
                                        const QByteArray& passwordManagerHint)
{
    if (isMarkedSecret(passwordManagerHint)) {
        // A password copied from a password manager: not looked up, shown, kept or written down.
        return;
    }
    const CopiedText copied = readCopiedText(text, whole);
    m_lastCopiedText = copied.lastCopiedText;
    if (!copied.isWord || !m_enabled) {
        return;
    }
    m_popup.showWord(
        m_lastCopiedText,
        searchAddress(m_settings.serviceBase, m_lastCopiedText, copied.lang, m_settings.clientCode),
        popupPosition(platform::primaryScreenArea(), m_popup.size()));
}

} // namespace dorvanik
