#include "core/AnkiConnect.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace dorvanik {

namespace {

constexpr int kProtocolVersion = 6;
constexpr qsizetype kMostFieldLength = 4000;

QString htmlText(const QString& text)
{
    QString plain = text;
    plain.remove(QChar(0));
    if (plain.size() > kMostFieldLength) {
        plain = plain.left(kMostFieldLength) + QChar(0x2026);
    }
    return plain.toHtmlEscaped();
}

QByteArray request(const QString& action, const QJsonObject& params)
{
    QJsonObject body{{QStringLiteral("action"), action}, {QStringLiteral("version"), kProtocolVersion}};
    if (!params.isEmpty()) {
        body.insert(QStringLiteral("params"), params);
    }
    return QJsonDocument(body).toJson(QJsonDocument::Compact);
}

QJsonObject noteObject(const AnkiNote& note)
{
    return QJsonObject{
        {QStringLiteral("deckName"), note.deck},
        {QStringLiteral("modelName"), QStringLiteral("Basic")},
        {QStringLiteral("fields"),
         QJsonObject{{QStringLiteral("Front"), note.front}, {QStringLiteral("Back"), note.back}}},
        {QStringLiteral("options"), QJsonObject{{QStringLiteral("allowDuplicate"), false},
                                                {QStringLiteral("duplicateScope"), QStringLiteral("deck")}}},
        {QStringLiteral("tags"), QJsonArray{QStringLiteral("dorvanik")}},
    };
}

QByteArray notesRequest(const QString& action, const std::vector<AnkiNote>& notes)
{
    QJsonArray list;
    for (const AnkiNote& note : notes) {
        list.append(noteObject(note));
    }
    return request(action, QJsonObject{{QStringLiteral("notes"), list}});
}

Error unreadable()
{
    return Error{QStringLiteral("Anki's answer could not be read.")};
}

// The "result" of an answer, or its error.
Result<QJsonValue> resultOf(const QByteArray& answer)
{
    QJsonParseError parsed{};
    const QJsonDocument document = QJsonDocument::fromJson(answer, &parsed);
    if (parsed.error != QJsonParseError::NoError || !document.isObject()) {
        return unreadable();
    }
    const QJsonObject object = document.object();
    if (!object.contains(QStringLiteral("result")) || !object.contains(QStringLiteral("error"))) {
        return unreadable();
    }
    const QJsonValue error = object.value(QStringLiteral("error"));
    if (!error.isNull()) {
        const QString text = error.isString() ? error.toString().trimmed() : QString();
        return Error{text.isEmpty() ? QStringLiteral("Anki refused the request.")
                                    : QStringLiteral("Anki refused the request: %1").arg(text)};
    }
    return object.value(QStringLiteral("result"));
}

// The answer to a question asked of each note: a list with one value a note.
Result<QJsonArray> noteAnswers(const QByteArray& answer, size_t notes)
{
    auto result = resultOf(answer);
    if (!result) {
        return result.error();
    }
    if (!result.value().isArray() || static_cast<size_t>(result.value().toArray().size()) != notes) {
        return unreadable();
    }
    return result.value().toArray();
}

} // namespace

AnkiNote ankiNote(const QString& deck, const QString& word, const WordFacts& facts)
{
    QStringList grammar;
    if (!facts.gender.isEmpty()) {
        grammar.append(htmlText(facts.gender));
    }
    if (!facts.plural.isEmpty()) {
        grammar.append(QStringLiteral("plural ") + htmlText(facts.plural));
    }
    QStringList lines;
    if (!facts.translation.isEmpty()) {
        lines.append(htmlText(facts.translation));
    }
    if (!grammar.isEmpty()) {
        lines.append(grammar.join(QStringLiteral("; ")));
    }
    return AnkiNote{deck, htmlText(word), lines.join(QStringLiteral("<br>"))};
}

QByteArray deckNamesRequest()
{
    return request(QStringLiteral("deckNames"), {});
}

QByteArray createDeckRequest(const QString& deck)
{
    return request(QStringLiteral("createDeck"), QJsonObject{{QStringLiteral("deck"), deck}});
}

QByteArray canAddNotesRequest(const std::vector<AnkiNote>& notes)
{
    return notesRequest(QStringLiteral("canAddNotes"), notes);
}

QByteArray noteChecksRequest(const std::vector<AnkiNote>& notes)
{
    return notesRequest(QStringLiteral("canAddNotesWithErrorDetail"), notes);
}

QByteArray addNotesRequest(const std::vector<AnkiNote>& notes)
{
    return notesRequest(QStringLiteral("addNotes"), notes);
}

Result<QStringList> readDeckNames(const QByteArray& answer)
{
    auto result = resultOf(answer);
    if (!result) {
        return result.error();
    }
    if (!result.value().isArray()) {
        return unreadable();
    }
    QStringList names;
    for (const QJsonValue name : result.value().toArray()) {
        if (!name.isString()) {
            return unreadable();
        }
        names.append(name.toString());
    }
    return names;
}

Result<void> readCreateDeck(const QByteArray& answer)
{
    auto result = resultOf(answer);
    if (!result) {
        return result.error();
    }
    return {};
}

Result<std::vector<NoteCheck>> readCanAddNotes(const QByteArray& answer, size_t notes)
{
    auto list = noteAnswers(answer, notes);
    if (!list) {
        return list.error();
    }
    std::vector<NoteCheck> checks;
    for (const QJsonValue value : list.value()) {
        if (!value.isBool()) {
            return unreadable();
        }
        checks.push_back(NoteCheck{value.toBool() ? NoteCheck::Kind::New : NoteCheck::Kind::InDeck, {}});
    }
    return checks;
}

Result<std::vector<NoteCheck>> readNoteChecks(const QByteArray& answer, size_t notes)
{
    auto list = noteAnswers(answer, notes);
    if (!list) {
        return list.error();
    }
    std::vector<NoteCheck> checks;
    for (const QJsonValue value : list.value()) {
        const QJsonValue canAdd = value.toObject().value(QStringLiteral("canAdd"));
        if (!canAdd.isBool()) {
            return unreadable();
        }
        if (canAdd.toBool()) {
            checks.push_back(NoteCheck{NoteCheck::Kind::New, {}});
            continue;
        }
        const QString reason = value.toObject().value(QStringLiteral("error")).toString().trimmed();
        // AnkiConnect's words for a note whose first field its deck has.
        const bool inDeck = reason.contains(QLatin1String("duplicate"), Qt::CaseInsensitive);
        checks.push_back(NoteCheck{inDeck ? NoteCheck::Kind::InDeck : NoteCheck::Kind::Refused,
                                   inDeck ? QString() : reason});
    }
    return checks;
}

bool isUnsupportedAction(const QByteArray& answer)
{
    const QJsonValue error = QJsonDocument::fromJson(answer).object().value(QStringLiteral("error"));
    return error.isString() &&
           error.toString().trimmed().startsWith(QLatin1String("unsupported action"), Qt::CaseInsensitive);
}

Result<std::vector<bool>> readAddNotes(const QByteArray& answer, size_t notes)
{
    auto list = noteAnswers(answer, notes);
    if (!list) {
        return list.error();
    }
    std::vector<bool> added;
    for (const QJsonValue value : list.value()) {
        if (!value.isNull() && !value.isDouble()) {
            return unreadable();
        }
        added.push_back(value.isDouble());
    }
    return added;
}

} // namespace dorvanik
