#include "core/WordListExport.h"

#include <QDeadlineTimer>
#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <optional>

namespace dorvanik {

namespace {

// A cell that begins with one of these is run as a formula by spreadsheets ("=HYPERLINK(...)", or
// simply the headword "-ness"): it gets a leading apostrophe, which they take as "text".
bool startsLikeAFormula(const QString& text)
{
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    return !text.isEmpty() && kFormulaStarts.contains(text.front());
}

QString csvField(const QString& cell)
{
    const QString text = startsLikeAFormula(cell) ? QLatin1Char('\'') + cell : cell;
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) &&
        !text.contains(QLatin1Char('\r')) && !text.contains(QLatin1Char('\n'))) {
        return text;
    }
    QString quoted = text;
    quoted.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

constexpr qsizetype kMostNoteFieldLength = 4000;

bool breaksNoteLine(QChar c)
{
    return c == u'\t' || c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) ||
           c == QChar(0x2028) || c == QChar(0x2029);
}

QString noteField(const QString& text)
{
    QString field = text.left(kMostNoteFieldLength);
    field.remove(QChar(0));
    if (text.size() > kMostNoteFieldLength) {
        field += QChar(0x2026);
    }
    for (QChar& c : field) {
        if (breaksNoteLine(c)) {
            c = u' ';
        }
    }
    if (!field.startsWith(QLatin1Char('#')) && !field.contains(QLatin1Char('"'))) {
        return field;
    }
    field.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

// One start or end tag of an HTML text, as far as this reader needs it.
struct Tag
{
    QString name; // lower case
    bool closing = false;
    QHash<QString, QString> attributes; // names lower case, values with entities decoded
    qsizetype end = 0;                  // the index just past the tag's ">"
};

QString decodeEntities(QStringView text)
{
    static const QHash<QString, QString> named = {
        {QStringLiteral("amp"), QStringLiteral("&")},  {QStringLiteral("lt"), QStringLiteral("<")},
        {QStringLiteral("gt"), QStringLiteral(">")},   {QStringLiteral("quot"), QStringLiteral("\"")},
        {QStringLiteral("apos"), QStringLiteral("'")}, {QStringLiteral("nbsp"), QStringLiteral("\u00A0")},
    };
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        // An entity is short: the search for its end looks no further, so that a text of many
        // "&" without ";" is read in one pass.
        const qsizetype found = text[i] == u'&' ? text.mid(i + 1, 12).indexOf(u';') : -1;
        const qsizetype semicolon = found < 0 ? -1 : i + 1 + found;
        if (semicolon < 0) {
            out += text[i++];
            continue;
        }
        const QStringView body = text.mid(i + 1, semicolon - i - 1);
        if (body.startsWith(u'#')) {
            bool ok = false;
            const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
            const uint code = body.mid(hex ? 2 : 1).toUInt(&ok, hex ? 16 : 10);
            if (ok) {
                const bool valid = code != 0 && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF);
                const char32_t c = valid ? char32_t(code) : char32_t(0xFFFD);
                out += QString::fromUcs4(&c, 1);
                i = semicolon + 1;
                continue;
            }
        } else if (const auto it = named.constFind(body.toString()); it != named.constEnd()) {
            out += *it;
            i = semicolon + 1;
            continue;
        }
        out += text[i++];
    }
    return out;
}

// The tag that starts at `at` (a "<"), or nothing for a comment, a declaration or text that only
// looks like a tag; `next` is where reading goes on.
std::optional<Tag> readTag(const QString& html, qsizetype at, qsizetype& next)
{
    next = at + 1;
    if (html.mid(at, 4) == QLatin1String("<!--")) {
        const qsizetype close = html.indexOf(QLatin1String("-->"), at + 4);
        next = close < 0 ? html.size() : close + 3;
        return std::nullopt;
    }
    Tag tag;
    qsizetype i = at + 1;
    if (i < html.size() && html[i] == u'/') {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < html.size() && (html[i].isLetterOrNumber() || html[i] == u'-')) {
        ++i;
    }
    if (i == nameStart || !html[nameStart].isLetter()) {
        return std::nullopt;
    }
    tag.name = html.mid(nameStart, i - nameStart).toLower();
    for (;;) {
        while (i < html.size() && (html[i].isSpace() || html[i] == u'/')) {
            ++i;
        }
        if (i >= html.size()) {
            next = html.size();
            return std::nullopt;
        }
        if (html[i] == u'>') {
            tag.end = i + 1;
            next = tag.end;
            return tag;
        }
        const qsizetype attrStart = i;
        while (i < html.size() && !html[i].isSpace() && html[i] != u'=' && html[i] != u'>' &&
               html[i] != u'/') {
            ++i;
        }
        const QString name = html.mid(attrStart, i - attrStart).toLower();
        QString value;
        if (i < html.size() && html[i] == u'=') {
            ++i;
            if (i < html.size() && (html[i] == u'"' || html[i] == u'\'')) {
                const QChar quote = html[i];
                const qsizetype close = html.indexOf(quote, i + 1);
                if (close < 0) {
                    next = html.size();
                    return std::nullopt;
                }
                value = decodeEntities(QStringView(html).mid(i + 1, close - i - 1));
                i = close + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < html.size() && !html[i].isSpace() && html[i] != u'>') {
                    ++i;
                }
                value = decodeEntities(QStringView(html).mid(valueStart, i - valueStart));
            }
        }
        if (!name.isEmpty()) {
            tag.attributes.insert(name, value);
        }
    }
}

