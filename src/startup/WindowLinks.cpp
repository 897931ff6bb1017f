#include "startup/WindowLinks.h"

#include "anki_cards/AnkiCards.h"
#include "clipboard_translation/ClipboardTranslation.h"
#include "core/HistorySaver.h"
#include "core/LookupHistory.h"
#include "core/RestingSchedule.h"
#include "main_window/MainWindow.h"
#include "platform/Dialogs.h"
#include "platform/web/BrowserView.h"
#include "popup_window/PopupWindow.h"
#include "word_list/WordListWindow.h"

#include <QCheckBox>
#include <QUrl>

#include <utility>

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

void linkHistory(MainWindow& mainWindow, PopupWindow& popupWindow, LookupHistory& history,
                 HistorySaver& saver, bool popupLookupsJoin)
{
    const QString serviceBase = mainWindow.settings().serviceBase;
    const auto recordShown = [&history, serviceBase](platform::BrowserView* view,
                                                     LookupHistory::Standing standing) {
        QObject::connect(view, &platform::BrowserView::loadFinished, &history,
                         [&history, view, serviceBase, standing] {
                             if (const auto lookup =
                                     lookupOfAddress(serviceBase, view->url().toString(QUrl::FullyEncoded))) {
                                 history.record(*lookup, standing);
                             }
                         });
    };
    recordShown(mainWindow.controls().resultsView, LookupHistory::Standing::MovesHere);
    if (popupLookupsJoin) {
        recordShown(popupWindow.resultsView(), LookupHistory::Standing::StaysPut);
    }

    mainWindow.showHistory(history.newest());
    QObject::connect(&history, &LookupHistory::changed, &history, [&mainWindow, &history, &saver] {
        mainWindow.showHistory(history.newest());
        saver.save(history.entries());
    });
    QObject::connect(&mainWindow, &MainWindow::historyStepRequested, &history,
                     [&mainWindow, &history](bool forward) {
                         if (const auto lookup = forward ? history.forward() : history.back()) {
                             mainWindow.lookUpAgain(lookup->word, lookup->dictionary);
                         }
                     });
    QObject::connect(&mainWindow, &MainWindow::historyEntryChosen, &mainWindow, &MainWindow::lookUpAgain);
    QObject::connect(&mainWindow, &MainWindow::historyClearRequested, &history, &LookupHistory::clear);
    // Told once a session: a disk that cannot take the history would otherwise speak at every lookup.
    // (The saver says each failure on standard error.)
    QObject::connect(&saver, &HistorySaver::saveFailed, &saver,
                     [told = false](const QString& message) mutable {
                         if (!std::exchange(told, true)) {
                             platform::showErrorReportLater(message);
                         }
                     });
}

} // namespace dorvanik
