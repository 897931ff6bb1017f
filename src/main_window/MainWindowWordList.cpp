// The way into the word list, and the lookups of its entries in the results view.
#include "main_window/MainWindow.h"

#include "core/SearchAddress.h"
#include "platform/web/BrowserView.h"
#include "platform/widgets/ClickWatcher.h"

#include <QAction>
#include <QLabel>

void MainWindow::bindWordList()
{
    const Controls& c = m_controls;
    using dorvanik::platform::ClickWatcher;
    connect(new ClickWatcher(c.wordListIcon), &ClickWatcher::clicked, this, &MainWindow::wordListRequested);
    connect(new ClickWatcher(c.wordListLink), &ClickWatcher::clicked, this, &MainWindow::wordListRequested);
    // The link is reached with Tab, after the results view, and shows the focus as an underline.
    c.wordListLink->setFocusPolicy(Qt::TabFocus);
    c.wordListLink->setStyleSheet(QStringLiteral("QLabel:focus { text-decoration: underline; }"));
    c.wordListIcon->setAccessibleName(c.wordListLink->text());
    connect(c.wordListAction, &QAction::triggered, this, &MainWindow::wordListRequested);
}

void MainWindow::lookUpWordListEntry(const QString& word, const QString& dictionary)
{
    // The stored dictionary is the whole lang value; the progress bar stays as it is.
    m_controls.resultsView->navigate(
        dorvanik::searchAddress(m_settings.serviceBase, word, dictionary, m_clientCode));
}
