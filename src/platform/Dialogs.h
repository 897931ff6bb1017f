#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace dorvanik::platform {

enum class MessageKind
{
    Information, // ShowMessage: text, OK, no icon
    Error,       // the general error report: error icon, OK
    Question     // Yes (default) / Cancel
};

struct ShownMessage
{
    MessageKind kind;
    QString caption;
    QString text;
};

// A simple modal message box with the application title as caption.
void ShowMessage(const QString& text);

// The general error report: the text, with "." added when its last character sorts above ".".
void ShowErrorReport(const QString& text);
QString errorReportText(const QString& text);

// The Yes/Cancel question; true for Yes.
bool AskYesCancel(const QString& text);

// Test seam: while a hook is set no box is shown; the hook sees each box and answers it
// (true stands for Yes or OK).
using MessageHook = std::function<bool(const ShownMessage&)>;
void setMessageHook(MessageHook hook);

// The window that was active when the last of our boxes opened; its return to activity when
// the box closes is no activation of its own. Taken once.
bool takeReturnFromModal(const QWidget* window);

} // namespace dorvanik::platform
