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

} // namespace dorvanik::resources
