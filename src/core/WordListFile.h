#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace dorvanik {

// The folder that holds the word list: $XDG_DATA_HOME/dorvanik/, or ~/.local/share/dorvanik/ when
// XDG_DATA_HOME is unset, empty or not absolute. Always ends with "/". Asked anew at every call.
QString wordListFolder();

// wordListFolder() + "wordlist.txt": the one file that appending, reading and deleting use.
QString wordListPath();

// One record as it stands in the file: the mark EF BB BF, the text as UTF-8, then LF CR LF CR.
QByteArray wordListRecord(const QString& entryText);

// Appends one record to the file at `path`, which is created 0600 (its folder 0700, with any missing
// parents) when missing. The file is never opened through a symbolic link. A lock held on it by
// another process is waited for up to two seconds; after that the append fails. When, once locked,
// the name no longer leads to that file (deleted or replaced meanwhile), the append starts again
// with the file the name leads to then (three times at most). The record is
// wordListRecord(), or, in a file that begins with a UTF-16 byte-order mark, the same mark, text
// and line breaks in UTF-16 of that byte order. It goes out in one write at the end of the file as
// it is then, so a writer that takes no lock loses nothing; when any part of it fails the file is
// cut back to its length before the append. Errors read
// `Cannot open file "<path>". <system text>` (the file existed), `Cannot create file ...` (it did
// not) or `Cannot write file ...`.
Result<void> appendWordListEntry(const QString& entryText, const QString& path);

struct WordListRow
{
    QString word;
    QString dictionary;

    friend bool operator==(const WordListRow&, const WordListRow&) = default;
};

using WordListRows = std::vector<WordListRow>;

// The rows held by `bytes`, the whole content of a word-list file. The text is UTF-16LE after
// FF FE, UTF-16BE after FE FF, UTF-8 after EF BB BF (the mark itself is not text), and otherwise the
// system's locale encoding (UTF-8 on any current Linux set-up). Lines end at CR LF, CR or LF. A
// line of three characters or fewer is skipped (a leading U+FEFF, the mark of every later record,
// counts); the rest is cut by cutAtHyphens(): the last piece is the dictionary and the others,
// joined by "-", the word, both with every U+FEFF removed. A line that gives fewer than two pieces
// is skipped.
WordListRows parseWordList(const QByteArray& bytes);

// The rows of the file at `path`, or nothing when there is no such file. The file is never read
// through a symbolic link; an error reads `Cannot open file "<path>". <system text>` or
// `Cannot read file ...`.
Result<std::optional<WordListRows>> readWordList(const QString& path);

// Removes the file at `path`. A file that is already gone is no error.
Result<void> deleteWordList(const QString& path);

} // namespace dorvanik
