#include "platform/widgets/AccessKeyLabel.h"

#include <QPainter>
#include <QStyle>

namespace dorvanik::platform {

QSize AccessKeyLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return fontMetrics().size(Qt::TextShowMnemonic, text()) +
           QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}

void AccessKeyLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), int(alignment()) | Qt::TextShowMnemonic, palette(),
                          isEnabled(), text(), foregroundRole());
}

} // namespace dorvanik::platform
