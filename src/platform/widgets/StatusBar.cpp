#include "platform/widgets/StatusBar.h"

#include <QPainter>

#include <algorithm>

namespace dorvanik::platform {

StatusBar::StatusBar(std::vector<int> panelWidths, QWidget* parent)
    : QFrame(parent), m_widths(std::move(panelWidths))
{}

QRect StatusBar::panelRect(int index) const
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

void StatusBar::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Mid));
    for (int i = 0; i < static_cast<int>(m_widths.size()); ++i) {
        const QRect r = panelRect(i);
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        Q_EMIT panelDrawn(i, r);
    }
}

} // namespace dorvanik::platform
