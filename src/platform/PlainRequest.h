#pragma once
// A plain GET to the dictionary service outside a browser view: the address as it goes on the
// wire, no cookies sent or kept, redirections not followed, given up when it stalls; and an
// answer cut off once it grows past a bound.
#include <QNetworkRequest>
#include <QString>

#include <chrono>

class QNetworkReply;

namespace dorvanik::platform {

QNetworkRequest plainRequest(const QString& address, std::chrono::milliseconds stallBound);

// Aborts the reply (it then finishes with an error) once more than maxBytes have come in.
void abortBeyond(QNetworkReply* reply, qint64 maxBytes);

} // namespace dorvanik::platform
