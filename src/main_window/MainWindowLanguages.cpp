// The language pickers: the hidden language list page fills both language menus; the "..."
// buttons pop them up; a chosen name becomes its panel's language.
#include "main_window/MainWindow.h"

#include "core/LanguageList.h"
#include "core/SearchAddress.h"
#include "core/TextLines.h"
#include "platform/Dialogs.h"
#include "platform/web/BrowserView.h"

#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

using dorvanik::platform::DocumentContent;

namespace {

// Gives the menu's items access keys, as a menu does when it opens; the markers stay.
void giveAccessKeys(QMenu* menu)
{
    const QList<QAction*> items = menu->actions();
    QStringList captions;
    for (const QAction* item : items) {
        captions += item->isSeparator() ? dorvanik::kSeparatorCaption.toString() : item->text();
    }
    const QStringList keyed = dorvanik::withAccessKeys(captions);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!items.at(i)->isSeparator()) {
            items.at(i)->setText(keyed.at(i));
        }
    }
}

// Fills an emptied menu with the lines of one list of the page, or fails when the page lacks it.
dorvanik::Result<void> fillLanguageMenu(QMenu* menu, const DocumentContent& page, QStringView listId)
{
    const std::optional<QString> names = page.elements.value(listId.toString());
    if (!names) {
        return dorvanik::Error{dorvanik::missingLanguageListMessage(listId)};
    }
    for (const QString& line : dorvanik::splitLines(*names)) {
        if (line == dorvanik::kSeparatorCaption) {
            menu->addSeparator();
        } else {
            menu->addAction(line);
        }
    }
    return {};
}

} // namespace

void MainWindow::bindLanguagePickers()
{
    const Controls& c = m_controls;
    connect(c.languageListPage, &dorvanik::platform::BrowserView::loadFinished, this, [this] {
        m_controls.languageListPage->readDocument(
            {dorvanik::kToPashtoListId.toString(), dorvanik::kFromPashtoListId.toString()},
            [this](const DocumentContent& page) {
                // The engine's answer arrives in its own callback: the report waits for the next turn.
                if (const auto filled = fillLanguageMenus(page); !filled) {
                    dorvanik::platform::showErrorReportLater(filled.error().message);
                }
            });
    });
    bindLanguagePicker(c.toPashtoLanguageButton, c.toPashtoLanguageMenu, c.toPashtoLanguageLabel,
                       m_toPashtoLanguage);
    bindLanguagePicker(c.fromPashtoLanguageButton, c.fromPashtoLanguageMenu, c.fromPashtoLanguageLabel,
                       m_fromPashtoLanguage);
}

void MainWindow::bindLanguagePicker(QPushButton* button, QMenu* menu, QLabel* label,
                                    dorvanik::Language& chosen)
{
    connect(button, &QPushButton::clicked, this, [this, menu] { openLanguageMenu(menu); });
    connect(menu, &QMenu::aboutToShow, menu, [menu] { giveAccessKeys(menu); });
    // The panel keeps the language; the caption goes into the label as the menu holds it,
    // access-key marker included.
    connect(menu, &QMenu::triggered, label, [label, &chosen](const QAction* item) {
        chosen = dorvanik::Language::ofCaption(item->text());
        label->setText(item->text());
        label->adjustSize();
    });
}

void MainWindow::fetchLanguageList()
{
    m_controls.languageListPage->navigate(dorvanik::languageListAddress(m_settings.serviceBase));
}

void MainWindow::openLanguageMenu(QMenu* menu)
{
    if (menu->isEmpty()) {
        // The list may arrive while the message is up; the menu then pops up filled.
        fetchLanguageList();
        dorvanik::platform::showMessage(QStringLiteral(
            "Loading languages. If it takes too long, please check your internet connection."));
    }
    if (!menu->isEmpty()) {
        menu->popup(QCursor::pos());
    }
}

dorvanik::Result<void> MainWindow::fillLanguageMenus(const DocumentContent& page)
{
    if (!dorvanik::isLanguageListPage(page.text)) {
        return {};
    }
    const Controls& c = m_controls;
    c.toPashtoLanguageMenu->clear();
    c.fromPashtoLanguageMenu->clear();
    // A missing first list leaves the second menu as emptied: the steps after a failure do not run.
    if (auto filled = fillLanguageMenu(c.toPashtoLanguageMenu, page, dorvanik::kToPashtoListId); !filled) {
        return filled;
    }
    return fillLanguageMenu(c.fromPashtoLanguageMenu, page, dorvanik::kFromPashtoListId);
}
