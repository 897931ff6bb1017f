#include "core/BundledService.h"

#include "core/Settings.h"

#include <QByteArray>
#include <QProcessEnvironment>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstring>

namespace dorvanik {

namespace {

constexpr QByteArrayView kListenState = "0A";

std::optional<std::array<unsigned char, 4>> ipv4Bytes(const QString& host)
{
    const QStringList parts = host.split(QLatin1Char('.'));
    if (parts.size() != 4) {
        return std::nullopt;
    }
    std::array<unsigned char, 4> bytes{};
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const uint value = parts[i].toUInt(&ok);
        if (!ok || value > 255) {
            return std::nullopt;
        }
        bytes[static_cast<std::size_t>(i)] = static_cast<unsigned char>(value);
    }
    return bytes;
}

// The table writes an address as 32-bit words in hexadecimal, each in the machine's own byte
// order: the bytes in memory of those words are the address in network order.
std::optional<QByteArray> tableAddressBytes(const QByteArray& hex)
{
    if (hex.size() != 8 && hex.size() != 32) {
        return std::nullopt;
    }
    QByteArray bytes;
    for (qsizetype at = 0; at < hex.size(); at += 8) {
        bool ok = false;
        const quint32 word = hex.mid(at, 8).toUInt(&ok, 16);
        if (!ok) {
            return std::nullopt;
        }
        char memory[4];
        std::memcpy(memory, &word, sizeof memory);
        bytes.append(memory, sizeof memory);
    }
    return bytes;
}

bool takesConnectionsTo(const QByteArray& bound, const std::array<unsigned char, 4>& target)
{
    const QByteArray v4(reinterpret_cast<const char*>(target.data()), 4);
    if (bound.size() == 4) {
        return bound == v4 || bound == QByteArray(4, '\0');
    }
    // In the IPv6 table: "::" (which takes IPv4 connections too unless it is IPv6-only, which the
    // table does not tell: counted) and the IPv4-mapped form of the address.
    static const QByteArray kMapped = QByteArray(10, '\0') + QByteArray(2, '\xff');
    return bound == QByteArray(16, '\0') || bound == kMapped + v4;
}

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

QList<uint> listenerOwners(const QByteArray& socketTable, const BundledServiceAddress& address)
{
    QList<uint> owners;
    const auto target = ipv4Bytes(address.host);
    if (!target) {
        return owners;
    }
    // "sl local_address rem_address st tx_queue:rx_queue tr:tm->when retrnsmt uid ...", the first
    // line naming the columns.
    for (const QByteArray& line : socketTable.split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 8 || fields[3] != kListenState) {
            continue;
        }
        const QByteArray& local = fields[1];
        const qsizetype colon = local.indexOf(':');
        bool portOk = false;
        bool uidOk = false;
        const uint port = colon < 0 ? 0 : local.mid(colon + 1).toUInt(&portOk, 16);
        const uint uid = fields[7].toUInt(&uidOk);
        const auto bound = colon < 0 ? std::nullopt : tableAddressBytes(local.left(colon));
        if (portOk && uidOk && bound && port == address.port && takesConnectionsTo(*bound, *target)) {
            owners.append(uid);
        }
    }
    return owners;
}

BundledServicePlan bundledServicePlan(const std::optional<QList<uint>>& owners, uint ownUser)
{
    if (!owners) {
        return BundledServicePlan::StartPrivately;
    }
    if (owners->isEmpty()) {
        return BundledServicePlan::StartAtDefault;
    }
    const bool allOurs =
        std::all_of(owners->begin(), owners->end(), [ownUser](uint uid) { return uid == ownUser; });
    return allOurs ? BundledServicePlan::UseDefault : BundledServicePlan::StartPrivately;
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

QString servicePrivateStartFailedMessage(const BundledServiceAddress& taken, const QString& why)
{
    return QLatin1String("Another user's program holds the address of the dictionary service, ") +
           hostPort(taken) +
           QLatin1String(", and the dictionary service that comes with Dorvanik could not be started on "
                         "an address of its own: ") +
           why + QLatin1String(". Searches show the offline page.");
}

} // namespace dorvanik
