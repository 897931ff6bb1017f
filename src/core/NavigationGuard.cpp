#include "core/NavigationGuard.h"

#include "core/PercentEncoding.h"

#include <QByteArray>
#include <QLatin1String>

namespace dorvanik {

namespace {

// The length of the well-formed UTF-8 sequence that starts at `bytes[at]`, with its code point in
// `codePoint`, or 0 when none starts there.
int wellFormedSequence(const QByteArray& bytes, qsizetype at, char32_t& codePoint)
{
    const auto lead = static_cast<unsigned char>(bytes.at(at));
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    int length = 0;
    unsigned char secondLow = 0x80;
    unsigned char secondHigh = 0xBF;
    char32_t value = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        if (lead == 0xE0)
            secondLow = 0xA0; // no overlong forms
        if (lead == 0xED)
            secondHigh = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        if (lead == 0xF0)
            secondLow = 0x90; // no overlong forms
        if (lead == 0xF4)
            secondHigh = 0x8F; // nothing past U+10FFFF
    } else {
        return 0;
    }
    if (at + length > bytes.size())
        return 0;
    for (int k = 1; k < length; ++k) {
        const auto next = static_cast<unsigned char>(bytes.at(at + k));
        const unsigned char low = k == 1 ? secondLow : 0x80;
        const unsigned char high = k == 1 ? secondHigh : 0xBF;
        if (next < low || next > high)
            return 0;
        value = (value << 6) | (next & 0x3F);
    }
    codePoint = value;
    return length;
}

// Whether a decoded character would let a stored record break a line or reorder the text shown
// around it: the controls (U+0000-U+001F, U+007F-U+009F, NEL among them), the line and paragraph
// separators, and the bidirectional controls (the marks U+061C, U+200E and U+200F, the embeddings
// and overrides U+202A-U+202E, the isolates U+2066-U+2069).
bool staysEncoded(char32_t codePoint)
{
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F) || codePoint == 0x2028 ||
           codePoint == 0x2029 || codePoint == 0x061C || codePoint == 0x200E || codePoint == 0x200F ||
           (codePoint >= 0x202A && codePoint <= 0x202E) || (codePoint >= 0x2066 && codePoint <= 0x2069);
}

void appendCodePoint(QString& text, char32_t codePoint)
{
    if (QChar::requiresSurrogates(codePoint)) {
        text += QChar(QChar::highSurrogate(codePoint));
        text += QChar(QChar::lowSurrogate(codePoint));
    } else {
        text += QChar(static_cast<char16_t>(codePoint));
    }
}

} // namespace

QStringList cutAtHyphens(const QString& text)
{
    QStringList pieces = text.split(u'-', Qt::KeepEmptyParts);
    if (!pieces.isEmpty() && pieces.constLast().isEmpty())
        pieces.removeLast();
    return pieces;
}

QString decodeLinkPiece(const QString& piece, bool keepHyphenEncoded)
{
    QString decoded;
    decoded.reserve(piece.size());
    qsizetype i = 0;
    while (i < piece.size()) {
        if (percentEscapeAt(piece, i) < 0) {
            decoded += piece.at(i);
            ++i;
            continue;
        }
        // A run of adjacent escapes: their bytes are decoded together, as one UTF-8 text.
        QByteArray bytes;
        qsizetype end = i;
        for (int byte = percentEscapeAt(piece, end); byte >= 0; byte = percentEscapeAt(piece, end)) {
            bytes += static_cast<char>(byte);
            end += 3;
        }
        qsizetype k = 0;
        while (k < bytes.size()) {
            char32_t codePoint = 0;
            const int length = wellFormedSequence(bytes, k, codePoint);
            if (length == 0) {
                decoded += QStringView(piece).mid(i + 3 * k, 3);
                ++k;
            } else if (staysEncoded(codePoint) || (keepHyphenEncoded && codePoint == u'-')) {
                // The whole sequence stays as written, every one of its escapes.
                decoded += QStringView(piece).mid(i + 3 * k, 3 * length);
                k += length;
            } else {
                appendCodePoint(decoded, codePoint);
                k += length;
            }
        }
        i = end;
    }
    return decoded;
}

GuardDecision guardNavigation(const QString& address, const QString& serviceBase, ResultsView view)
{
    GuardDecision decision;
    const QString upper = address.toUpper();

    if (view == ResultsView::Main && upper.contains(QLatin1String("RES://IEFRAME.DLL"))) {
        decision.cancel = true;
        decision.loadPlainOfflinePage = true;
        return decision;
    }

    if (upper.contains(QLatin1String("MP3")))
        decision.cancel = true;

    if (!upper.contains(QLatin1String("ADDTOLIST")))
        return decision;

    // An add-to-list link is refused and its entry stored instead.
    decision.cancel = true;
    const QString prefix = serviceBase + QStringLiteral("/dorvanik/addToList-");
    QString remainder = address;
    remainder.remove(prefix, Qt::CaseSensitive);

    const QStringList pieces = cutAtHyphens(remainder);
    if (pieces.size() < 2) {
        decision.error = Error{QStringLiteral("List index out of bounds (%1)").arg(pieces.size())};
        return decision;
    }
    QStringList wordPieces;
    for (qsizetype k = 0; k + 1 < pieces.size(); ++k)
        wordPieces += decodeLinkPiece(pieces.at(k));
    const QString dictionary = decodeLinkPiece(pieces.constLast(), true);
    decision.entryText = wordPieces.join(u'-') + u'-' + dictionary;
    return decision;
}

QString wordAddedMessage()
{
    return QStringLiteral("Word successfully added to your word list.");
}

} // namespace dorvanik
