#pragma once

#include <QFrame>
#include <QRect>

#include <vector>

namespace dorvanik::platform {

// A status bar of fixed-width panels whose drawing is left to the program; the last panel reaches
// to the right edge.
class StatusBar : public QFrame
{
    Q_OBJECT

public:
    StatusBar(std::vector<int> panelWidths, QWidget* parent);
    QRect panelRect(int index) const;

Q_SIGNALS:
    // Each time a panel is drawn.
    void panelDrawn(int index, const QRect& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<int> m_widths;
};

} // namespace dorvanik::platform
