#include "core/SearchAddress.h"

#include "core/PercentEncoding.h"
#include "core/TextLines.h"

namespace dorvanik {

QString languageName(const QString& caption)
{
    QString name = caption;
    name.remove(QLatin1Char('&'));
    return trimmedOfBlanks(name);
}

QString langToPashto(const QString& name)
{
    return name + QLatin1String("ToPashto");
}

QString langFromPashto(const QString& name)
{
    return QLatin1String("PashtoTo") + name;
}

QString searchAddress(const QString& serviceBase, const QString& word, const QString& lang,
                      const QString& clientCode)
{
    return serviceBase + QLatin1String("/dorvanik/searchDesktop.php?word=") + percentEncoded(word) +
           QLatin1String("&lang=") + percentEncoded(lang) + QLatin1String("&code=") +
           percentEncoded(clientCode);
}

QString suggestAddress(const QString& serviceBase, const QString& prefix, const QString& lang)
{
    return serviceBase + QLatin1String("/dorvanik/suggest.php?prefix=") + percentEncoded(prefix) +
           QLatin1String("&lang=") + percentEncoded(lang);
}

QString languageListAddress(const QString& serviceBase)
{
    return serviceBase + QStringLiteral("/dorvanik/getLanguages.php");
}

QString helpPageAddress(const QString& siteBase)
{
    QString address = siteBase + QStringLiteral("/j/help.php?product=PCSoftware&version=2016");
    address.replace(QLatin1Char('"'), QStringLiteral("%22"));
    return address;
}

} // namespace dorvanik
