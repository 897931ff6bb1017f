#pragma once

#include "core/AnkiConnect.h"
#include "core/Settings.h"
#include "core/WordListFile.h"

#include <QObject>

#include <vector>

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
    // `ankiPort` is AnkiConnect's on this machine (kAnkiConnectPort; tests give their own).
    AnkiCards(const ServiceSettings& settings, quint16 ankiPort, QObject* parent = nullptr);
    ~AnkiCards() override;

    // One note per different word of `rows`, into the chosen deck. Ignored while a sending runs.
    void send(const WordListRows& rows);
    // Asks for another deck for the next cards.
    void changeDeck();
    bool isBusy() const { return m_step != Step::Idle; }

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
        AddingNotes,
    };

    void onAnswered(const QByteArray& body);
    void onFailed(bool nothingListens);
    void onDeckNames(const QStringList& names);
    void fetchWords();
    void onFetched(int index, bool reached, const QByteArray& body);
    void checkNotesWhenRead();
    void onCanAdd(const std::vector<bool>& can);
    void onAdded(const std::vector<bool>& added);
    void fail(const QString& message);
    void finish();

    ServiceSettings m_settings;
    platform::LoopbackPost* m_anki;
    platform::PageFetcher* m_fetcher;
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
};

} // namespace dorvanik
