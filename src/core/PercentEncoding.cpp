#include "core/PercentEncoding.h"

#include <QByteArray>

namespace dorvanik {

namespace {

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

int hexDigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

} // namespace

void appendPercentEncoded(QString& out, unsigned char byte)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.append(QLatin1Char('%'));
    out.append(QLatin1Char(kHex[byte >> 4]));
    out.append(QLatin1Char(kHex[byte & 0xF]));
}

QString percentEncoded(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    QString out;
    out.reserve(utf8.size());
    for (const char ch : utf8) {
        if (isUnreserved(ch)) {
            out.append(QLatin1Char(ch));
        } else {
            appendPercentEncoded(out, static_cast<unsigned char>(ch));
        }
    }
    return out;
}

int percentEscapeAt(QStringView text, qsizetype at)
{
    if (at < 0 || at + 2 >= text.size() || text.at(at) != u'%')
        return -1;
    const int high = hexDigitValue(text.at(at + 1));
    const int low = hexDigitValue(text.at(at + 2));
    if (high < 0 || low < 0)
        return -1;
    return high * 16 + low;
}

} // namespace dorvanik
