#include "core/RestingSchedule.h"

#include <QProcessEnvironment>

namespace dorvanik {

std::optional<std::chrono::milliseconds> restAfter(const QProcessEnvironment& environment,
                                                   QStringList* warnings)
{
    const QString name = QStringLiteral("DORVANIK_REST_AFTER_SECONDS");
    const QString value = environment.value(name).trimmed();
    if (value.isEmpty()) {
        return kDefaultRestAfter;
    }
    if (value == QLatin1String("never")) {
        return std::nullopt;
    }
    bool isNumber = false;
    const uint seconds = value.toUInt(&isNumber);
    // A day is longer than any wait anyone means; the timer would not take much more.
    constexpr uint kLongest = 24 * 60 * 60;
    if (isNumber && seconds <= kLongest) {
        return std::chrono::seconds(seconds);
    }
    if (warnings) {
        warnings->append(name +
                         QLatin1String(" is neither a number of seconds up to 86400 nor \"never\"; "
                                       "resting after ") +
                         QString::number(kDefaultRestAfter.count()) + QLatin1String(" seconds instead."));
    }
    return kDefaultRestAfter;
}

RestingSchedule::RestingSchedule(std::optional<std::chrono::milliseconds> wait, QObject* parent)
    : QObject(parent), m_wait(wait)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_rested = true;
        Q_EMIT restNow();
    });
}

void RestingSchedule::setMainWindowShown(bool shown)
{
    m_mainWindowShown = shown;
    reconsider();
}

void RestingSchedule::setPopupShown(bool shown)
{
    m_popupShown = shown;
    reconsider();
}

void RestingSchedule::reconsider()
{
    if (m_mainWindowShown || m_popupShown) {
        m_timer.stop();
        m_rested = false;
        return;
    }
    if (m_wait && !m_rested && !m_timer.isActive()) {
        m_timer.start(*m_wait);
    }
}

} // namespace dorvanik
