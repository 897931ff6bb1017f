/*
 * Puts the program's modal boxes to the user and turns each answer into a plain value: a bool, or
 * an optional that is empty on cancel. Messages, error reports and questions all pass through
 * show(); the file, choice and pick boxes have functions of their own. Each route first looks at
 * its hook, a global of this file, and a hook that is set answers in place of the box. Choice and
 * pick answers are checked after that fork, so a hook's answer is held to the same rules as the
 * user's.
 */
#include "platform/Dialogs.h"

#include "platform/Application.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace dorvanik::platform {

namespace {

// Empty until set, which means real boxes; setting an empty hook brings them back.
MessageHook g_hook;
SaveFileHook g_saveFileHook;
ChoiceHook g_choiceHook;
PickHook g_pickHook;

// The caption a box carries before the application title is set: the program file's name,
// first letter capital, the rest lower case.
QString defaultCaption()
{
    // Only the last suffix is dropped: a program file "myApp.bin" gives "Myapp".
    const QString name = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toLower();
    return name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1);
}

QString caption()
{
    // instance() is null when the application object is of another class; the file's name then
    // serves, as it does for an empty title.
    const auto* app = Application::instance();
    return app && !app->title().isEmpty() ? app->title() : defaultCaption();
}

bool show(MessageKind kind, const QString& text)
{
    // The caption is settled before the hook is looked at, so a hook sees the one the box would
    // carry.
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
    // For a question only Yes gives true; Escape and closing the box count as Cancel.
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
    // Compares character codes: letters and digits come after the full stop, so "Disk full"
    // becomes "Disk full.", while a text ending in ".", "!" or ")" stays as it is.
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
    // Runs once control is back in the event loop, so the caller finishes first. The text is
    // captured by value because the caller's string may be gone by then.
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
    // Goes in as the filter selected at first and comes back as the one the user chose; with no
    // filters it starts empty.
    QString filter = request.filters.value(0);
    // The dialog accepts an existing file without a question, so asking about an overwrite is left
    // to the caller.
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
        // A suggestion missing from the choices goes in front so that it can be preselected: A and
        // B with C suggested become C, A, B.
        if (!request.suggested.isEmpty() && !choices.contains(request.suggested)) {
            choices.prepend(request.suggested);
        }
        bool ok = false;
        // An empty suggestion that is not among the choices has index -1, which is raised to 0,
        // the first row. The list is editable, so the answer may be a text that is not among the
        // choices.
        const QString chosen = QInputDialog::getItem(
            QApplication::activeWindow(), request.caption, request.label, choices,
            static_cast<int>(std::max<qsizetype>(0, choices.indexOf(request.suggested))), true, &ok);
        if (ok) {
            answer = chosen;
        }
    }
    // A blank answer counts as a cancel, and any other loses its outer spaces, whether it came
    // from the box or the hook.
    if (!answer || answer->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return answer->trimmed();
}

void setChoiceHook(ChoiceHook hook)
{
    g_choiceHook = std::move(hook);
}

std::optional<QList<int>> askPick(const PickRequest& request)
{
    std::optional<QList<int>> answer;
    if (g_pickHook) {
        answer = g_pickHook(request);
    } else {
        // The box owns the widgets made below and takes them along at the end of this block, so
        // the ticks are read before that.
        QDialog box(QApplication::activeWindow());
        box.setWindowTitle(request.caption);
        auto* layout = new QVBoxLayout(&box);
        auto* label = new QLabel(request.label, &box);
        layout->addWidget(label);
        auto* list = new QListWidget(&box);
        list->setObjectName(QStringLiteral("pickList"));
        label->setBuddy(list);
        for (const QString& text : request.items) {
            auto* item = new QListWidgetItem(text, list);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
            // An item shows a tick box only once it has a check state; starting ticked, OK pressed
            // at once takes them all.
            item->setCheckState(Qt::Checked);
        }
        list->setCurrentRow(0);
        layout->addWidget(list);
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
        // Space ticks or unticks the current word; one click ticks them all or none.
        QPushButton* all = buttons->addButton(QStringLiteral("Tick &All"), QDialogButtonBox::ActionRole);
        QPushButton* none = buttons->addButton(QStringLiteral("Tick &None"), QDialogButtonBox::ActionRole);
        const auto tickAll = [list](Qt::CheckState state) {
            for (int i = 0; i < list->count(); ++i) {
                list->item(i)->setCheckState(state);
            }
        };
        // Buttons of the action role neither accept nor reject, so the box stays open after a
        // click on them.
        QObject::connect(all, &QPushButton::clicked, &box, [tickAll] { tickAll(Qt::Checked); });
        QObject::connect(none, &QPushButton::clicked, &box, [tickAll] { tickAll(Qt::Unchecked); });
        QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
        layout->addWidget(buttons);
        list->setFocus();
        if (box.exec() == QDialog::Accepted) {
            QList<int> ticked;
            for (int i = 0; i < list->count(); ++i) {
                if (list->item(i)->checkState() == Qt::Checked) {
                    // The answer holds positions in request.items, in rising order: the first and
                    // third ticked give 0 and 2.
                    ticked.append(i);
                }
            }
            answer = ticked;
        }
    }
    // OK with nothing ticked is the same as a cancel, so a caller that gets a list finds at least
    // one position in it.
    if (!answer || answer->isEmpty()) {
        return std::nullopt;
    }
    return answer;
}

void setPickHook(PickHook hook)
{
    g_pickHook = std::move(hook);
}

} // namespace dorvanik::platform
