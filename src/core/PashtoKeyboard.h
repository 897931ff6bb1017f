#pragma once

#include <QList>
#include <QString>

// The on-screen Pashto keyboard's letters, in the arrangement of the standard Afghan Pashto
// keyboard layout, so that what a learner finds on the screen is where it is on a real Pashto
// keyboard.
namespace dorvanik {

// One key: what it types alone and with Shift (empty where Shift types nothing of use).
struct PashtoKey
{
    QString plain;
    QString shifted;
};

// The three letter rows, top to bottom, each from the left end of the keyboard to the right.
QList<QList<PashtoKey>> pashtoKeyboardRows();

// Whether the text is one of the letters only Pashto has, of all the languages written in Arabic
// script: ټ ډ ړ ږ ښ ڼ ځ څ ۍ ې ګ ي.
bool isPashtoOnlyLetter(const QString& text);

// The zero-width non-joiner: keeps two letters apart without a blank between them.
inline constexpr char16_t kZeroWidthNonJoiner = u'\u200C';

} // namespace dorvanik
