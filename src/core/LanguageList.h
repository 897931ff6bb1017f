#pragma once

#include <QString>
#include <QStringList>

namespace dorvanik {

// The ids of the two lists on the language list page: names to Pashto, names from Pashto.
inline constexpr QStringView kToPashtoListId = u"XToPashto";
inline constexpr QStringView kFromPashtoListId = u"PashtoToX";

// Whether a finished page of the language view is a language list: its text holds "English" in any
// letter case. Other pages (an error page, a captive portal) leave the menus as they are.
bool isLanguageListPage(const QString& pageText);

// The error shown when a language list page lacks the list with the given id.
QString missingLanguageListMessage(QStringView listId);

// The caption of a menu line that is drawn as a separator.
inline constexpr QStringView kSeparatorCaption = u"-";

// The captions of a menu with access keys given, as a menu does when it opens. An item keeps a
// marker ("&" before a character; "&&" is a literal "&") of its own unless an earlier item uses
// the same key. Every other item takes the first digit or letter A-Z of its caption, compared
// without case, that no item of the menu uses, in menu order: "Dari", "Deutsch" become "&Dari",
// "D&eutsch". An item that finds none is left as it was; separators ("-") and empty captions get
// no key.
QStringList withAccessKeys(const QStringList& captions);

} // namespace dorvanik
