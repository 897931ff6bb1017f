#pragma once

#include <QObject>
#include <QString>

namespace dorvanik::platform {

// The one object the page scripts of a view reach, over the page's web channel in the
// application's own script world: the pages of the service, in the main world, cannot reach it.
// Its slots are what the scripts tell; each emits the matching signal, which the view handles.
class PageBridge : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // The name the scripts know it by (their channel's objects.view).
    static QString channelName() { return QStringLiteral("view"); }

    Q_INVOKABLE void selectionChanged() { Q_EMIT selectionNoticed(); }
    // A plain click on a link to another page of the document's own origin.
    Q_INVOKABLE void followLink(const QString& address) { Q_EMIT linkFollowed(address); }
    // How a page written into the document ended: "shown", "failed" or "navigate".
    Q_INVOKABLE void pageWritten(const QString& token, const QString& outcome)
    {
        Q_EMIT pageWriteEnded(token, outcome);
    }

Q_SIGNALS:
    void selectionNoticed();
    void linkFollowed(const QString& address);
    void pageWriteEnded(const QString& token, const QString& outcome);
};

} // namespace dorvanik::platform
