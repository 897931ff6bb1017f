#include "platform/web/PageSnapshot.h"

#include <QPainter>
#include <QWidget>

namespace dorvanik::platform {

namespace {

// A picture over the view, through which the mouse reaches the view. It is not opaque, so the view
// below it is still painted, and tells when its page has been drawn.
class SnapshotCover : public QWidget
{
public:
    SnapshotCover(const QPixmap& picture, QWidget* parent) : QWidget(parent), m_picture(picture)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFocusPolicy(Qt::NoFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.drawPixmap(0, 0, m_picture);
    }

private:
    const QPixmap m_picture;
};

} // namespace

void PageSnapshot::take(QWidget* view, const QUrl& address)
{
    if (m_cover) {
        return;
    }
    m_picture = view->grab();
    m_address = address;
}

bool PageSnapshot::fits(const QWidget* widget) const
{
    return m_picture.deviceIndependentSize() == QSizeF(widget->size());
}

void PageSnapshot::showOver(QWidget* widget)
{
    if (m_cover || m_picture.isNull() || !fits(widget)) {
        return;
    }
    m_pageLoaded = false;
    m_cover = new SnapshotCover(m_picture, widget);
    m_cover->setGeometry(widget->rect());
    m_cover->show();
}

void PageSnapshot::drop()
{
    m_pageLoaded = false;
    if (m_cover) {
        // Not deleted here: this may be called from inside the view's own painting.
        m_cover->hide();
        m_cover->deleteLater();
        m_cover = nullptr;
    }
    m_picture = QPixmap();
    m_address.clear();
}

} // namespace dorvanik::platform
