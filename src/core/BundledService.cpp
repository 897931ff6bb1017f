#include "core/BundledService.h"

#include "core/Settings.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QUrl>

namespace dorvanik {

namespace {

QString hostPort(const BundledServiceAddress& address)
{
    return address.host + QLatin1Char(':') + QString::number(address.port);
}

} // namespace

std::optional<BundledServiceAddress> bundledServiceAddress(const QProcessEnvironment& environment)
{
    if (!environment.value(QStringLiteral("DORVANIK_SERVICE_BASE")).isEmpty()) {
        return std::nullopt;
    }
    const QUrl base(defaultServiceBase());
    return BundledServiceAddress{base.host(), static_cast<quint16>(base.port())};
}

QStringList bundledServicePrograms(const QString& clientDirectory)
{
    return {
        clientDirectory + QLatin1String("/dorvanik-service"),
        clientDirectory + QLatin1String("/../../service/dorvanik-service"),
    };
}

QStringList bundledServiceArguments(const BundledServiceAddress& address)
{
    return {QStringLiteral("--listen"), hostPort(address)};
}

bool isBundledServiceAnswer(const QByteArray& header)
{
    // Field names are case-insensitive; the value is the service's own.
    for (const QByteArray& line : header.split('\n')) {
        const QByteArray field = line.trimmed();
        const int colon = field.indexOf(':');
        if (colon > 0 && field.left(colon).trimmed().toLower() == "server" &&
            field.mid(colon + 1).trimmed() == "dorvanik-service") {
            return true;
        }
    }
    return false;
}

QString serviceAddressTakenMessage(const BundledServiceAddress& address)
{
    return QLatin1String("Another program already uses the address of the dictionary service, ") +
           hostPort(address) +
           QLatin1String(", so the dictionary that comes with Dorvanik cannot start there. Close that "
                         "program and start Dorvanik again, or set DORVANIK_SERVICE_BASE to the "
                         "address of a dictionary service.");
}

QString serviceNotStartedMessage(const BundledServiceAddress& address, const QString& why)
{
    return QLatin1String("Nothing answers at http://") + hostPort(address) +
           QLatin1String(" and the dictionary service that comes with Dorvanik could not be started: ") +
           why +
           QLatin1String(". Searches show the offline page until a service answers there "
                         "(check that dorvanik-service is installed beside dorvanik).");
}

} // namespace dorvanik
