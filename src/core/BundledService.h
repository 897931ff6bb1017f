#pragma once
// When and how the client makes sure the dictionary service bundled with it is running.

#include <QList>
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

// The user ids of the sockets that listen for connections to `address` (an IPv4 address), read
// from one of the kernel's socket tables (the text of /proc/net/tcp or /proc/net/tcp6): those
// bound to the address itself, to every address, or to its IPv6 form.
QList<uint> listenerOwners(const QByteArray& socketTable, const BundledServiceAddress& address);

// What the client does about the default address, from the owners of what listens there (nothing
// when the kernel's tables could not be read) and the user the client runs as. Only a service of
// the same user is trusted: another user's program would read every word typed and could put
// its own pages and words in front of the user.
enum class BundledServicePlan
{
    UseDefault,     // a program of this user listens there
    StartAtDefault, // nothing listens there
    StartPrivately, // another user's program listens there, or who listens cannot be told
};
BundledServicePlan bundledServicePlan(const std::optional<QList<uint>>& owners, uint ownUser);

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
// When another user holds the default address and the service could not start on one of its own.
QString servicePrivateStartFailedMessage(const BundledServiceAddress& taken, const QString& why);

} // namespace dorvanik
