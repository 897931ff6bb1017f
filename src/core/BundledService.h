#pragma once
// When and how the client makes sure the dictionary service bundled with it is running.

#include <QString>
#include <QStringList>

#include <optional>

class QByteArray;
class QProcessEnvironment;

namespace dorvanik {

struct BundledServiceAddress
{
    QString host; // an IP literal on loopback
    quint16 port = 0;
};

// Where the client may start the bundled service itself: only at the default loopback address,
// and only when the user has not chosen a service (DORVANIK_SERVICE_BASE unset or empty). A
// service address the user set is never started by the client.
std::optional<BundledServiceAddress> bundledServiceAddress(const QProcessEnvironment& environment);

// The service's program, first found first: installed beside the client (both in PREFIX/bin),
// else in the build tree the client was built in.
QStringList bundledServicePrograms(const QString& clientDirectory);

// The arguments that start it on that address.
QStringList bundledServiceArguments(const BundledServiceAddress& address);

// Whether an answer's header comes from the bundled service (which names itself in "Server"),
// rather than from another program that took its address.
bool isBundledServiceAnswer(const QByteArray& header);

// What the user reads when the address is taken, or the service cannot be started.
QString serviceAddressTakenMessage(const BundledServiceAddress& address);
QString serviceNotStartedMessage(const BundledServiceAddress& address, const QString& why);

} // namespace dorvanik
