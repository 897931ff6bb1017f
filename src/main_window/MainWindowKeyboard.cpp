// The keyboard: Tab visits every control of the window in one fixed order, and a page in a
// browser view hands the keyboard back into that order when Tab leaves its last link.
#include "main_window/MainWindow.h"

#include "platform/web/BrowserView.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

bool MainWindow::focusNextPrevChild(bool next)
{
    const Controls& c = m_controls;
    // The engine makes a view's keyboard target late, and anew for some pages, so that Qt's own
    // chain would put the views last: the order is kept here instead.
    const QList<QWidget*> order = {
        c.toPashtoLanguageButton,
        c.toPashtoWordEdit,
        c.toPashtoSearchButton,
        c.fromPashtoSearchButton,
        c.pashtoWordEdit,
        c.fromPashtoLanguageButton,
        c.resultsView,
        c.wordListLink,
        c.translateCopiedWordCheck,
        c.noticesBanner,
    };
    QWidget* focus = QApplication::focusWidget();
    qsizetype at = -1;
    for (qsizetype i = 0; i < order.size(); ++i) {
        if (focus && (order[i] == focus || order[i]->isAncestorOf(focus))) {
            at = i;
        }
    }
    if (at < 0) {
        return Window::focusNextPrevChild(next);
    }
    const qsizetype step = next ? 1 : order.size() - 1;
    for (qsizetype i = (at + step) % order.size(); i != at; i = (i + step) % order.size()) {
        if (order[i]->isVisible() && order[i]->isEnabled()) {
            order[i]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
    return true;
}
