#include "core/WordSuggestions.h"

#include "core/SearchAddress.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace dorvanik {

std::optional<QStringList> suggestedWords(const QByteArray& body, const QString& prefix, qsizetype limit)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonObject answer = document.object();
    const QJsonValue answered = answer.value(QLatin1String("prefix"));
    const QJsonValue words = answer.value(QLatin1String("words"));
    // The prefix tells an answer to this question from one to another (a proxy's, a cache's).
    if (!answered.isString() || answered.toString() != prefix || !words.isArray()) {
        return std::nullopt;
    }
    QStringList list;
    const QJsonArray array = words.toArray();
    for (const auto& word : array) {
        if (!word.isString()) {
            return std::nullopt;
        }
        if (list.size() < limit && !word.toString().isEmpty()) {
            list.append(word.toString());
        }
    }
    return list;
}

WordSuggestions::WordSuggestions(QString serviceBase, QObject* parent)
    : QObject(parent), m_serviceBase(std::move(serviceBase))
{
    // Keys the event loop delivers together make one question: the next turn of the loop asks.
    m_burst.setSingleShot(true);
    m_burst.setInterval(0);
    connect(&m_burst, &QTimer::timeout, this, &WordSuggestions::ask);
}

void WordSuggestions::textEdited(const QString& text, const QString& lang)
{
    m_prefix = text;
    m_lang = lang;
    // Whatever is on the way was asked for an older text.
    drop();
    if (text.trimmed().isEmpty() || text.size() > kMaxPrefixLength) {
        m_burst.stop();
        Q_EMIT wordsCleared();
        return;
    }
    const auto kept = m_kept.constFind(m_lang + QLatin1Char('\n') + m_prefix);
    if (kept != m_kept.constEnd()) {
        m_burst.stop();
        show(*kept);
        return;
    }
    m_burst.start();
}

void WordSuggestions::ask()
{
    m_ticket += 1;
    m_waiting = true;
    Q_EMIT requestWanted(m_ticket, suggestAddress(m_serviceBase, m_prefix, m_lang));
}

void WordSuggestions::answerArrived(quint64 ticket, int status, const QByteArray& body)
{
    if (!m_waiting || ticket != m_ticket) {
        return; // an older question's answer, or one no longer wanted
    }
    m_waiting = false;
    // A service without this address, or one that failed, gives no list: the field works as ever.
    const std::optional<QStringList> words =
        status == 200 ? suggestedWords(body, m_prefix, kMaxWords) : std::nullopt;
    if (!words) {
        Q_EMIT wordsCleared();
        return;
    }
    remember(m_lang + QLatin1Char('\n') + m_prefix, *words);
    show(*words);
}

void WordSuggestions::dismiss()
{
    m_burst.stop();
    drop();
    Q_EMIT wordsCleared();
}

void WordSuggestions::drop()
{
    if (m_waiting) {
        m_waiting = false;
        Q_EMIT requestDropped();
    }
}

void WordSuggestions::show(const QStringList& words)
{
    if (words.isEmpty()) {
        Q_EMIT wordsCleared();
    } else {
        Q_EMIT wordsReady(words);
    }
}

void WordSuggestions::remember(const QString& key, const QStringList& words)
{
    if (m_kept.size() >= kKeptAnswers && !m_keptOrder.isEmpty()) {
        m_kept.remove(m_keptOrder.takeFirst());
    }
    if (!m_kept.contains(key)) {
        m_keptOrder.append(key);
    }
    m_kept.insert(key, words);
}

} // namespace dorvanik
