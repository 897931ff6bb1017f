#include "core/Settings.h"

#include <QProcessEnvironment>
#include <QStringList>
#include <QUrl>

namespace dorvanik {

QString defaultServiceBase()
{
    return QStringLiteral("http://127.0.0.1:8428");
}

QString defaultClientCode()
{
    return QStringLiteral("4286");
}

std::optional<QString> canonicalBase(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment() ||
        (!url.path().isEmpty() && url.path() != QLatin1String("/"))) {
        return std::nullopt;
    }
    // The engine reports addresses without a default port and with an IPv6 host in brackets: the
    // base is written the same way, so that the add-to-list prefix matches what the guard sees.
    QString host = url.host(QUrl::FullyEncoded).toLower();
    if (host.contains(QLatin1Char(':'))) {
        host = QLatin1Char('[') + host + QLatin1Char(']');
    }
    QString base = scheme + QLatin1String("://") + host;
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    if (url.port() != -1 && url.port() != defaultPort) {
        base += QLatin1Char(':') + QString::number(url.port());
    }
    return base;
}

namespace {

QString baseFrom(const QProcessEnvironment& environment, const QString& name, QStringList* warnings)
{
    const QString value = environment.value(name);
    if (value.isEmpty()) {
        return defaultServiceBase();
    }
    if (const auto base = canonicalBase(value)) {
        return *base;
    }
    if (warnings) {
        warnings->append(name + QLatin1String(" is not an http or https address such as ") +
                         defaultServiceBase() + QLatin1String("; using ") + defaultServiceBase() +
                         QLatin1String(" instead."));
    }
    return defaultServiceBase();
}

} // namespace

ServiceSettings serviceSettings(const QProcessEnvironment& environment, QStringList* warnings)
{
    return ServiceSettings{
        baseFrom(environment, QStringLiteral("DORVANIK_SERVICE_BASE"), warnings),
        baseFrom(environment, QStringLiteral("DORVANIK_SITE_BASE"), warnings),
        defaultClientCode(),
    };
}

} // namespace dorvanik