bool hasClass(const Tag& tag, const QString& name)
{
    return tag.attributes.value(QStringLiteral("class"))
        .split(QLatin1Char(' '), Qt::SkipEmptyParts)
        .contains(name);
}

bool isVoidElement(const QString& name)
{
    static const QStringList voids = {
        QStringLiteral("br"),   QStringLiteral("img"),   QStringLiteral("hr"),  QStringLiteral("meta"),
        QStringLiteral("link"), QStringLiteral("input"), QStringLiteral("wbr"), QStringLiteral("source")};
    return voids.contains(name);
}

constexpr int kMostTranslations = 3;
// The whole translation text kept, however long the page makes it.
constexpr qsizetype kMostTranslationLength = 2000;
// The deadline is looked at once this many tags have been read.
constexpr int kTagsBetweenClockReads = 4096;

} // namespace

QString exportSuffix(ExportFormat format)
{
    return format == ExportFormat::Csv ? QStringLiteral("csv") : QStringLiteral("txt");
}

ExportTarget exportTarget(const QString& chosenPath, ExportFormat chosenFilter)
{
    for (const ExportFormat format : {ExportFormat::Csv, ExportFormat::FlashCards}) {
        if (chosenPath.endsWith(QLatin1Char('.') + exportSuffix(format), Qt::CaseInsensitive)) {
            return ExportTarget{chosenPath, format};
        }
    }
    return ExportTarget{chosenPath + QLatin1Char('.') + exportSuffix(chosenFilter), chosenFilter};
}

QByteArray wordListCsv(const WordListRows& rows)
{
    QString text = QStringLiteral("Word,Dictionary\r\n");
    for (const WordListRow& row : rows) {
        text += csvField(row.word) + QLatin1Char(',') + csvField(row.dictionary) + QLatin1String("\r\n");
    }
    return text.toUtf8();
}

QByteArray flashCardNotes(const std::vector<FlashCard>& cards)
{
    QString text = QStringLiteral("#separator:tab\n#html:false\n");
    for (const FlashCard& card : cards) {
        text += noteField(card.front) + QLatin1Char('\t') + noteField(card.back) + QLatin1Char('\n');
    }
    return text.toUtf8();
}

QString translationFromSearchPage(const QByteArray& bytes, QDeadlineTimer deadline)
{
    // One pass over the page, each tag read once, so that the time it takes grows with the page
    // alone, however its elements nest; the deadline ends it early with what was read.
    const QString html = QString::fromUtf8(bytes);
    bool hit = false;
    int entryDepth = 0; // open divs since the first entry began; 0 before it
    bool entrySeen = false;
    QStringList translations;
    qsizetype total = 0;
    // The translation being read: its element's name, the elements of that name open inside it,
    // and its text so far.
    QString capturing;
    int captureDepth = 0;
    QString captured;
    auto keep = [&](const QString& text) {
        const QString plain = text.simplified().left(kMostTranslationLength - total);
        if (!plain.isEmpty() && !translations.contains(plain)) {
            translations.append(plain);
            total += plain.size();
        }
    };
    int tagsRead = 0;
    qsizetype i = html.indexOf(u'<');
    while (i >= 0 && i < html.size()) {
        if (++tagsRead % kTagsBetweenClockReads == 0 && deadline.hasExpired()) {
            break;
        }
        qsizetype next = i + 1;
        const std::optional<Tag> tag = readTag(html, i, next);
        if (!capturing.isEmpty()) {
            if (tag && tag->name == capturing && !isVoidElement(tag->name)) {
                captureDepth += tag->closing ? -1 : 1;
            }
            if (captureDepth == 0) {
                keep(captured);
                capturing.clear();
                captured.clear();
                if (translations.size() == kMostTranslations || total >= kMostTranslationLength) {
                    break;
                }
            } else if (!captured.endsWith(u' ')) {
                captured += u' ';
            }
        } else if (tag && !tag->closing) {
            if (tag->name == QLatin1String("body")) {
                hit = tag->attributes.value(QStringLiteral("data-result")) == QLatin1String("hit");
            } else if (!hit) {
                // Only a hit page has entries to read.
            } else if (entryDepth == 0 && !entrySeen && hasClass(*tag, QStringLiteral("entry"))) {
                entrySeen = true;
                entryDepth = tag->name == QLatin1String("div") ? 1 : 0;
                if (entryDepth == 0) {
                    return {}; // not the page this reader knows
                }
            } else if (entryDepth > 0 && tag->name == QLatin1String("div")) {
                ++entryDepth;
            } else if (entryDepth > 0 && hasClass(*tag, QStringLiteral("translation")) &&
                       !isVoidElement(tag->name)) {
                capturing = tag->name;
                captureDepth = 1;
            }
        } else if (tag && tag->closing && entryDepth > 0 && tag->name == QLatin1String("div")) {
            if (--entryDepth == 0) {
                break; // the end of the first entry
            }
        }
        i = next;
        const qsizetype open = i < html.size() ? html.indexOf(u'<', i) : -1;
        // The text up to the next tag belongs to the translation being read.
        if (!capturing.isEmpty() && i < html.size()) {
            const qsizetype stop = open < 0 ? html.size() : open;
            if (captured.size() < kMostTranslationLength * 2) {
                captured +=
                    decodeEntities(QStringView(html).mid(i, std::min(stop - i, kMostTranslationLength * 2)));
            }
        }
        i = open;
    }
    // A page cut off inside a translation gives what was read before it.
    return translations.join(QStringLiteral("; "));
}

