#pragma once

#include <QString>
#include <QStringView>

// Percent-encoding, the one place that writes and reads "%XY" escapes.
namespace dorvanik {

// Appends "%XY" for the byte, with upper-case hexadecimal digits.
void appendPercentEncoded(QString& out, unsigned char byte);

// Text as it stands in an address: its UTF-8 bytes, each byte other than an ASCII letter, digit,
// "-", ".", "_" or "~" percent-encoded, so that the text can never cut or add a part of a query
// ("C#" is "C%23", "a&b" is "a%26b", U+067E is "%D9%BE").
QString percentEncoded(const QString& text);

// The byte written by the escape "%XY" at `at` (either letter case), or -1 when no such escape
// stands there.
int percentEscapeAt(QStringView text, qsizetype at);

} // namespace dorvanik
