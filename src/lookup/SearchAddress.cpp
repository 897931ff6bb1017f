#include "lookup/SearchAddress.h"

#include "lookup/AddressBytes.h"

namespace dorvanik {

namespace {

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.' || c == '_' || c == '~';
}

} // namespace

QString languageName(const QString& caption)
{
    QString name = caption;
    name.remove(QLatin1Char('&'));
    qsizetype begin = 0;
    qsizetype end = name.size();
    while (begin < end && name.at(begin).unicode() <= 0x20) {
        ++begin;
    }
    while (end > begin && name.at(end - 1).unicode() <= 0x20) {
        --end;
    }
    return name.mid(begin, end - begin);
}

QString langToPashto(const QString& name)
{
    return name + QLatin1String("ToPashto");
}

QString langFromPashto(const QString& name)
{
    return QLatin1String("PashtoTo") + name;
}

QString addressFormOfWord(const QString& word)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    QString out;
    const QByteArray utf8 = word.toUtf8();
    out.reserve(utf8.size());
    for (const char ch : utf8) {
        const auto byte = static_cast<unsigned char>(ch);
        if (byte > 0x7F) {
            out.append(windows1252Char(byte));
        } else if (isUnreserved(ch)) {
            out.append(QLatin1Char(ch));
        } else {
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(kHex[byte >> 4]));
            out.append(QLatin1Char(kHex[byte & 0xF]));
        }
    }
    return out;
}

QString searchAddress(const QString& serviceBase, const QString& word, const QString& lang,
                      const QString& clientCode)
{
    // The lang value may come from a stored word-list entry: encoded like the word, it can add no
    // parameter and cut nothing off. The names the service sends are plain letters and stay as
    // they are.
    return serviceBase + QLatin1String("/dorvanik/searchDesktop.php?word=") + addressFormOfWord(word) +
           QLatin1String("&lang=") + addressFormOfWord(lang) + QLatin1String("&code=") + clientCode;
}

} // namespace dorvanik
