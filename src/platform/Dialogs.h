#pragma once

#include <QString>

#include <functional>

namespace dorvanik::platform {

enum class MessageKind
{
    Information, // a simple message: text, OK, no icon
    Error,       // the general error report: error icon, OK
    Question     // Yes (default) / Cancel
};

struct ShownMessage
{
    MessageKind kind;
    QString caption;
    QString text;
};

// A simple modal message box with the application title as caption, over the active window.
void showMessage(const QString& text);

// The general error report: the text, with "." added when its last character sorts above ".".
void showErrorReport(const QString& text);
QString errorReportText(const QString& text);

// The Yes/Cancel question; true for Yes.
bool askYesCancel(const QString& text);

// Test seam: while a hook is set no box is shown; the hook sees each box and answers it
// (true stands for Yes or OK).
using MessageHook = std::function<bool(const ShownMessage&)>;
void setMessageHook(MessageHook hook);

} // namespace dorvanik::platform
