#pragma once

class MainWindow;
class PopupWindow;
class WordListWindow;

namespace dorvanik {

class AnkiCards;
class ClipboardTranslation;
class HistorySaver;
class LookupHistory;
class RestingSchedule;

// "My words list" of the main window opens the word list window, centred over the main window at
// its first showing; an entry chosen there is looked up in the main window's results view.
void linkWordList(MainWindow& mainWindow, WordListWindow& wordListWindow);

// The main window's option switches clipboard quick translation on and off; where the session does
// not let the program watch the clipboard, the main window says so beside the option.
void linkClipboardTranslation(MainWindow& mainWindow, ClipboardTranslation& translation);

// With the main window hidden in the notification area and no popup showing, the schedule's wait
// runs; at its end the pages no window shows are let go, and the engine's renderer ends with them.
void linkResting(MainWindow& mainWindow, PopupWindow& popupWindow, RestingSchedule& schedule);

// The word list window's "Send to Anki…" sends its rows' cards into Anki; "Anki Deck…" asks for
// another deck.
void linkAnkiCards(WordListWindow& wordListWindow, AnkiCards& cards);

// Each lookup of the service the main window's results view shows (and the popup's, when
// popupLookupsJoin) joins the history, which its file keeps; the main window's steps back and
// forward and its History menu look its lookups up again, and "Clear history" empties it.
void linkHistory(MainWindow& mainWindow, PopupWindow& popupWindow, LookupHistory& history,
                 HistorySaver& saver, bool popupLookupsJoin);

} // namespace dorvanik
