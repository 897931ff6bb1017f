#pragma once

#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QUrl>

class QWidget;

namespace dorvanik::platform {

// The snapshot of a view's page taken as its window went, shown over the view once the page was
// discarded, until the page loaded again has been painted (not before it has loaded).
class PageSnapshot : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Takes the snapshot of what the widget shows, the page at the address; a snapshot already
    // shown stays, since it is still waiting for its page.
    void take(QWidget* view, const QUrl& address);
    bool isTaken() const { return !m_picture.isNull(); }
    // The page the snapshot shows.
    const QUrl& address() const { return m_address; }
    // Covers the widget with the snapshot, when one of the widget's size is there.
    void showOver(QWidget* widget);
    bool isShown() const { return m_cover != nullptr; }
    // Whether it is of the widget's size (a snapshot of another size would show the page cut).
    bool fits(const QWidget* widget) const;
    // The page came back: the snapshot goes at the page's first paint from now on.
    void setPageLoaded(bool loaded) { m_pageLoaded = loaded; }
    bool waitsForPaint() const { return m_pageLoaded; }
    void drop();

private:
    QPixmap m_picture;
    QUrl m_address;
    QPointer<QWidget> m_cover;
    bool m_pageLoaded = false;
};

} // namespace dorvanik::platform
