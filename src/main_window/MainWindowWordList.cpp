// The way into the word list, and the lookups of its entries in the results view.
#include "main_window/MainWindow.h"

#include "lookup/SearchAddress.h"
#include "platform/BrowserView.h"
#include "platform/ClickWatcher.h"

#include <QAction>
#include <QLabel>

void MainWindow::bindWordList()
{
    const Controls& c = m_controls;
    const auto requestWordList = [this] {
        if (wordListRequested) {
            wordListRequested();
        }
    };
    new dorvanik::platform::ClickWatcher(c.wordListIcon, requestWordList);
    new dorvanik::platform::ClickWatcher(c.wordListLink, requestWordList);
    // The link is reached with Tab, after the results view, and shows the focus as an underline.
    c.wordListLink->setFocusPolicy(Qt::TabFocus);
    c.wordListLink->setStyleSheet(QStringLiteral("QLabel:focus { text-decoration: underline; }"));
    c.wordListIcon->setAccessibleName(c.wordListLink->text());
    connect(c.wordListAction, &QAction::triggered, this, requestWordList);
}

void MainWindow::lookUpWordListEntry(const QString& word, const QString& dictionary)
{
    // The stored dictionary is the whole lang value; the progress bar stays as it is.
    m_controls.resultsView->navigate(
        dorvanik::searchAddress(m_settings.serviceBase, word, dictionary, m_clientCode));
}
