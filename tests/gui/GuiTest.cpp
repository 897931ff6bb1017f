#include "GuiTest.h"

#include "platform/web/BrowserView.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>
#include <QWebEnginePage>

namespace guitest {

PrivateHome::PrivateHome()
{
    qputenv("XDG_DATA_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/data")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_dir.path() + QStringLiteral("/config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_dir.path()));
}

bool waitUntil(const std::function<bool()>& done, int timeoutMs)
{
    if (done()) {
        return true;
    }
    // The engine's work on this thread runs as the loop's events: the loop waits for them rather
    // than sleeping between looks, so that a page load is not drawn out by the waiting itself.
    QEventLoop loop;
    QElapsedTimer clock;
    clock.start();
    QTimer tick;
    tick.setInterval(5);
    QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
        if (done() || clock.elapsed() > timeoutMs) {
            loop.quit();
        }
    });
    tick.start();
    loop.exec();
    return done();
}

QString unreachableBase()
{
    // A port that was free a moment ago: nothing listens there now.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:") + QString::number(port);
}

QString pageText(dorvanik::platform::BrowserView* view)
{
    // The engine answers later; the answer may outlive this wait.
    auto answer = std::make_shared<std::optional<QString>>();
    view->readDocument({}, [answer](const dorvanik::platform::DocumentContent& c) { *answer = c.text; });
    if (!waitUntil([&] { return answer->has_value(); }, 5000)) {
        qWarning("The page text did not arrive");
        return {};
    }
    return **answer;
}

QVariant evaluate(dorvanik::platform::BrowserView* view, const QString& script)
{
    auto answer = std::make_shared<std::optional<QVariant>>();
    view->enginePage()->runJavaScript(script, [answer](const QVariant& v) { *answer = v; });
    if (!waitUntil([&] { return answer->has_value(); }, 5000)) {
        return {};
    }
    return **answer;
}

bool loadAndWait(dorvanik::platform::BrowserView* view, const QString& address)
{
    const QUrl expected = QUrl::fromEncoded(address.toUtf8(), QUrl::TolerantMode);
    bool loaded = false;
    // A page of the same origin may be written into the document, with no load of the engine's.
    const auto connection = QObject::connect(view, &dorvanik::platform::BrowserView::loadFinished, [&] {
        if (view->url() == expected) {
            loaded = true;
        }
    });
    view->navigate(address);
    const bool ok = waitUntil([&] { return loaded; }, 15000);
    QObject::disconnect(connection);
    return ok;
}

} // namespace guitest
