#include "platform/Dialogs.h"

#include "platform/Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>

namespace dorvanik::platform {

namespace {

MessageHook g_hook;
QPointer<QWidget> g_returnTo;

// The caption a box carries before the application title is set: the program file's name,
// first letter capital, the rest lower case.
QString defaultCaption()
{
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toLower();
    return name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1);
}

QString caption()
{
    const auto* app = TApplication::instance();
    return app && !app->Title().isEmpty() ? app->Title() : defaultCaption();
}

bool show(MessageKind kind, const QString& text)
{
    const ShownMessage message{kind, caption(), text};
    if (g_hook) {
        return g_hook(message);
    }
    // The window that loses the activation to the box gets it back when the box closes.
    g_returnTo = QApplication::activeWindow();
    QMessageBox box;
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

void ShowMessage(const QString& text)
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

void ShowErrorReport(const QString& text)
{
    show(MessageKind::Error, errorReportText(text));
}

bool AskYesCancel(const QString& text)
{
    return show(MessageKind::Question, text);
}

void setMessageHook(MessageHook hook)
{
    g_hook = std::move(hook);
}

bool takeReturnFromModal(const QWidget* window)
{
    const bool returning = g_returnTo && g_returnTo == window;
    g_returnTo = nullptr;
    return returning;
}

} // namespace dorvanik::platform
