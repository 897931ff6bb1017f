#pragma once

#include <QString>

#include <stdexcept>

namespace dorvanik::platform {

// The platform's error: raised by a failing operation inside an event handler, it ends that
// handler and reaches the user through the general error report.
class UserError : public std::runtime_error
{
public:
    explicit UserError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message)
    {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Raises the error of a failed rule; does nothing on success.
template <typename R> void raiseIfError(const R& result)
{
    if (!result.ok()) {
        throw UserError(result.error().message);
    }
}

} // namespace dorvanik::platform
