#pragma once
// What service work that can fail returns: a value, or an error whose message is said in the
// reader's words as it stands (in the log, on the help page, in dorvanik-import's output), never a
// bool beside a string to fill.
#include <string>
#include <string_view>
#include <utility>
#include <variant>

namespace dorvanik {

struct Error
{
    std::string message;

    // The same error told after what was being done: "cannot write its cache X: disk full".
    Error after(std::string_view what) const { return Error{std::string(what) + ": " + message}; }
};

template <typename T, typename E = Error> class [[nodiscard]] Result
{
public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(E error) : state_(std::in_place_index<1>, std::move(error)) {}

    bool ok() const { return state_.index() == 0; }
    explicit operator bool() const { return ok(); }

    T& value() & { return std::get<0>(state_); }
    const T& value() const& { return std::get<0>(state_); }
    T&& value() && { return std::get<0>(std::move(state_)); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }

    const E& error() const { return std::get<1>(state_); }
    // The error's message, or nothing when there is none: for a log line or a test's report.
    std::string error_message() const { return ok() ? std::string() : error().message; }

private:
    std::variant<T, E> state_;
};

// Work that yields nothing but may fail.
template <typename E> class [[nodiscard]] Result<void, E>
{
public:
    Result() = default;
    Result(E error) : error_(std::move(error)), failed_(true) {}

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const E& error() const { return error_; }
    std::string error_message() const { return ok() ? std::string() : error_.message; }

private:
    E error_{};
    bool failed_ = false;
};

} // namespace dorvanik
