#pragma once

#include "core/Settings.h"

#include <QObject>
#include <QString>

class PopupWindow;

namespace dorvanik::platform {
class ClipboardWatcher;
}

namespace dorvanik {

// Clipboard quick translation, the one owner of the flow: the clipboard watcher reports a copied
// text, the copied-word rule reads it, and a single word is looked up in the popup, placed in the
// bottom right corner of the screen: a word in Arabic script from Pashto to English, every other
// from English to Pashto. Made at start-up, where it empties the clipboard; the main window lends
// it its option through setEnabled().
class ClipboardTranslation : public QObject
{
    Q_OBJECT

public:
    ClipboardTranslation(const ServiceSettings& settings, PopupWindow& popup, QObject* parent = nullptr);
    ~ClipboardTranslation() override;

    // Whether this desktop session lets the program watch the clipboard at all; when it does not,
    // unavailableNotice() says so beside the option.
    bool canWatch() const;
    QString unavailableNotice() const;

    // What the last change left: the copied text, trimmed. A copy marked secret leaves nothing:
    // this stays what the change before it left.
    const QString& lastCopiedText() const { return m_lastCopiedText; }
    platform::ClipboardWatcher* clipboardWatcher() const { return m_watcher; }

public Q_SLOTS:
    // The option "Translate a word when I copy it into the clipboard". Ticked, it readies the
    // popup for the first copied word.
    void setEnabled(bool enabled);

private:
    void onTextCopied(const QString& text, bool whole, const QByteArray& passwordManagerHint);

    ServiceSettings m_settings;
    PopupWindow& m_popup;
    platform::ClipboardWatcher* m_watcher;
    QString m_lastCopiedText;
    bool m_enabled = false;
};

} // namespace dorvanik
