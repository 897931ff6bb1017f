#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Flash cards sent straight into Anki through its AnkiConnect add-on: the requests the program
// makes (JSON, "version" 6) and the reading of the answers. AnkiConnect listens on this machine
// only, and the program talks to nothing else: 127.0.0.1 at this port, which no file or page
// changes.
namespace dorvanik {

inline constexpr quint16 kAnkiConnectPort = 8765;

// What the dictionary tells of a word for its card: the short translation, and for a Pashto noun
// its gender ("masculine", "feminine") and plural, each empty where unknown.
struct WordFacts
{
    QString translation;
    QString gender;
    QString plural;

    friend bool operator==(const WordFacts&, const WordFacts&) = default;
};

// One note of Anki's "Basic" type. Its fields are HTML as Anki reads them (see ankiCardFields).
struct AnkiNote
{
    QString deck;
    QString front;
    QString back;

    friend bool operator==(const AnkiNote&, const AnkiNote&) = default;
};

// The note of a word in `deck`: the word on the front, on the back the translation and, on a line
// of its own, the gender and plural ("feminine; plural ښځې"). Anki shows its fields as HTML: the
// text is escaped, so that nothing from a page becomes markup or script in Anki, with NULs dropped
// and each piece cut at 4,000 characters.
AnkiNote ankiNote(const QString& deck, const QString& word, const WordFacts& facts);

QByteArray deckNamesRequest();
QByteArray createDeckRequest(const QString& deck);
// Each note with "modelName" "Basic", the fields "Front" and "Back", the tag "dorvanik", and the
// options that make Anki refuse a note whose front its deck has already.
QByteArray canAddNotesRequest(const std::vector<AnkiNote>& notes);
QByteArray addNotesRequest(const std::vector<AnkiNote>& notes);

// The answers: {"result": ..., "error": null}. An "error" that is not null is the error, in Anki's
// words; an answer that is not such an object, or whose result is not of the kind asked for (or
// not one per note), is the error "Anki's answer could not be read."
Result<QStringList> readDeckNames(const QByteArray& answer);
Result<void> readCreateDeck(const QByteArray& answer);
// Whether each note may be added (false: its front is in the deck already).
Result<std::vector<bool>> readCanAddNotes(const QByteArray& answer, size_t notes);
// Whether each note was added: a note Anki refused has null for its id.
Result<std::vector<bool>> readAddNotes(const QByteArray& answer, size_t notes);

} // namespace dorvanik
