#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>

#include <chrono>
#include <optional>

class QProcessEnvironment;

namespace dorvanik {

// How long the program waits, hidden in the notification area with no popup showing, before it
// lets its pages go: DORVANIK_REST_AFTER_SECONDS, a whole number of seconds (0: at once), or
// "never". Anything else gives the default, with a warning in `warnings`.
inline constexpr std::chrono::seconds kDefaultRestAfter{30};
std::optional<std::chrono::milliseconds> restAfter(const QProcessEnvironment& environment,
                                                   QStringList* warnings = nullptr);

// When the program may rest: its main window hidden and no popup showing, for the whole wait.
// Any window shown again ends the wait; resting itself ends as the windows show their pages.
class RestingSchedule : public QObject
{
    Q_OBJECT

public:
    // Nothing as the wait: never rest.
    explicit RestingSchedule(std::optional<std::chrono::milliseconds> wait, QObject* parent = nullptr);

    void setMainWindowShown(bool shown);
    void setPopupShown(bool shown);

    // Whether the wait runs now.
    bool waiting() const { return m_timer.isActive(); }

Q_SIGNALS:
    // Let the pages go that no window shows.
    void restNow();

private:
    void reconsider();

    std::optional<std::chrono::milliseconds> m_wait;
    QTimer m_timer;
    bool m_mainWindowShown = true;
    bool m_popupShown = false;
    bool m_rested = false; // told to rest since a window last showed
};

} // namespace dorvanik
