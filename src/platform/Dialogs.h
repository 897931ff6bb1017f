#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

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

// The general error report, the one place that shows an error to the user: the text, with "."
// added when its last character sorts above ".", an error icon and the application title.
void showErrorReport(const QString& text);
QString errorReportText(const QString& text);

// The same report on the next turn of the event loop, for a handler that runs inside the browser
// engine's own callback, where no modal box may open.
void showErrorReportLater(const QString& text);

// Shows the error of a failed result (anything with ok() and error().message) in the general error
// report; returns whether it failed.
template <typename R> bool reportIfFailed(const R& result)
{
    if (result.ok()) {
        return false;
    }
    showErrorReport(result.error().message);
    return true;
}

// The Yes/Cancel question; true for Yes.
bool askYesCancel(const QString& text);

// Test seam: while a hook is set no box is shown; the hook sees each box and answers it
// (true stands for Yes or OK).
using MessageHook = std::function<bool(const ShownMessage&)>;
void setMessageHook(MessageHook hook);

// The desktop's dialog that chooses a file to save into, over the active window. It asks nothing
// about a file that exists already: the caller asks that question itself.
struct SaveFileRequest
{
    QString caption;
    QString suggestedPath;
    QStringList filters; // "CSV (*.csv)"
};

struct SaveFileAnswer
{
    QString path;
    QString filter; // the one of the request's filters chosen with it
};

// The chosen file, or nothing when the user cancelled.
std::optional<SaveFileAnswer> askSaveFileName(const SaveFileRequest& request);

// Test seam: while a hook is set no file dialog is shown; the hook sees each request and answers.
using SaveFileHook = std::function<std::optional<SaveFileAnswer>(const SaveFileRequest&)>;
void setSaveFileHook(SaveFileHook hook);

// A box that asks for one name from a list, or another typed in its place (Anki's deck, say).
struct ChoiceRequest
{
    QString caption;
    QString label;
    QStringList choices;
    QString suggested; // shown chosen at first
};

// The chosen or typed name, blanks at its ends removed, or nothing when the user cancelled or left
// it empty.
std::optional<QString> askChoice(const ChoiceRequest& request);

// Test seam: while a hook is set no box is shown; the hook sees each request and answers.
using ChoiceHook = std::function<std::optional<QString>(const ChoiceRequest&)>;
void setChoiceHook(ChoiceHook hook);

// A box that asks which of a list's items to take, each with a tick, all ticked at first.
struct PickRequest
{
    QString caption;
    QString label;
    QStringList items;
};

// The indexes of the ticked items in list order, or nothing when the user cancelled or ticked none.
std::optional<QList<int>> askPick(const PickRequest& request);

// Test seam: while a hook is set no box is shown; the hook sees each request and answers.
using PickHook = std::function<std::optional<QList<int>>(const PickRequest&)>;
void setPickHook(PickHook hook);

} // namespace dorvanik::platform
