#include "GuiTest.h"

#include <QHostAddress>
#include <QTcpServer>

namespace guitest {

QString unreachableBase()
{
    // A port that was free a moment ago: nothing listens there now.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:") + QString::number(port);
}

} // namespace guitest
