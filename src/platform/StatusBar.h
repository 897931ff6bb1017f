#pragma once

#include <QFrame>
#include <QRect>

#include <functional>
#include <vector>

namespace dorvanik::platform {

// A status bar of fixed-width panels whose drawing is left to the program; the last panel reaches
// to the right edge.
class StatusBar : public QFrame
{
public:
    StatusBar(std::vector<int> panelWidths, QWidget* parent);
    QRect panelRect(int index) const;

    // Runs each time a panel is drawn.
    std::function<void(int index, const QRect& rect)> panelDrawn;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<int> m_widths;
};

} // namespace dorvanik::platform
