#pragma once

#include <QObject>

#include <functional>

class QLineEdit;

namespace dorvanik::platform {

// Key releases of an edit control: Enter and Return arrive as key code 13, and the releases that
// auto-repeat sends while a key is held are dropped, so a held key gives one release.
class KeyUpWatcher : public QObject
{
public:
    static constexpr int kEnter = 13;
    KeyUpWatcher(QLineEdit* edit, std::function<void(int key)> onKeyUp);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(int)> m_onKeyUp;
};

} // namespace dorvanik::platform
