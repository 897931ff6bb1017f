/*
 * Connects Qt events to plain callbacks and virtual handlers. KeyUpWatcher filters an edit's key
 * releases, TStatusBar lays out its panels and offers each to OnDrawPanel while painting, and
 * TForm translates activation, showing and closing into its Form handlers. Qt's own handling of
 * key releases, activation and showing still takes place.
 */
#include "platform/Controls.h"

#include "platform/Dialogs.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QStyleOption>

namespace dorvanik::platform {

KeyUpWatcher::KeyUpWatcher(QLineEdit* edit, std::function<void(int)> onKeyUp)
    : QObject(edit), m_onKeyUp(std::move(onKeyUp))
{
    edit->installEventFilter(this);
}

bool KeyUpWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyRelease) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (!key->isAutoRepeat()) {
            const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
            m_onKeyUp(enter ? kEnter : key->key());
        }
    }
    return QObject::eventFilter(watched, event);
}

TStatusBar::TStatusBar(std::vector<int> panelWidths, QWidget* parent)
    : QFrame(parent), m_widths(std::move(panelWidths))
{}

// The index must name an existing panel. With widths 100, 50 and 80 in a bar 400 wide, panel 1
// starts at 102 and panel 2 at 154; being last, panel 2 is 246 wide instead of 80.
QRect TStatusBar::panelRect(int index) const
{
    // Panels are separated by a 2-pixel gap and inset by 2 pixels from the top and bottom.
    int left = 0;
    for (int i = 0; i < index; ++i) {
        left += m_widths[static_cast<std::size_t>(i)] + 2;
    }
    const bool last = index + 1 == static_cast<int>(m_widths.size());
    const int width = last ? std::max(0, this->width() - left) : m_widths[static_cast<std::size_t>(index)];
    return QRect(left, 2, width, std::max(0, height() - 4));
}

void TStatusBar::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    for (int i = 0; i < static_cast<int>(m_widths.size()); ++i) {
        const QRect r = panelRect(i);
        // A one-pixel outline reaches one pixel past the given width and height, hence the
        // shrinking.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        // The painter is still active on the bar here, and Qt allows a widget only one at a time.
        if (OnDrawPanel) {
            OnDrawPanel(i, r);
        }
    }
}

bool TForm::event(QEvent* event)
{
    // The order matters: takeReturnFromModal is asked only about activations, not about every
    // event.
    if (event->type() == QEvent::WindowActivate && !takeReturnFromModal(this)) {
        FormActivate();
    }
    return QMainWindow::event(event);
}

void TForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, as when a minimised window is restored,
    // and do not count as FormShow.
    if (!event->spontaneous()) {
        FormShow();
    }
}

void TForm::closeEvent(QCloseEvent* event)
{
    bool canClose = true;
    FormCloseQuery(canClose);
    if (canClose) {
        event->accept();
    } else {
        event->ignore();
    }
}

void TForm::centreOnScreen()
{
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // The frame includes the title bar, and move() also places the frame, so the decorated
        // window ends up centred.
        QRect frame = frameGeometry();
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }
}

} // namespace dorvanik::platform
