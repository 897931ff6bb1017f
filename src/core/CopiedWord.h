#pragma once

#include <QByteArray>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

namespace dorvanik {

// What one clipboard change leaves behind.
struct CopiedText
{
    QString lastCopiedText; // the text up to its first NUL, without U+0000..U+0020 at either end
    bool isWord = false;    // one word to look up: not empty and without a blank
    // The lang value the word is looked up with: "PashtoToEnglish" for a word written in Arabic
    // script (isPashtoScript), "EnglishToPashto" for every other.
    QString lang;
};

// Whether a copied word is written in Arabic script, as Pashto is: it has letters, and every one of
// them is an Arabic-script letter. The marks, tatweel, joiners, digits and punctuation that Pashto
// text carries decide nothing, so "ښځه،" and "ښځهٔ" count, and "ښځهabc" does not.
bool isPashtoScript(QStringView word);

// The MIME type with which password managers mark a copy of a password, offered beside its text,
// and the value it then holds.
inline constexpr char kPasswordManagerHintType[] = "x-kde-passwordManagerHint";

// Whether a copy is a secret, from the data of its kPasswordManagerHintType (empty when the copy
// offers none): "secret", blanks at either end aside. A secret is never looked up, shown or kept.
bool isMarkedSecret(const QByteArray& passwordManagerHint);

// Reads the clipboard's text as it arrived. A text of which only the start was read (whole is
// false) is never a word, unless a NUL ends it within what was read: what follows could hold a
// blank.
CopiedText readCopiedText(const QString& clipboardText, bool whole = true);

// Where the popup goes: its right edge on the screen's right edge, its bottom edge 20 pixels above
// the screen's bottom edge. The screen is the primary screen as a whole, taskbar included.
QPoint popupPosition(const QSize& screen, const QSize& popup);
// The same on a screen with its place on the desktop: the position on the desktop.
QPoint popupPosition(const QRect& screen, const QSize& popup);

} // namespace dorvanik
