#include "startup/WindowLinks.h"

#include "clipboard_translation/ClipboardTranslation.h"
#include "main_window/MainWindow.h"
#include "platform/Dialogs.h"
#include "word_list/WordListWindow.h"

#include <QCheckBox>

namespace dorvanik {

void linkWordList(MainWindow& mainWindow, WordListWindow& wordListWindow)
{
    QObject::connect(
        &mainWindow, &MainWindow::wordListRequested, &wordListWindow,
        [&mainWindow, &wordListWindow] { platform::reportIfFailed(wordListWindow.open(&mainWindow)); });
    QObject::connect(&wordListWindow, &WordListWindow::entryChosen, &mainWindow,
                     &MainWindow::lookUpWordListEntry);
}

void linkClipboardTranslation(MainWindow& mainWindow, ClipboardTranslation& translation)
{
    QCheckBox* option = mainWindow.controls().translateCopiedWordCheck;
    translation.setEnabled(option->isChecked());
    QObject::connect(option, &QCheckBox::toggled, &translation, &ClipboardTranslation::setEnabled);
    if (!translation.canWatch()) {
        mainWindow.showClipboardNotice(translation.unavailableNotice());
    }
}

} // namespace dorvanik
