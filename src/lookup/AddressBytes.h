#pragma once

#include <QByteArray>
#include <QString>

namespace dorvanik {

// The character Windows-1252 assigns to a byte; its five unassigned bytes stand for themselves.
QChar windows1252Char(unsigned char byte);

// The bytes a browser view requests for an address: each character U+0000..U+00FF and each
// Windows-1252 character becomes its byte, bytes over 0x7F are percent-encoded; any other
// character is sent as its percent-encoded UTF-8 bytes.
QByteArray addressToRequestBytes(const QString& address);

} // namespace dorvanik
