#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>
#include <optional>

struct xcb_connection_t;
class QSocketNotifier;

namespace dorvanik::platform::x11 {

// Reads the X clipboard's text over a connection of its own, one request at a time: it asks the
// owner for the text and handles the answer when it comes, so the event loop never waits on
// another program. Reads asked for while one runs fold into one more read after it. Each read asks
// first for the forms the owner offers (TARGETS), then for the password managers' hint
// (x-kde-passwordManagerHint) where it is among them, then for the text.
class ClipboardReader : public QObject
{
    Q_OBJECT

public:
    // Null when no X server can be reached.
    static std::unique_ptr<ClipboardReader> connect(qsizetype readLimit);
    ~ClipboardReader() override;

    void read();
    void empty();

Q_SIGNALS:
    // The text, or nothing when the clipboard offered none; whole is false when it was cut. The
    // hint's data comes beside it, empty when the owner offers none.
    void readDone(const std::optional<QString>& text, bool whole, const QByteArray& passwordManagerHint);

private:
    enum class State
    {
        Idle,
        AwaitingAnswer,
        ReceivingParts
    };

    ClipboardReader(xcb_connection_t* connection, qsizetype readLimit);
    // What a request asks the owner for: its forms, the hint, or the text (in m_target's form).
    enum class Asked
    {
        Targets,
        Hint,
        Text
    };

    void ask(Asked asked, int target = 0);
    quint32 askedTarget() const;
    void onTargetsAnswer(quint32 property);
    void onHintAnswer(quint32 property);
    void handleEvents();
    void handle(const void* event);
    void onAnswer(quint32 property);
    void onPart();
    void finish(std::optional<QByteArray> bytes, bool whole);
    bool isText(quint32 type) const;

    xcb_connection_t* m_connection;
    qsizetype m_readLimit;
    quint32 m_window = 0;
    quint32 m_clipboard = 0;
    quint32 m_incremental = 0;
    quint32 m_targets[3] = {};
    quint32 m_targetsTarget = 0;
    quint32 m_hintTarget = 0;
    quint32 m_properties[4] = {};
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_deadline;

    State m_state = State::Idle;
    int m_target = 0;
    Asked m_asked = Asked::Targets;
    QByteArray m_hint;  // the hint of the read under way
    int m_property = 0; // the property of the request under way, in m_properties
    int m_textTurn = 0;
    int m_formsTurn = 0;
    bool m_readAgain = false;
    QByteArray m_bytes;
    quint32 m_type = 0; // the text form the owner answered with
};

} // namespace dorvanik::platform::x11
