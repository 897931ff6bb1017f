#pragma once

#include <QLabel>

namespace dorvanik::platform {

// A label whose text may carry an access-key marker ("&D" shows D underlined, "&&" shows "&"),
// as a menu item's caption does, without tying a shortcut to it. text() keeps the marker.
class AccessKeyLabel : public QLabel
{
public:
    using QLabel::QLabel;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace dorvanik::platform
