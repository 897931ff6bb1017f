#pragma once

#include "core/AnkiConnect.h"
#include "core/Result.h"
#include "core/WordListFile.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QString>

#include <vector>

// The word list written out for other programs: a spreadsheet's CSV file, or notes that a flash
// card program imports (front: the word; back: its translation).
namespace dorvanik {

enum class ExportFormat
{
    Csv,
    FlashCards,
};

// The suffix a file of the format carries, without the dot: "csv" or "txt".
QString exportSuffix(ExportFormat format);

// Where and how an export is written: the format follows the chosen name's suffix (".csv" or
// ".txt", in any letter case); a name with another suffix or none takes the format of the filter
// chosen with it, and that format's suffix is added to it.
struct ExportTarget
{
    QString path;
    ExportFormat format;

    friend bool operator==(const ExportTarget&, const ExportTarget&) = default;
};
ExportTarget exportTarget(const QString& chosenPath, ExportFormat chosenFilter);

// The list as CSV: UTF-8 without a byte-order mark, the title row "Word,Dictionary", then one
// row per entry in list order, each line ended by CR LF. A field that begins with "=", "+", "-",
// "@", TAB or CR, which a spreadsheet would run as a formula, gets a leading "'". A field that
// holds a comma, a double quote, CR or LF is put in double quotes, with each double quote inside
// doubled.
QByteArray wordListCsv(const WordListRows& rows);

struct FlashCard
{
    QString front;
    QString back; // empty when no translation is known
};

// Flash card notes as tab-separated UTF-8 text: the header lines "#separator:tab" and
// "#html:false", then one line "front<TAB>back" per card, ended by LF. Tabs, line breaks and
// other line or paragraph separators inside a field become blanks, NULs are dropped, and a field is
// cut at 4,000 characters (with "…"). A field that begins with "#"
// (which would make its line a comment) or holds a double quote is put in double quotes, with each
// double quote inside doubled.
QByteArray flashCardNotes(const std::vector<FlashCard>& cards);

// The short translation on a search page of the dictionary service: the translations of the
// page's first entry (the elements of class "translation" inside the first element of class
// "entry" of a page whose body says data-result="hit"), at most three, as plain text joined by
// "; ", at most 2,000 characters. Empty for a page that is not such a hit, or whose first entry
// has no translation. It reads the page once from start to end; past the deadline it stops with
// what it has read.
QString translationFromSearchPage(const QByteArray& html,
                                  QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

// What a search page tells of its word for a flash card: the translation as above, and from the
// first entry the gender its first note gives ("noun (f.)": "feminine", "noun (m.)": "masculine")
// and the plural of its first noun table (the direct case of the row "plural"), each empty where
// the page has none.
WordFacts wordFactsFromSearchPage(const QByteArray& html,
                                  QDeadlineTimer deadline = QDeadlineTimer(QDeadlineTimer::Forever));

// Writes `bytes` to `path` in full or not at all: an existing file there is replaced only once
// the new content is on the disk. Errors read `Cannot write file "<path>". <system text>`.
Result<void> saveExportFile(const QString& path, const QByteArray& bytes);

} // namespace dorvanik
