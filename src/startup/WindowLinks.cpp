#include "startup/WindowLinks.h"

#include "main_window/MainWindow.h"
#include "word_list/WordListWindow.h"

namespace dorvanik {

void linkWordList(MainWindow& mainWindow, WordListWindow& wordListWindow)
{
    mainWindow.wordListRequested = [&mainWindow, &wordListWindow] {
        wordListWindow.open(&mainWindow);
    };
    wordListWindow.entryChosen = [&mainWindow](const QString& word, const QString& dictionary) {
        mainWindow.lookUpWordListEntry(word, dictionary);
    };
}

} // namespace dorvanik
