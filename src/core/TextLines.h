#pragma once

#include <QString>
#include <QStringList>

namespace dorvanik {

// The lines of a text: CR LF, CR alone and LF alone each end a line, and a break at the very end
// starts no further line. An empty text has no lines.
QStringList splitLines(const QString& text);

// The text without the characters U+0000..U+0020 (blanks and control characters) at either end.
QString trimmedOfBlanks(QStringView text);

} // namespace dorvanik
