#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace dorvanik::platform {

// Watches the clipboard (never the primary selection that selecting text sets) and reads the text
// of every change without waiting on the program that owns it: the text arrives later, through
// textCopied. A copy that offers no text reaches no slot. Beside the text, each change's password
// managers' hint is read, so that the rules can pass over a copied password.
//
// One implementation per kind of session, chosen in create(): the Wayland compositor's (its
// data-control protocol), the X server's, or, where nothing can watch the clipboard, one that only
// empties it and never reports a change.
class ClipboardWatcher : public QObject
{
    Q_OBJECT

public:
    // The most of a copied text that is read, in bytes; a longer text arrives cut.
    static constexpr qsizetype kReadLimit = 64 * 1024;

    // The watcher this session allows, owned by `parent`.
    static ClipboardWatcher* create(QObject* parent);

    // Whether this session lets a program watch the clipboard (an X server does, and so does a
    // Wayland compositor with a data-control protocol); when it does not, whyNot() tells the user
    // why, in a sentence.
    virtual bool canWatch() const = 0;
    virtual QString whyNot() const { return {}; }
    // Empties the clipboard: whatever was copied before is gone.
    virtual void empty() = 0;
    // From now on every change of the clipboard is read; stop() ends that.
    virtual void start() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    // The text of a change, from its start, and whether it is whole (false: cut at kReadLimit),
    // with the data of the password managers' hint the copy offers beside it (its
    // x-kde-passwordManagerHint; empty when it offers none).
    void textCopied(const QString& text, bool whole, const QByteArray& passwordManagerHint);
    // A change has been dealt with: its text was read (offeredText), or it offered none, or its
    // owner did not answer in time.
    void changeRead(bool offeredText);

protected:
    using QObject::QObject;
};

} // namespace dorvanik::platform
