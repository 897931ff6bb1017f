#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace dorvanik::platform {

class ClipboardReader;
namespace wayland {
class DataControlClipboard;
}

// Watches the clipboard (never the primary selection that selecting text sets) and reads the text
// of every change without waiting on the program that owns it: the text arrives later, through
// textCopied. A copy that offers no text reaches no handler.
class ClipboardWatcher : public QObject
{
    Q_OBJECT

public:
    // The most of a copied text that is read, in bytes; a longer text arrives cut.
    static constexpr qsizetype kReadLimit = 64 * 1024;

    explicit ClipboardWatcher(QObject* parent = nullptr);
    ~ClipboardWatcher() override;

    // Whether this session lets a program watch the clipboard (an X server does, and so does a
    // Wayland compositor with a data-control protocol); when it does not, whyNot() tells the user
    // why, in a sentence.
    bool canWatch() const;
    QString whyNot() const { return m_whyNot; }
    // Empties the clipboard: whatever was copied before is gone.
    void empty();
    // From now on every change of the clipboard is read; stop() ends that.
    void start();
    void stop();

    // The text of a change, from its start, and whether it is whole (false: cut at kReadLimit).
    // Runs through the error dispatcher.
    std::function<void(const QString& text, bool whole)> textCopied;

Q_SIGNALS:
    // A change has been dealt with: its text was read (offeredText), or it offered none, or its
    // owner did not answer in time.
    void changeRead(bool offeredText);

private:
    void onChanged();
    void onRead(const std::optional<QString>& text, bool whole);

    std::unique_ptr<wayland::DataControlClipboard> m_wayland;
    std::unique_ptr<ClipboardReader> m_reader;
    bool m_watching = false;
    QString m_whyNot;
};

} // namespace dorvanik::platform
