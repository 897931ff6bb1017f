#pragma once

#include "core/Result.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace dorvanik {

// Which results view asks: only the main view swaps the engine's own error page for the plain
// offline page; the popup lets such a page through.
enum class ResultsView
{
    Main,
    Popup,
};

// What a results view does with one navigation, in this order: set the cancel flag; load the plain
// offline page when asked; append `entryText` to the word list and then show wordAddedMessage();
// report `error` in the general error report. At most one of entryText and error is set, and
// either implies cancel.
struct GuardDecision
{
    bool cancel = false;
    bool loadPlainOfflinePage = false;
    std::optional<QString> entryText;
    std::optional<Error> error;
};

// The rules every navigation of a results view passes, judged on the address as the engine reports
// it. "Contains" tests are made on both texts upper-cased:
// - main view, address contains "res://ieframe.dll": cancel and load the plain offline page, nothing
//   more;
// - contains "mp3": cancel (an audio link is never followed); the next rule still applies;
// - contains "addToList": cancel; every exact, case-sensitive occurrence of
//   serviceBase + "/dorvanik/addToList-" is removed, and the rest cut by cutAtHyphens(). Fewer than
//   two pieces is the error "List index out of bounds (<count>)". Otherwise each piece has its
//   percent escapes decoded (decodeLinkPiece()), the last piece is the dictionary, the others joined
//   by "-" are the word, and the entry text is word + "-" + dictionary.
// Any other navigation goes ahead.
GuardDecision guardNavigation(const QString& address, const QString& serviceBase, ResultsView view);

// The message shown once an add-to-list link has been stored.
QString wordAddedMessage();

// `text` cut at every "-": two adjacent hyphens give an empty piece, a leading hyphen an empty first
// piece, and a hyphen at the very end opens no empty last piece. Empty text gives no pieces.
// Shared by the add-to-list link and the word-list reader so that both read an entry alike.
QStringList cutAtHyphens(const QString& text);

// One piece of an add-to-list link with its percent escapes decoded as UTF-8. The escapes of a
// character stay as written when it is a control character (U+0000-U+001F, U+007F-U+009F), a line
// or paragraph separator (U+2028, U+2029) or a bidirectional control (U+061C, U+200E, U+200F,
// U+202A-U+202E, U+2066-U+2069), so that no stored record can hold a line break or show its text
// reordered; an escape also stays when its byte is not part of a well-formed UTF-8 sequence (a stray
// continuation byte, an overlong form, a surrogate, a code point past U+10FFFF, a sequence cut short). With
// `keepHyphenEncoded`, "%2D" also stays as written: the dictionary piece uses it so that a decoded
// "-" cannot move the boundary between word and dictionary when the entry is read back.
// A "%" not followed by two hexadecimal digits is an ordinary character.
QString decodeLinkPiece(const QString& piece, bool keepHyphenEncoded = false);

} // namespace dorvanik
