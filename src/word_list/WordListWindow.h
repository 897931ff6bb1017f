#pragma once

#include "core/Result.h"
#include "core/Settings.h"
#include "core/WordListFile.h"
#include "platform/Window.h"

class QAction;
class QMenu;
class QPushButton;

namespace dorvanik {
class WordListExporter;
class WordListTable;
} // namespace dorvanik

// The word list window: the stored entries in a two-column grid; choosing one looks it up again.
class WordListWindow : public dorvanik::platform::Window
{
    Q_OBJECT

public:
    struct Controls
    {
        dorvanik::WordListTable* wordTable = nullptr;
        QPushButton* closeButton = nullptr;
        QPushButton* deleteAllButton = nullptr;
        // The grid's context menu, and in it "Export…".
        QMenu* wordMenu = nullptr;
        QAction* exportAction = nullptr;
        // "Send to Anki…" and the choice of its deck.
        QAction* sendToAnkiAction = nullptr;
        QAction* ankiDeckAction = nullptr;
    };

    // The exported flash cards take their translations from the service `settings` name (by
    // default the bundled one).
    explicit WordListWindow(QWidget* parent = nullptr);
    explicit WordListWindow(const dorvanik::ServiceSettings& settings, QWidget* parent = nullptr);
    ~WordListWindow() override;

    const Controls& controls() const { return m_controls; }
    dorvanik::WordListExporter* exporter() const { return m_exporter; }

    // Reads the word list file into the grid and brings the window up; its first showing is
    // centred over `owner`. With no file there is only a message; a file that cannot be read is
    // its error, and the window is not brought up.
    dorvanik::Result<void> open(const QWidget* owner);
    // Asks, then deletes the word list file and empties the grid; a list that could not be deleted
    // is the error, and keeps its rows.
    dorvanik::Result<void> deleteAllWords();

Q_SIGNALS:
    // An entry was chosen: its word and dictionary. The window hides afterwards.
    void entryChosen(const QString& word, const QString& dictionary);
    // "Send to Anki…": the rows of the list the user ticked; "Anki Deck…".
    void sendToAnkiRequested(const dorvanik::WordListRows& rows);
    void ankiDeckChangeRequested();

private:
    void buildControls();
    void chooseEntry(int row);
    void placeOver(const QWidget* owner);
    void showWordMenu(const QPoint& globalPosition);
    void chooseWordsForAnki();

    Controls m_controls;
    dorvanik::WordListExporter* m_exporter = nullptr;
    bool m_placed = false;
};