WordFacts wordFactsFromSearchPage(const QByteArray& bytes, QDeadlineTimer deadline)
{
    WordFacts facts;
    facts.translation = translationFromSearchPage(bytes, deadline);
    if (facts.translation.isEmpty()) {
        return facts;
    }
    // The first entry, read tag by tag: its first note, and the first noun table's plural row.
    const QString html = QString::fromUtf8(bytes);
    const auto textAfter = [&html](const Tag& tag) {
        const qsizetype end = html.indexOf(u'<', tag.end);
        return decodeEntities(QStringView(html).mid(tag.end, (end < 0 ? html.size() : end) - tag.end))
            .trimmed();
    };
    bool entrySeen = false;
    bool noteSeen = false;
    int depth = 0;
    bool inNounTable = false;
    bool pluralRow = false;
    bool pluralCell = false;
    int tagsRead = 0;
    qsizetype i = html.indexOf(u'<');
    while (i >= 0 && i < html.size()) {
        if (++tagsRead % kTagsBetweenClockReads == 0 && deadline.hasExpired()) {
            break;
        }
        qsizetype next = i + 1;
        const std::optional<Tag> tag = readTag(html, i, next);
        i = next < html.size() ? html.indexOf(u'<', next) : -1;
        if (!tag) {
            continue;
        }
        if (!entrySeen) {
            if (!tag->closing && tag->name == QLatin1String("div") &&
                hasClass(*tag, QStringLiteral("entry"))) {
                entrySeen = true;
                depth = 1;
            }
            continue;
        }
        if (tag->name == QLatin1String("div")) {
            depth += tag->closing ? -1 : 1;
            if (depth == 0) {
                break;
            }
            continue;
        }
        if (tag->closing) {
            if (tag->name == QLatin1String("table")) {
                inNounTable = false;
                if (!facts.plural.isEmpty()) {
                    break;
                }
            } else if (tag->name == QLatin1String("tr")) {
                pluralRow = false;
                pluralCell = false;
            }
            continue;
        }
        if (!noteSeen && tag->name == QLatin1String("p") && hasClass(*tag, QStringLiteral("gloss"))) {
            noteSeen = true;
            const QString note = textAfter(*tag);
            if (note.startsWith(QLatin1String("noun (f.)"))) {
                facts.gender = QStringLiteral("feminine");
            } else if (note.startsWith(QLatin1String("noun (m.)"))) {
                facts.gender = QStringLiteral("masculine");
            }
        } else if (tag->name == QLatin1String("table") && facts.plural.isEmpty() &&
                   hasClass(*tag, QStringLiteral("inflection")) &&
                   tag->attributes.value(QStringLiteral("data-table")) == QLatin1String("Noun")) {
            inNounTable = true;
        } else if (inNounTable && tag->name == QLatin1String("th") &&
                   textAfter(*tag) == QLatin1String("plural")) {
            pluralRow = true;
        } else if (pluralRow && tag->name == QLatin1String("td")) {
            pluralCell = !pluralCell && facts.plural.isEmpty();
            if (!pluralCell) {
                pluralRow = false;
            }
        } else if (pluralCell && tag->name == QLatin1String("a") && hasClass(*tag, QStringLiteral("form"))) {
            facts.plural = textAfter(*tag).left(kMostTranslationLength);
            pluralRow = false;
            pluralCell = false;
        }
    }
    return facts;
}

Result<void> saveExportFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    // A file that cannot be replaced whole is not written in place either.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return Error{QStringLiteral("Cannot write file \"%1\". %2").arg(path, reason)};
    }
    return {};
}

} // namespace dorvanik
