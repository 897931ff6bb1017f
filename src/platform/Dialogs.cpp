#include "platform/Dialogs.h"

#include "platform/Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>

namespace dorvanik::platform {

namespace {

MessageHook g_hook;
SaveFileHook g_saveFileHook;
ChoiceHook g_choiceHook;

// The caption a box carries before the application title is set: the program file's name,
// first letter capital, the rest lower case.
QString defaultCaption()
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toLower();
    return name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1);
}

QString caption()
{
    const auto* app = Application::instance();
    return app && !app->title().isEmpty() ? app->title() : defaultCaption();
}

bool show(MessageKind kind, const QString& text)
{
    const ShownMessage message{kind, caption(), text};
    if (g_hook) {
        return g_hook(message);
    }
    // Over the window the user is working in, so that the window manager places it there.
    QMessageBox box(QApplication::activeWindow());
    box.setWindowTitle(message.caption);
    box.setText(text);
    switch (kind) {
    case MessageKind::Information:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageKind::Error:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case MessageKind::Question: {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.button(QMessageBox::Yes)->setText(QStringLiteral("&Yes"));
        break;
    }
    }
    const int answer = box.exec();
    return answer == QMessageBox::Ok || answer == QMessageBox::Yes;
}

} // namespace

void showMessage(const QString& text)
{
    show(MessageKind::Information, text);
}

QString errorReportText(const QString& text)
{
    if (!text.isEmpty() && text.back() > QLatin1Char('.')) {
        return text + QLatin1Char('.');
    }
    return text;
}

void showErrorReport(const QString& text)
{
    show(MessageKind::Error, errorReportText(text));
}

void showErrorReportLater(const QString& text)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [text] { showErrorReport(text); });
}

bool askYesCancel(const QString& text)
{
    return show(MessageKind::Question, text);
}

void setMessageHook(MessageHook hook)
{
    g_hook = std::move(hook);
}

std::optional<SaveFileAnswer> askSaveFileName(const SaveFileRequest& request)
{
    if (g_saveFileHook) {
        return g_saveFileHook(request);
    }
    QString filter = request.filters.value(0);
    const QString path = QFileDialog::getSaveFileName(
        QApplication::activeWindow(), request.caption, request.suggestedPath,
        request.filters.join(QStringLiteral(";;")), &filter, QFileDialog::DontConfirmOverwrite);
    if (path.isEmpty()) {
        return std::nullopt;
    }
    return SaveFileAnswer{path, filter};
}

void setSaveFileHook(SaveFileHook hook)
{
    g_saveFileHook = std::move(hook);
}

std::optional<QString> askChoice(const ChoiceRequest& request)
{
    std::optional<QString> answer;
    if (g_choiceHook) {
        answer = g_choiceHook(request);
    } else {
        QStringList choices = request.choices;
        if (!request.suggested.isEmpty() && !choices.contains(request.suggested)) {
            choices.prepend(request.suggested);
        }
        bool ok = false;
        const QString chosen = QInputDialog::getItem(
            QApplication::activeWindow(), request.caption, request.label, choices,
            static_cast<int>(std::max<qsizetype>(0, choices.indexOf(request.suggested))), true, &ok);
        if (ok) {
            answer = chosen;
        }
    }
    if (!answer || answer->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return answer->trimmed();
}

void setChoiceHook(ChoiceHook hook)
{
    g_choiceHook = std::move(hook);
}

} // namespace dorvanik::platform
