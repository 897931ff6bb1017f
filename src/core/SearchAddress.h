#pragma once

#include <QString>

// The addresses of the dictionary service and the product site. Each is returned as it goes on the
// wire: ASCII only, with every text it carries percent-encoded once, here (percentEncoded()); a
// browser view requests it as it stands.
namespace dorvanik {

// The language name shown by a language label: every "&" (a menu hotkey mark) removed first,
// then leading and trailing characters up to U+0020 trimmed.
QString languageName(const QString& caption);

// Lang values of the two lookup panels: "<name>ToPashto" and "PashtoTo<name>".
QString langToPashto(const QString& languageName);
QString langFromPashto(const QString& languageName);

// The language of a lookup panel, by the name the dictionary service knows it by ("English",
// "Deutsch"): what the panel's searches and word lists ask for. Its caption in a menu or a label,
// hotkey mark and all, is only shown.
struct Language
{
    QString name;

    // The language of a menu caption (languageName()).
    static Language ofCaption(const QString& caption) { return Language{languageName(caption)}; }
    // Each panel's language until one is chosen.
    static Language english() { return Language{QStringLiteral("English")}; }

    QString toPashto() const { return langToPashto(name); }
    QString fromPashto() const { return langFromPashto(name); }

    friend bool operator==(const Language&, const Language&) = default;
};

// The one rule by which every lookup addresses the dictionary service. The word, the lang value
// and the code are percent-encoded, so that the service receives exactly the word's UTF-8 bytes
// and a word such as "C#" or "a&b" cannot break the query.
QString searchAddress(const QString& serviceBase, const QString& word, const QString& lang,
                      const QString& clientCode);

// The headwords of the lang value's dictionary that begin with prefix, as the service's JSON.
QString suggestAddress(const QString& serviceBase, const QString& prefix, const QString& lang);

// The page that lists the languages of both lookup panels.
QString languageListAddress(const QString& serviceBase);

// The product site's help page, opened in the user's web browser.
QString helpPageAddress(const QString& siteBase);

} // namespace dorvanik
