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
// The same question, answered with Anki's reason for each note it would refuse (AnkiConnect of
// 2023 on; an older one answers "unsupported action").
QByteArray noteChecksRequest(const std::vector<AnkiNote>& notes);
QByteArray addNotesRequest(const std::vector<AnkiNote>& notes);

// The answers: {"result": ..., "error": null}. An "error" that is not null is the error, in Anki's
// words; an answer that is not such an object, or whose result is not of the kind asked for (or
// not one per note), is the error "Anki's answer could not be read."
Result<QStringList> readDeckNames(const QByteArray& answer);
Result<void> readCreateDeck(const QByteArray& answer);
// What Anki would do with a note: add it, refuse it as one its deck has (the same front), or
// refuse it for another reason (a note type it lacks, say), in Anki's words.
struct NoteCheck
{
    enum class Kind
    {
        New,
        InDeck,
        Refused,
    };
    Kind kind = Kind::New;
    QString reason;

    friend bool operator==(const NoteCheck&, const NoteCheck&) = default;
};
// The answer to canAddNotes: a note Anki would not add is taken to be one its deck has, the only
// reason this answer can tell.
Result<std::vector<NoteCheck>> readCanAddNotes(const QByteArray& answer, size_t notes);
Result<std::vector<NoteCheck>> readNoteChecks(const QByteArray& answer, size_t notes);
// Whether Anki answered that it does not know the action (an older AnkiConnect).
bool isUnsupportedAction(const QByteArray& answer);
// Whether each note was added: a note Anki refused has null for its id.
Result<std::vector<bool>> readAddNotes(const QByteArray& answer, size_t notes);

} // namespace dorvanik
