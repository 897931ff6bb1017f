#include "word_list/WordListTable.h"

#include <QAbstractTableModel>
#include <QContextMenuEvent>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

namespace dorvanik {

namespace {
constexpr int kDictionaryColumn = 1;
}

// The rows as the grid shows them; a list of 100,000 entries is taken over whole, not item by item.
class WordListModel : public QAbstractTableModel
{
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setRows(WordListRows rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const WordListRows& rows() const { return m_rows; }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : 2; }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || (role != Qt::DisplayRole && role != Qt::ToolTipRole)) {
            return {};
        }
        const WordListRow& row = m_rows.at(static_cast<size_t>(index.row()));
        return index.column() == 0 ? row.word : row.dictionary;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
            return QAbstractTableModel::headerData(section, orientation, role);
        }
        return section == 0 ? QStringLiteral("Word") : QStringLiteral("Dictionary");
    }

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

private:
    WordListRows m_rows;
};

WordListTable::WordListTable(QWidget* parent) : QTableView(parent), m_model(new WordListModel(this))
{
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setTabKeyNavigation(false);
    setWordWrap(false);
    setShowGrid(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    QHeaderView* rowsHeader = verticalHeader();
    rowsHeader->hide();
    rowsHeader->setMinimumSectionSize(1);
    rowsHeader->setDefaultSectionSize(28);
    rowsHeader->setSectionResizeMode(QHeaderView::Fixed);

    // The title row selects nothing; only the border between the titles can be dragged.
    QHeaderView* titles = horizontalHeader();
    titles->setSectionsClickable(false);
    titles->setHighlightSections(false);
    titles->setSectionsMovable(false);
    titles->setSectionResizeMode(0, QHeaderView::Interactive);
    titles->setStretchLastSection(true);
    titles->resizeSection(0, 150);
}

void WordListTable::setRows(WordListRows rows)
{
    setUpdatesEnabled(false);
    m_model->setRows(std::move(rows));
    if (m_model->rowCount() > 0) {
        selectionModel()->setCurrentIndex(m_model->index(0, kDictionaryColumn),
                                          QItemSelectionModel::ClearAndSelect);
    }
    setUpdatesEnabled(true);
}

const WordListRows& WordListTable::rows() const
{
    return m_model->rows();
}

void WordListTable::choose(int row)
{
    if (row < 0 || row >= m_model->rowCount()) {
        return;
    }
    selectionModel()->setCurrentIndex(m_model->index(row, kDictionaryColumn),
                                      QItemSelectionModel::ClearAndSelect);
    Q_EMIT rowChosen(row);
}

void WordListTable::mousePressEvent(QMouseEvent* event)
{
    const QModelIndex cell = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && cell.isValid()) {
        choose(cell.row());
    }
    event->accept();
}

void WordListTable::mouseMoveEvent(QMouseEvent* event)
{
    // Dragging over the rows selects nothing.
    event->accept();
}

void WordListTable::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The first press of a double click has chosen its row already.
    event->accept();
}

void WordListTable::keyPressEvent(QKeyEvent* event)
{
    const bool menuKey = event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier;
    const bool shiftF10 = event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier;
    if (menuKey || shiftF10) {
        // The menu opens over the current row, or at the top of the grid when there is none.
        const QRect cell = visualRect(currentIndex());
        const QPoint at = cell.isValid() ? cell.center() : QPoint(viewport()->width() / 2, 0);
        Q_EMIT menuRequested(viewport()->mapToGlobal(at));
        event->accept();
        return;
    }
    static const QHash<int, CursorAction> moves = {
        {Qt::Key_Up, MoveUp},       {Qt::Key_Down, MoveDown},     {Qt::Key_Left, MoveLeft},
        {Qt::Key_Right, MoveRight}, {Qt::Key_PageUp, MovePageUp}, {Qt::Key_PageDown, MovePageDown},
        {Qt::Key_Home, MoveHome},   {Qt::Key_End, MoveEnd},
    };
    const auto move = moves.constFind(event->key());
    if (move == moves.constEnd()) {
        QTableView::keyPressEvent(event);
        return;
    }
    // A key aimed at another cell chooses that cell's row; one aimed past the edge does nothing.
    const QModelIndex next = moveCursor(*move, event->modifiers());
    if (next.isValid() && next != currentIndex()) {
        choose(next.row());
    }
    event->accept();
}

void WordListTable::contextMenuEvent(QContextMenuEvent* event)
{
    // The keyboard's ways to the menu are taken in keyPressEvent, where Shift+F10 arrives too.
    if (event->reason() == QContextMenuEvent::Mouse) {
        Q_EMIT menuRequested(event->globalPos());
    }
    event->accept();
}

void WordListTable::wheelEvent(QWheelEvent* event)
{
    const int turn = event->angleDelta().y();
    if (turn != 0 && currentIndex().isValid()) {
        const int row = currentIndex().row() + (turn > 0 ? -1 : 1);
        if (row >= 0 && row < m_model->rowCount()) {
            choose(row);
        }
    }
    event->accept();
}

} // namespace dorvanik
