#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <optional>

namespace dorvanik {

// The words of the service's answer to suggestAddress(.., prefix, ..): {"prefix":…,"words":[…]},
// at most `limit` of them. Nothing when the body is not that answer: not JSON, another prefix, a
// words field that is not a list of texts.
std::optional<QStringList> suggestedWords(const QByteArray& body, const QString& prefix, qsizetype limit);

// Headwords that begin with what is typed in one word field, as the list under the field shows
// them. It says what to ask the service and which answer is current; the asking itself and the
// list are elsewhere. Only the newest question counts: a new one supersedes the one on the way,
// whose answer, should it still come, is never shown.
class WordSuggestions : public QObject
{
    Q_OBJECT

public:
    static constexpr qsizetype kMaxWords = 10;
    // Longer texts are no word's beginning; the service refuses them too.
    static constexpr qsizetype kMaxPrefixLength = 100;
    // Answers kept, so that Backspace shows a list again without asking.
    static constexpr qsizetype kKeptAnswers = 64;

    explicit WordSuggestions(QString serviceBase, QObject* parent = nullptr);

    // The user changed the field's text (typed, deleted, pasted, an input method committed).
    // Questions for edits made in one go (a burst of keys the event loop delivers together) are
    // asked once, for the last text.
    void textEdited(const QString& text, const QString& lang);
    // The answer to the question with this ticket; status 0 when none came (refused, timed out,
    // cut off).
    void answerArrived(quint64 ticket, int status, const QByteArray& body);
    // The list was closed (Escape, a search, the field left): nothing is shown until the next edit.
    void dismiss();

    // The question waiting for its answer, 0 when none.
    quint64 pendingTicket() const { return m_waiting ? m_ticket : 0; }

Q_SIGNALS:
    // Ask this address; a question asked before and not yet answered is no longer wanted.
    void requestWanted(quint64 ticket, const QString& address);
    // The question on the way is no longer wanted.
    void requestDropped();
    // Show these words under the field, best first.
    void wordsReady(const QStringList& words);
    // Show no list.
    void wordsCleared();

private:
    void ask();
    void show(const QStringList& words);
    void remember(const QString& key, const QStringList& words);
    void drop();

    QString m_serviceBase;
    QTimer m_burst;
    QString m_prefix; // of the newest edit
    QString m_lang;
    quint64 m_ticket = 0;
    bool m_waiting = false;
    QHash<QString, QStringList> m_kept; // by lang and prefix
    QStringList m_keptOrder;            // oldest first
};

} // namespace dorvanik
