#pragma once

class MainWindow;
class WordListWindow;

namespace dorvanik {

// "My words list" of the main window opens the word list window, centred over the main window at
// its first showing; an entry chosen there is looked up in the main window's results view.
void linkWordList(MainWindow& mainWindow, WordListWindow& wordListWindow);

} // namespace dorvanik
