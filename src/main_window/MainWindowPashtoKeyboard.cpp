// The on-screen Pashto keyboard: a button beside the Pashto word field, and Ctrl+Shift+K, open
// and close it; it types into that field and stands beside the panel, over the results view,
// where it hides neither the field nor the list of words under it.
#include "main_window/MainWindow.h"

#include "core/PashtoKeyboard.h"
#include "platform/web/BrowserView.h"
#include "platform/widgets/OnScreenKeyboard.h"
#include "resources/Pictures.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QShortcut>
#include <QToolButton>

using dorvanik::platform::OnScreenKey;
using dorvanik::platform::OnScreenKeyboard;

namespace {

QList<QList<OnScreenKey>> pashtoKeys()
{
    QList<QList<OnScreenKey>> rows;
    for (const QList<dorvanik::PashtoKey>& row : dorvanik::pashtoKeyboardRows()) {
        QList<OnScreenKey>& keys = rows.emplace_back();
        for (const dorvanik::PashtoKey& key : row) {
            keys.append(OnScreenKey{key.plain, key.shifted, dorvanik::isPashtoOnlyLetter(key.plain),
                                    dorvanik::isPashtoOnlyLetter(key.shifted)});
        }
    }
    return rows;
}

} // namespace

void MainWindow::bindPashtoKeyboard()
{
    Controls& c = m_controls;
    const QKeySequence shortcut(Qt::CTRL | Qt::SHIFT | Qt::Key_K);

    // In the gap between the field's caption and the field.
    c.pashtoKeyboardButton = new QToolButton(c.fromPashtoPanel);
    c.pashtoKeyboardButton->setObjectName(QStringLiteral("pashtoKeyboardButton"));
    c.pashtoKeyboardButton->setGeometry(165, 48, 31, 31);
    QIcon picture;
    // Drawn anew at twice the size for screens of twice the density.
    for (const int size : {20, 40}) {
        picture.addPixmap(dorvanik::resources::keyboardPicture(size, palette().color(QPalette::ButtonText)));
    }
    c.pashtoKeyboardButton->setIcon(picture);
    c.pashtoKeyboardButton->setIconSize(QSize(20, 20));
    c.pashtoKeyboardButton->setCheckable(true);
    // A click leaves the keyboard (the real one) in the field.
    c.pashtoKeyboardButton->setFocusPolicy(Qt::NoFocus);
    c.pashtoKeyboardButton->setToolTip(
        QStringLiteral("Pashto keyboard (%1)").arg(shortcut.toString(QKeySequence::NativeText)));
    c.pashtoKeyboardButton->setAccessibleName(QStringLiteral("Pashto keyboard"));

    c.pashtoKeyboard = new OnScreenKeyboard(c.pashtoWordEdit, pashtoKeys(),
                                            QStringLiteral("letters only Pashto has"), centralWidget());
    // Beside the panel, at its top, over the results view: the page's first lines stay in sight.
    const QRect results = c.resultsView->geometry();
    c.pashtoKeyboard->move(results.left() + (results.width() - c.pashtoKeyboard->width()) / 2,
                           c.fromPashtoPanel->y());

    connect(c.pashtoKeyboardButton, &QToolButton::toggled, c.pashtoKeyboard, [this](bool open) {
        if (open) {
            m_controls.pashtoKeyboard->raise();
        }
        m_controls.pashtoKeyboard->setVisible(open);
    });
    connect(c.pashtoKeyboard, &OnScreenKeyboard::shownChanged, c.pashtoKeyboardButton,
            &QToolButton::setChecked);

    c.pashtoKeyboardShortcut = new QShortcut(shortcut, this);
    connect(c.pashtoKeyboardShortcut, &QShortcut::activated, this, &MainWindow::togglePashtoKeyboard);
}

void MainWindow::togglePashtoKeyboard()
{
    const Controls& c = m_controls;
    const bool open = !c.pashtoKeyboard->isVisibleTo(this);
    c.pashtoKeyboardButton->setChecked(open);
    // Opened from the keyboard, it is to be typed with at once: the field takes the keys.
    if (open) {
        c.pashtoWordEdit->setFocus(Qt::ShortcutFocusReason);
    }
}
