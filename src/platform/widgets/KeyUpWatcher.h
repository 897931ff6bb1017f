#pragma once

#include <QObject>

class QLineEdit;

namespace dorvanik::platform {

// Key releases of an edit control: Enter and Return arrive as key code 13, and the releases that
// auto-repeat sends while a key is held are dropped, so a held key gives one release.
class KeyUpWatcher : public QObject
{
    Q_OBJECT

public:
    static constexpr int kEnter = 13;
    explicit KeyUpWatcher(QLineEdit* edit);

Q_SIGNALS:
    void keyReleased(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace dorvanik::platform
