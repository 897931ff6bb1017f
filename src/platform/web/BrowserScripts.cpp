#include "platform/web/BrowserScripts.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>

// The browser scripts are resources of this static library, which a program keeps only when asked.
static void keepBrowserScripts()
{
    Q_INIT_RESOURCE(browser_scripts);
}

namespace dorvanik::platform {

namespace {

QString resourceText(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qFatal("The browser script %s is missing from the program", qPrintable(path));
    }
    return QString::fromUtf8(file.readAll());
}

} // namespace

QString browserScript(const QString& name)
{
    static const bool kept = (keepBrowserScripts(), true);
    Q_UNUSED(kept)
    return resourceText(QStringLiteral(":/dorvanik/browser/") + name);
}

QString pageStateScript()
{
    // The web channel's own client library, which Qt WebChannel keeps among its resources.
    static const QString script = resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) +
                                  QLatin1Char('\n') + browserScript(QStringLiteral("page-state.js"));
    return script;
}

QString jsString(const QString& text)
{
    // A JSON string literal is a JavaScript string literal.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(1, json.size() - 2));
}

} // namespace dorvanik::platform
