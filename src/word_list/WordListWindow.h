#pragma once

#include "core/Result.h"
#include "platform/Window.h"

class QPushButton;

namespace dorvanik {
class WordListTable;
}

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
    };

    explicit WordListWindow(QWidget* parent = nullptr);
    ~WordListWindow() override;

    const Controls& controls() const { return m_controls; }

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

private:
    void buildControls();
    void chooseEntry(int row);
    void placeOver(const QWidget* owner);

    Controls m_controls;
    bool m_placed = false;
};
