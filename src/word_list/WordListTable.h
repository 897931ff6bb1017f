#pragma once

#include "core/WordListFile.h"

#include <QTableView>

class QAbstractTableModel;

namespace dorvanik {

class WordListModel;

// The read-only two-column grid of the word list: a title row "Word", "Dictionary" and one row
// per entry. The current cell stays in the "Dictionary" column. A user's move to another cell (a
// click on an entry row, the current one included; a navigation key; a turn of the wheel, one
// row up or down) chooses the row it lands on; filling the grid chooses nothing.
class WordListTable : public QTableView
{
    Q_OBJECT

public:
    explicit WordListTable(QWidget* parent);

    // Replaces the rows in one batch; the first entry becomes the current row.
    void setRows(WordListRows rows);
    const WordListRows& rows() const;

Q_SIGNALS:
    void rowChosen(int row);
    // The grid's context menu is asked for, with the right button, the Menu key or Shift+F10; it
    // opens at `globalPosition`.
    void menuRequested(const QPoint& globalPosition);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void choose(int row);

    WordListModel* m_model;
};

} // namespace dorvanik
