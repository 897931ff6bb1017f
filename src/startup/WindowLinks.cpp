#include "startup/WindowLinks.h"

#include "anki_cards/AnkiCards.h"
#include "clipboard_translation/ClipboardTranslation.h"
#include "core/RestingSchedule.h"
#include "main_window/MainWindow.h"
#include "platform/Dialogs.h"
#include "platform/web/BrowserView.h"
#include "popup_window/PopupWindow.h"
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

void linkResting(MainWindow& mainWindow, PopupWindow& popupWindow, RestingSchedule& schedule)
{
    schedule.setMainWindowShown(mainWindow.isVisible());
    schedule.setPopupShown(popupWindow.isVisible());
    QObject::connect(&mainWindow, &MainWindow::shownChanged, &schedule, &RestingSchedule::setMainWindowShown);
    QObject::connect(&popupWindow, &PopupWindow::shownChanged, &schedule, &RestingSchedule::setPopupShown);
    QObject::connect(&schedule, &RestingSchedule::restNow, &schedule,
                     &platform::BrowserView::discardUnseenPages);
}

void linkAnkiCards(WordListWindow& wordListWindow, AnkiCards& cards)
{
    QObject::connect(&wordListWindow, &WordListWindow::sendToAnkiRequested, &cards, &AnkiCards::send);
    QObject::connect(&wordListWindow, &WordListWindow::ankiDeckChangeRequested, &cards,
                     &AnkiCards::changeDeck);
}

} // namespace dorvanik
