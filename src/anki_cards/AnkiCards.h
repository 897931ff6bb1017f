#pragma once

#include "core/AnkiConnect.h"
#include "core/Settings.h"
#include "core/WordListFile.h"

#include <QObject>
#include <QPointer>

#include <vector>

class QProgressDialog;
class QWidget;

namespace dorvanik {

namespace platform {
class LoopbackPost;
class PageFetcher;
} // namespace platform

// Cards of the word list sent straight into Anki through AnkiConnect, on 127.0.0.1 only: the deck
// asked for once (and kept in the preferences), each word's translation, gender and plural fetched
// from the dictionary service, the words Anki's deck has already left out, and the end told in a
// message box. A failure sends nothing and says why in the user's words.
class AnkiCards : public QObject
{
    Q_OBJECT

public:
    // `ankiPort` is AnkiConnect's on this machine (kAnkiConnectPort; tests give their own). Its
    // boxes open over `window`.
    AnkiCards(const ServiceSettings& settings, quint16 ankiPort, QWidget* window);
    ~AnkiCards() override;

    // One note per different word of `rows`, into the chosen deck. Ignored while a sending runs.
    void send(const WordListRows& rows);
    // Asks for another deck for the next cards.
    void changeDeck();
    bool isBusy() const { return m_step != Step::Idle; }
    // Stops a sending before Anki is asked to add the cards: nothing is sent.
    void cancel();

Q_SIGNALS:
    // A sending or a change of deck has ended, however it ended.
    void done();

private:
    enum class Step
    {
        Idle,
        AskingDecksToChange,
        AskingDecks,
        CreatingDeck,
        FetchingWords,
        CheckingNotes,
        CheckingNotesPlainly, // an older AnkiConnect, which gives no reasons
        AddingNotes,
    };

    void onAnswered(const QByteArray& body);
    void onFailed(bool nothingListens);
    void onDeckNames(const QStringList& names);
    void fetchWords();
    void onFetched(int index, bool reached, const QByteArray& body);
    void checkNotesWhenRead();
    void onChecked(const std::vector<NoteCheck>& checks);
    void onAdded(const std::vector<bool>& added);
    void showProgress(const QString& text, int steps);
    void closeProgress();
    void fail(const QString& message);
    void finish();

    ServiceSettings m_settings;
    platform::LoopbackPost* m_anki;
    platform::PageFetcher* m_fetcher;
    QPointer<QWidget> m_window;
    QPointer<QProgressDialog> m_progress;
    int m_answers = 0;
    Step m_step = Step::Idle;
    QString m_deck;
    // The different words of the rows, and for each what the service told of it.
    WordListRows m_words;
    std::vector<WordFacts> m_facts;
    std::vector<bool> m_reached;
    int m_reading = 0;
    bool m_fetchDone = false;
    int m_run = 0;
    std::vector<AnkiNote> m_notes;
    std::vector<AnkiNote> m_newNotes;
    qsizetype m_inDeck = 0;
    qsizetype m_refused = 0;
    QString m_refusal;
};

} // namespace dorvanik
