#include "resources/Pictures.h"

#include <QPainter>
#include <QPainterPath>

namespace dorvanik::resources {

namespace {

// A closed book seen from the front, with a bookmark ribbon.
QPixmap book(int size, const QColor& cover, const QColor& mark)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const QRectF body(s * 0.18, s * 0.08, s * 0.64, s * 0.84);
    p.setPen(QPen(cover.darker(150), std::max(1.0, s / 24)));
    p.setBrush(Qt::white);
    p.drawRoundedRect(body.adjusted(s * 0.04, s * 0.02, s * 0.04, s * 0.02), s * 0.04, s * 0.04);
    p.setBrush(cover);
    p.drawRoundedRect(body, s * 0.05, s * 0.05);
    p.setPen(Qt::NoPen);
    p.setBrush(mark);
    QPainterPath ribbon;
    ribbon.moveTo(body.right() - s * 0.2, body.top());
    ribbon.lineTo(body.right() - s * 0.1, body.top());
    ribbon.lineTo(body.right() - s * 0.1, body.top() + s * 0.35);
    ribbon.lineTo(body.right() - s * 0.15, body.top() + s * 0.28);
    ribbon.lineTo(body.right() - s * 0.2, body.top() + s * 0.35);
    ribbon.closeSubpath();
    p.drawPath(ribbon);
    p.setBrush(mark);
    p.drawRect(QRectF(body.left() + s * 0.1, body.top() + s * 0.45, body.width() * 0.55, s * 0.06));
    p.drawRect(QRectF(body.left() + s * 0.1, body.top() + s * 0.58, body.width() * 0.4, s * 0.06));
    return pixmap;
}

} // namespace

QPixmap programPicture(int size)
{
    return book(size, QColor(128, 0, 0), QColor(230, 190, 60));
}

QIcon programIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 32, 48, 64}) {
        icon.addPixmap(programPicture(size));
    }
    return icon;
}

QPixmap wordListPicture(int size)
{
    return book(size, QColor(20, 90, 160), QColor(250, 220, 90));
}

QPixmap menuImage(int index)
{
    return index == 0 ? programPicture(16) : wordListPicture(16);
}

QPixmap keyboardPicture(int size, const QColor& colour)
{
    // An outlined keyboard with two rows of keys and a space bar, drawn at any size.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal unit = size / 16.0;
    p.setPen(QPen(colour, unit));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(0.5 * unit, 3.5 * unit, 15 * unit, 9 * unit), 1.5 * unit, 1.5 * unit);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    for (int row = 0; row < 2; ++row) {
        for (int column = 0; column < 6; ++column) {
            p.drawRect(QRectF((2 + column * 2.1) * unit, (5 + row * 2.2) * unit, 1.4 * unit, 1.4 * unit));
        }
    }
    p.drawRect(QRectF(4.5 * unit, 9.6 * unit, 7 * unit, 1.3 * unit));
    return pixmap;
}

QPixmap popupSkin()
{
    // A pale yellow speech bubble, 320 x 405, transparent around it: a rounded body with a soft
    // shine towards its centre and a pointer at the middle of its lower edge.
    QPixmap pixmap(320, 405);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF body(1.5, 1.5, 317, 372);
    QPainterPath bubble;
    bubble.addRoundedRect(body, 18, 18);
    QPainterPath pointer;
    pointer.moveTo(body.center().x() - 22, body.bottom() - 2);
    pointer.lineTo(body.center().x(), 403.5);
    pointer.lineTo(body.center().x() + 22, body.bottom() - 2);
    pointer.closeSubpath();
    bubble = bubble.united(pointer);
    QRadialGradient shine(body.center() - QPointF(0, 40), body.width() * 0.75);
    shine.setColorAt(0.0, QColor(255, 255, 235));
    shine.setColorAt(0.6, QColor(255, 247, 190));
    shine.setColorAt(1.0, QColor(246, 228, 140));
    p.setPen(QPen(QColor(205, 175, 80), 2));
    p.setBrush(shine);
    p.drawPath(bubble);
    return pixmap;
}

QPixmap closeImage(int size)
{
    // A red square with rounded corners and a white diagonal cross.
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    QLinearGradient red(0, 0, 0, s);
    red.setColorAt(0, QColor(235, 70, 60));
    red.setColorAt(1, QColor(185, 20, 20));
    p.setPen(QPen(QColor(130, 10, 10), std::max(1.0, s / 27)));
    p.setBrush(red);
    p.drawRoundedRect(QRectF(0.5, 0.5, s - 1, s - 1), s * 0.2, s * 0.2);
    p.setPen(QPen(Qt::white, s * 0.14, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(s * 0.3, s * 0.3), QPointF(s * 0.7, s * 0.7));
    p.drawLine(QPointF(s * 0.7, s * 0.3), QPointF(s * 0.3, s * 0.7));
    return pixmap;
}

} // namespace dorvanik::resources
