#include "word_list/WordListWindow.h"

#include "core/WordListFile.h"
#include "platform/Dialogs.h"
#include "platform/widgets/Layout.h"
#include "word_list/WordListExporter.h"
#include "word_list/WordListTable.h"

#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>

using dorvanik::WordListTable;

using dorvanik::platform::pixelFont;
using dorvanik::platform::place;

WordListWindow::WordListWindow(QWidget* parent)
    : WordListWindow(dorvanik::ServiceSettings{dorvanik::defaultServiceBase(), dorvanik::defaultServiceBase(),
                                               dorvanik::defaultClientCode()},
                     parent)
{}

WordListWindow::WordListWindow(const dorvanik::ServiceSettings& settings, QWidget* parent)
    : Window(parent), m_exporter(new dorvanik::WordListExporter(settings, this))
{
    setObjectName(QStringLiteral("wordListWindow"));
    setWindowTitle(QStringLiteral("My Word List"));
    // A dialog frame: not resizable, only a close button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    setFont(pixelFont(QStringLiteral("Tahoma"), 11));
    buildControls();
    setFixedSize(410, 432);
}

WordListWindow::~WordListWindow() = default;

void WordListWindow::buildControls()
{
    Controls& c = m_controls;
    auto* clientArea = new QWidget(this);
    clientArea->setFixedSize(410, 432);
    setCentralWidget(clientArea);

    auto* hint =
        place(new QLabel(QStringLiteral("Click on a word to see it's meaning:"), clientArea), 8, 16, 298, 23);
    hint->setFont(pixelFont(QStringLiteral("Tahoma"), 19));

    c.wordTable = place(new WordListTable(clientArea), 2, 48, 406, 343);
    c.wordTable->setObjectName(QStringLiteral("wordTable"));
    // Pashto words come from a face that has every letter of Pashto.
    QFont tableFont = pixelFont(QStringLiteral("Times New Roman"), 19);
    tableFont.setFamilies({QStringLiteral("Times New Roman"), QStringLiteral("Noto Naskh Arabic")});
    c.wordTable->setFont(tableFont);
    c.wordTable->setAccessibleName(hint->text());
    connect(c.wordTable, &WordListTable::rowChosen, this, &WordListWindow::chooseEntry);

    c.closeButton = place(new QPushButton(QStringLiteral("Close"), clientArea), 208, 394, 109, 34);
    c.closeButton->setFont(pixelFont(QStringLiteral("Tahoma"), 19));
    c.deleteAllButton =
        place(new QPushButton(QStringLiteral("Delete ALL words"), clientArea), 56, 394, 146, 34);
    c.deleteAllButton->setFont(pixelFont(QStringLiteral("Tahoma"), 16));
    setTabOrder(c.wordTable, c.closeButton);
    setTabOrder(c.closeButton, c.deleteAllButton);

    c.wordMenu = new QMenu(this);
    c.wordMenu->setObjectName(QStringLiteral("wordMenu"));
    c.exportAction = c.wordMenu->addAction(QStringLiteral("&Export…"));
    c.wordMenu->addSeparator();
    c.sendToAnkiAction = c.wordMenu->addAction(QStringLiteral("Send to &Anki…"));
    c.ankiDeckAction = c.wordMenu->addAction(QStringLiteral("Anki &Deck…"));
    connect(c.sendToAnkiAction, &QAction::triggered, this, &WordListWindow::chooseWordsForAnki);
    connect(c.ankiDeckAction, &QAction::triggered, this, &WordListWindow::ankiDeckChangeRequested);
    connect(c.wordTable, &WordListTable::menuRequested, this, &WordListWindow::showWordMenu);
    connect(c.exportAction, &QAction::triggered, this,
            [this] { m_exporter->exportRows(m_controls.wordTable->rows()); });

    connect(c.closeButton, &QPushButton::clicked, this, &QWidget::close);
    connect(c.deleteAllButton, &QPushButton::clicked, this,
            [this] { dorvanik::platform::reportIfFailed(deleteAllWords()); });
}

dorvanik::Result<void> WordListWindow::open(const QWidget* owner)
{
    WordListTable* table = m_controls.wordTable;
    table->setRows({});
    auto read = dorvanik::readWordList(dorvanik::wordListPath());
    if (!read) {
        return read.error();
    }
    if (!read.value()) {
        dorvanik::platform::showMessage(QStringLiteral("No words have been saved to your list yet.\n\r"
                                                       "Add words to your list and try again."));
        return {};
    }
    table->setRows(std::move(*read.value()));
    if (!m_placed) {
        placeOver(owner);
        m_placed = true;
    }
    show();
    raise();
    activateWindow();
    table->setFocus(Qt::ActiveWindowFocusReason);
    return {};
}

dorvanik::Result<void> WordListWindow::deleteAllWords()
{
    if (!dorvanik::platform::askYesCancel(QStringLiteral("Delete all words in the list?"))) {
        return {};
    }
    // A list that could not be deleted keeps its rows: they are still in the file.
    if (auto deleted = dorvanik::deleteWordList(dorvanik::wordListPath()); !deleted) {
        return deleted;
    }
    m_controls.wordTable->setRows({});
    return {};
}

void WordListWindow::chooseEntry(int row)
{
    const dorvanik::WordListRow entry = m_controls.wordTable->rows().at(static_cast<size_t>(row));
    Q_EMIT entryChosen(entry.word, entry.dictionary);
    close();
}

void WordListWindow::showWordMenu(const QPoint& globalPosition)
{
    // An empty list has nothing to export; one export runs at a time.
    m_controls.exportAction->setEnabled(!m_controls.wordTable->rows().empty() && !m_exporter->isBusy());
    m_controls.sendToAnkiAction->setEnabled(!m_controls.wordTable->rows().empty());
    m_controls.wordMenu->popup(globalPosition);
}

void WordListWindow::chooseWordsForAnki()
{
    // A copy: the list may be read again while the box is up.
    const dorvanik::WordListRows rows = m_controls.wordTable->rows();
    QStringList words;
    for (const dorvanik::WordListRow& row : rows) {
        words.append(row.word);
    }
    const auto ticked = dorvanik::platform::askPick(
        {QStringLiteral("Send to Anki"), QStringLiteral("The words to send to Anki as cards:"), words});
    if (!ticked) {
        return;
    }
    dorvanik::WordListRows chosen;
    for (const int i : *ticked) {
        chosen.push_back(rows.at(static_cast<size_t>(i)));
    }
    Q_EMIT sendToAnkiRequested(chosen);
}

void WordListWindow::placeOver(const QWidget* owner)
{
    if (!owner) {
        return;
    }
    // Before the first showing the frame is unknown: it is taken to be as wide as the owner's.
    const QRect ownerFrame = owner->frameGeometry();
    const QSize frame = size() + (ownerFrame.size() - owner->size());
    QPoint topLeft(ownerFrame.left() + (ownerFrame.width() - frame.width()) / 2,
                   ownerFrame.top() + (ownerFrame.height() - frame.height()) / 2);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QPoint origin = screen->virtualGeometry().topLeft();
        topLeft = QPoint(std::max(topLeft.x(), origin.x()), std::max(topLeft.y(), origin.y()));
    }
    move(topLeft);
}
