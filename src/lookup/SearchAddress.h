#pragma once

#include <QString>

namespace dorvanik {

// The language name shown by a language label: every "&" (a menu hotkey mark) removed first,
// then leading and trailing characters up to U+0020 trimmed.
QString languageName(const QString& caption);

// Lang values of the two lookup panels: "<name>ToPashto" and "PashtoTo<name>".
QString langToPashto(const QString& languageName);
QString langFromPashto(const QString& languageName);

// The word as it stands in a search address. Each UTF-8 byte over 0x7F becomes the character that
// Windows-1252 assigns to it (the view's navigate() turns it back into that byte); every ASCII character
// other than letters, digits, "-", ".", "_" and "~" is percent-encoded so that a word such as
// "C#" or "a&b" cannot break the query.
QString addressFormOfWord(const QString& word);

// The one rule by which every lookup addresses the dictionary service. The word and the lang value
// both stand in their address form (addressFormOfWord()), so neither can change the query.
QString searchAddress(const QString& serviceBase, const QString& word, const QString& lang,
                      const QString& clientCode);

} // namespace dorvanik
