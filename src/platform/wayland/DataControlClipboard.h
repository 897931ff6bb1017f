#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

namespace dorvanik::platform::wayland {

// Watches the regular clipboard of a Wayland session (never the primary selection that selecting
// text sets) through the compositor's data-control protocol, on a Wayland connection of its own:
// a compositor tells an ordinary program of no clipboard change while another program has the
// focus. The text of each change is read from its owner through a pipe, without waiting on it:
// the event loop goes on while the owner writes, and an owner that takes too long is given up.
class DataControlClipboard : public QObject
{
    Q_OBJECT

public:
    // Connects to the session's compositor (WAYLAND_DISPLAY) and binds its data-control protocol,
    // the standard one where offered, else the wlroots one. Null where there is no compositor or it
    // offers neither; whyNot then says why, in the user's words, as the end of a sentence ("this
    // desktop's compositor lets no program watch the clipboard."). A text longer than readLimit
    // bytes arrives cut.
    static std::unique_ptr<DataControlClipboard> connect(qsizetype readLimit, QString* whyNot = nullptr);
    ~DataControlClipboard() override;

    // The name of the protocol in use, such as "ext_data_control_manager_v1".
    QString protocolName() const;

    // Empties the clipboard: whatever was copied before is gone. Returns once the compositor has
    // dealt with it.
    void empty();
    // From now on every change of the clipboard is read; stop() ends that.
    void start();
    void stop();

Q_SIGNALS:
    // The text of a change, from its start, and whether it is whole (false: cut at the limit),
    // with the data of the x-kde-passwordManagerHint the offer names beside it (empty when none).
    void textCopied(const QString& text, bool whole, const QByteArray& passwordManagerHint);
    // A change has been dealt with: its text was read (offeredText), or it offered none, or its
    // owner did not answer in time.
    void changeRead(bool offeredText);

private:
    class Session;
    explicit DataControlClipboard(std::unique_ptr<Session> session);

    std::unique_ptr<Session> m_session;
};

} // namespace dorvanik::platform::wayland
