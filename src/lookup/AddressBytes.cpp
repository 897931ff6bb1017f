/*
 * Turns an address into the bytes of a request, one code point at a time. Characters with a
 * Windows-1252 byte shrink back to that byte, which undoes what addressFormOfWord() did with
 * windows1252Char(); the rest go out as UTF-8. ASCII passes through untouched, so a "%" already in
 * the address is not encoded twice.
 */
#include "lookup/AddressBytes.h"

#include <QList>

#include <array>
#include <optional>

namespace dorvanik {

namespace {

// Windows-1252 for bytes 0x80..0x9F.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::optional<unsigned char> windows1252Byte(char16_t c)
{
    // This also takes U+0080..U+009F as they are, so U+0080 and U+20AC both give 0x80.
    if (c <= 0xFF) {
        return static_cast<unsigned char>(c);
    }
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        if (kHighControls[i] == c) {
            return static_cast<unsigned char>(0x80 + i);
        }
    }
    return std::nullopt;
}

void appendPercentEncoded(QByteArray& out, unsigned char byte)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    out.append('%');
    out.append(kHex[byte >> 4]);
    out.append(kHex[byte & 0xF]);
}

} // namespace

QChar windows1252Char(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F) {
        return QChar(kHighControls[byte - 0x80]);
    }
    return QChar(static_cast<char16_t>(byte));
}

QByteArray addressToRequestBytes(const QString& address)
{
    QByteArray out;
    out.reserve(address.size() * 3);
    const QList<uint> codePoints = address.toUcs4();
    for (const uint cp : codePoints) {
        // The range test must precede the cast, which would cut U+10041 down to 0x0041, an "A".
        const auto byte = cp <= 0xFFFF ? windows1252Byte(static_cast<char16_t>(cp)) : std::nullopt;
        if (byte && *byte <= 0x7F) {
            out.append(static_cast<char>(*byte));
        } else if (byte) {
            appendPercentEncoded(out, *byte);
        } else {
            // U+067E, for example, has no Windows-1252 byte and becomes %D9%BE.
            const char32_t c = cp;
            for (const char ch : QString::fromUcs4(&c, 1).toUtf8()) {
                appendPercentEncoded(out, static_cast<unsigned char>(ch));
            }
        }
    }
    return out;
}

} // namespace dorvanik
