#include "core/LanguageList.h"

#include <QSet>

namespace dorvanik {

namespace {

// The index of the character that a caption's own marker points at, or -1.
qsizetype ownKeyIndex(const QString& caption)
{
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != u'&')
            continue;
        if (caption.at(i + 1) != u'&')
            return i + 1;
        ++i; // "&&" stands for a literal "&"
    }
    return -1;
}

bool canBeKey(QChar c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z');
}

// The caption without its markers; "&&" stays.
QString withoutMarkers(const QString& caption)
{
    QString plain;
    plain.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == u'&' && i + 1 < caption.size() && caption.at(i + 1) != u'&')
            continue;
        plain += caption.at(i);
        if (caption.at(i) == u'&' && i + 1 < caption.size())
            plain += caption.at(++i);
    }
    return plain;
}

bool takesNoKey(const QString& caption)
{
    return caption.isEmpty() || caption == kSeparatorCaption;
}

} // namespace

bool isLanguageListPage(const QString& pageText)
{
    return pageText.contains(QLatin1String("English"), Qt::CaseInsensitive);
}

QString missingLanguageListMessage(QStringView listId)
{
    return QStringLiteral("The language list from the dictionary service has no \"") + listId.toString() +
           QStringLiteral("\" list. Please try again later.");
}

QStringList withAccessKeys(const QStringList& captions)
{
    QStringList result = captions;
    QSet<QChar> used;
    QList<qsizetype> needKey;
    for (qsizetype item = 0; item < captions.size(); ++item) {
        const QString& caption = captions.at(item);
        if (takesNoKey(caption))
            continue;
        const qsizetype own = ownKeyIndex(caption);
        const QChar key = own >= 0 ? caption.at(own).toUpper() : QChar();
        if (own >= 0 && !used.contains(key)) {
            used.insert(key);
        } else {
            needKey.append(item);
        }
    }
    for (const qsizetype item : needKey) {
        const QString plain = withoutMarkers(captions.at(item));
        for (qsizetype i = 0; i < plain.size(); ++i) {
            if (plain.at(i) == u'&') {
                ++i; // the second half of a literal "&"
                continue;
            }
            if (canBeKey(plain.at(i)) && !used.contains(plain.at(i).toUpper())) {
                used.insert(plain.at(i).toUpper());
                result[item] = plain.left(i) + QLatin1Char('&') + plain.mid(i);
                break;
            }
        }
    }
    return result;
}

} // namespace dorvanik
