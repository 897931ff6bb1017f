#pragma once

#include "platform/ClipboardWatcher.h"

#include <memory>
#include <optional>

namespace dorvanik::platform::x11 {

class ClipboardReader;

// The clipboard of an X server: Qt tells of each change, and the reader fetches its text over a
// connection of its own, with the password managers' hint beside it.
class X11ClipboardWatcher : public ClipboardWatcher
{
public:
    // Null when no X server can be reached.
    static X11ClipboardWatcher* create(qsizetype readLimit, QObject* parent);
    ~X11ClipboardWatcher() override;

    bool canWatch() const override { return true; }
    void empty() override;
    void start() override { m_watching = true; }
    void stop() override { m_watching = false; }

private:
    X11ClipboardWatcher(std::unique_ptr<ClipboardReader> reader, QObject* parent);
    void onChanged();
    void onRead(const std::optional<QString>& text, bool whole, const QByteArray& passwordManagerHint);

    std::unique_ptr<ClipboardReader> m_reader;
    bool m_watching = false;
};

} // namespace dorvanik::platform::x11
