// The history of lookups in the Word menu: a step back and forward, the newest lookups, and their
// clearing. What each asks for is decided where the history lives; the window only asks.
#include "main_window/MainWindow.h"

#include "core/SearchAddress.h"
#include "platform/web/BrowserView.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>

void MainWindow::buildHistoryMenu()
{
    Controls& c = m_controls;
    c.wordMenu->addSeparator();
    c.backAction = c.wordMenu->addAction(QStringLiteral("Back"));
    c.backAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Left));
    c.forwardAction = c.wordMenu->addAction(QStringLiteral("Forward"));
    c.forwardAction->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Right));
    c.historyMenu = c.wordMenu->addMenu(QStringLiteral("History"));
    c.clearHistoryAction = new QAction(QStringLiteral("Clear history"), this);
    showHistory({});
}

void MainWindow::bindHistory()
{
    const Controls& c = m_controls;
    connect(c.backAction, &QAction::triggered, this, [this] { Q_EMIT historyStepRequested(false); });
    connect(c.forwardAction, &QAction::triggered, this, [this] { Q_EMIT historyStepRequested(true); });
    connect(c.resultsView, &dorvanik::platform::BrowserView::historyStepRequested, this,
            &MainWindow::historyStepRequested);
    connect(c.clearHistoryAction, &QAction::triggered, this, &MainWindow::historyClearRequested);
}

void MainWindow::lookUpAgain(const QString& word, const QString& dictionary)
{
    m_controls.resultsView->navigate(
        dorvanik::searchAddress(m_settings.serviceBase, word, dictionary, m_clientCode));
}

void MainWindow::showHistory(const dorvanik::HistoryEntries& newestFirst)
{
    QMenu* menu = m_controls.historyMenu;
    // The actions of the lookups are the menu's own; "Clear history" stays.
    for (QAction* action : menu->actions()) {
        menu->removeAction(action);
        if (action != m_controls.clearHistoryAction) {
            action->deleteLater();
        }
    }
    if (newestFirst.empty()) {
        menu->addAction(QStringLiteral("No lookups yet"))->setEnabled(false);
    }
    for (const dorvanik::HistoryEntry& entry : newestFirst) {
        QAction* action = menu->addAction(dorvanik::historyCaption(entry));
        connect(action, &QAction::triggered, this,
                [this, entry] { Q_EMIT historyEntryChosen(entry.word, entry.dictionary); });
    }
    menu->addSeparator();
    menu->addAction(m_controls.clearHistoryAction);
    m_controls.clearHistoryAction->setEnabled(!newestFirst.empty());
}
