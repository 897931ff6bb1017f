/*
 * Sends the words of a word list to Anki as cards, one request at a time, with m_step saying which
 * answer is awaited. A sending asks for the decks, creates the chosen one if it is missing,
 * fetches and reads a dictionary page for the words, has Anki check the notes, and adds those that
 * are new. An answer does not say what it answers, so m_step is set before a request is posted.
 * Errors go through fail(), and every run that was started ends in finish(), which returns to Idle
 * and emits done().
 */
#include "anki_cards/AnkiCards.h"

#include "core/Preferences.h"
#include "core/SearchAddress.h"
#include "core/WordListExport.h"
#include "platform/Dialogs.h"
#include "platform/LoopbackPost.h"
#include "platform/PageFetcher.h"

#include <QDeadlineTimer>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QPromise>
#include <QSet>
#include <QThreadPool>

#include <algorithm>
#include <map>
#include <memory>

namespace dorvanik {

namespace {

// How long the reading of one page may take: a hostile page gives what was read by then.
constexpr int kPageReadingMs = 2000;
const QString kCaption = QStringLiteral("Send to Anki");

// The number with the wording that fits it: 1 gives "1 card was", while 0 and 3 give "0 cards
// were" and "3 cards were".
QString count(qsizetype n, const QString& one, const QString& many)
{
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? one : many);
}

} // namespace

AnkiCards::AnkiCards(const ServiceSettings& settings, quint16 ankiPort, QWidget* window)
    : m_settings(settings), m_anki(new platform::LoopbackPost(ankiPort, this)),
      m_fetcher(new platform::PageFetcher(this)), m_window(window)
{
    // Each answer on a turn of its own: a message box it leads to runs the event loop.
    connect(m_anki, &platform::LoopbackPost::answered, this, &AnkiCards::onAnswered, Qt::QueuedConnection);
    // Only one kind of failure is told apart, that nothing listens on the port; the others all
    // count as Anki not answering.
    connect(
        m_anki, &platform::LoopbackPost::failed, this,
        [this](platform::LoopbackPost::Failure failure) {
            onFailed(failure == platform::LoopbackPost::Failure::NothingListens);
        },
        Qt::QueuedConnection);
    connect(m_fetcher, &platform::PageFetcher::fetched, this, &AnkiCards::onFetched);
    // Queued as well, because checkNotesWhenRead() can end in an error box.
    connect(
        m_fetcher, &platform::PageFetcher::finished, this,
        [this] {
            m_fetchDone = true;
            checkNotesWhenRead();
        },
        Qt::QueuedConnection);
}

AnkiCards::~AnkiCards()
{
    // The box is a child of m_window and not of this object, so it would outlive it and stay on
    // the screen.
    delete m_progress;
}

// Does nothing, and emits no done(), when a run is under way or there are no rows.
void AnkiCards::send(const WordListRows& rows)
{
    if (isBusy() || rows.empty()) {
        return;
    }
    // A word listed twice (or from two dictionaries) is one card.
    m_words.clear();
    std::map<std::pair<QString, QString>, bool> seen;
    for (const WordListRow& row : rows) {
        // emplace() reports true only for a pair not seen before, so the first row is kept and the
        // order stays. The dictionary is part of the key: the same word from two dictionaries is
        // looked up twice, and checkNotesWhenRead() later keeps one note if their fronts are
        // equal.
        if (seen.emplace(std::make_pair(row.word, row.dictionary), true).second) {
            m_words.push_back(row);
        }
    }
    // Anki answers first, so that nothing is fetched for a program that is not there.
    m_step = Step::AskingDecks;
    m_anki->post(deckNamesRequest());
}

// Asks for the decks as send() does; the different step makes onDeckNames() show the choice even
// when a deck is stored, and stop once the new one is kept.
void AnkiCards::changeDeck()
{
    if (isBusy()) {
        return;
    }
    m_step = Step::AskingDecksToChange;
    m_anki->post(deckNamesRequest());
}

// Reads the answer by the current step. Up to the check of the notes nothing has been added, so
// those errors can say that no card was sent; from AddingNotes on that is no longer known.
void AnkiCards::onAnswered(const QByteArray& body)
{
    switch (m_step) {
    case Step::AskingDecks:
    case Step::AskingDecksToChange: {
        const auto names = readDeckNames(body);
        if (!names) {
            fail(names.error().message + QStringLiteral("\n\nNo card was sent."));
            return;
        }
        onDeckNames(names.value());
        return;
    }
    case Step::CreatingDeck:
        if (const auto created = readCreateDeck(body); !created) {
            fail(created.error().message + QStringLiteral("\n\nNo card was sent."));
            return;
        }
        fetchWords();
        return;
    case Step::CheckingNotes:
    case Step::CheckingNotesPlainly: {
        // An Anki that does not know the detailed check is asked again with the plain one, for the
        // same notes. The new step makes the next answer be read in the plain form, and keeps a
        // second refusal from leading to another try.
        if (m_step == Step::CheckingNotes && isUnsupportedAction(body)) {
            m_step = Step::CheckingNotesPlainly;
            m_anki->post(canAddNotesRequest(m_notes));
            return;
        }
        // onChecked() looks up the checks by the position of the note, so the reader is told how
        // many there must be.
        const auto checks = m_step == Step::CheckingNotes ? readNoteChecks(body, m_notes.size())
                                                          : readCanAddNotes(body, m_notes.size());
        if (!checks) {
            fail(checks.error().message + QStringLiteral("\n\nNo card was sent."));
            return;
        }
        onChecked(checks.value());
        return;
    }
    case Step::AddingNotes: {
        const auto added = readAddNotes(body, m_newNotes.size());
        if (!added) {
            fail(added.error().message +
                 QStringLiteral("\n\nSome of the cards may have been added: look in the deck \"%1\".")
                     .arg(m_deck));
            return;
        }
        onAdded(added.value());
        return;
    }
    // No answer is awaited in these steps, so one that still arrives is dropped.
    case Step::Idle:
    case Step::FetchingWords:
        return;
    }
}

void AnkiCards::onFailed(bool nothingListens)
{
    if (m_step == Step::Idle || m_step == Step::FetchingWords) {
        return;
    }
    // Silence does not show that nothing was added: Anki may have taken the cards and only its
    // answer was lost. This comes before the other messages because they promise that no card was
    // sent.
    if (m_step == Step::AddingNotes) {
        fail(QStringLiteral("Anki did not answer while it added the cards. Look in the deck \"%1\" before "
                            "you send them again.")
                 .arg(m_deck));
        return;
    }
    if (nothingListens) {
        fail(QStringLiteral("Anki is not running, or its AnkiConnect add-on is not installed: nothing "
                            "answers at 127.0.0.1:%1 on this computer.\n\nStart Anki, then try again. No "
                            "card was sent.")
                 .arg(m_anki->port()));
        return;
    }
    fail(QStringLiteral("Anki did not answer. No card was sent."));
}

void AnkiCards::onDeckNames(const QStringList& names)
{
    const bool changing = m_step == Step::AskingDecksToChange;
    QString deck = storedAnkiDeck();
    // The user is asked only the first time or to change the deck; otherwise the stored name is
    // used without a question. On a first sending the stored name is empty and the box proposes
    // "Pashto".
    if (deck.isEmpty() || changing) {
        const auto chosen =
            platform::askChoice({kCaption, QStringLiteral("The Anki deck for the cards of your word list:"),
                                 names, deck.isEmpty() ? QStringLiteral("Pashto") : deck});
        // Closing the choice ends the run without a message, since the user knows what they did.
        if (!chosen) {
            finish();
            return;
        }
        deck = *chosen;
        // A name that cannot be stored is reported, but the run goes on with it.
        platform::reportIfFailed(storeAnkiDeck(deck));
    }
    m_deck = deck;
    // A change of deck only stores the name. If Anki has no such deck, the next sending creates
    // it.
    if (changing) {
        finish();
        return;
    }
    if (!names.contains(deck)) {
        m_step = Step::CreatingDeck;
        m_anki->post(createDeckRequest(deck));
        return;
    }
    fetchWords();
}

// m_facts and m_reached run parallel to m_words, and the addresses are added in the same order, so
// the index that onFetched() gets fits all of them. Everything is reset before the fetcher starts,
// because its answers write into these fields.
void AnkiCards::fetchWords()
{
    m_step = Step::FetchingWords;
    m_facts.assign(m_words.size(), WordFacts{});
    m_reached.assign(m_words.size(), false);
    m_reading = 0;
    m_answers = 0;
    m_fetchDone = false;
    // A page of an earlier run may still be on a worker thread; its number no longer matches, so
    // its result is dropped.
    ++m_run;
    showProgress(QStringLiteral("Looking up the words for their cards…"), static_cast<int>(m_words.size()));
    QStringList addresses;
    for (const WordListRow& word : m_words) {
        addresses.append(
            searchAddress(m_settings.serviceBase, word.word, word.dictionary, m_settings.clientCode));
    }
    m_fetcher->start(addresses);
}

// Takes one page, in whatever order they arrive. A word that was not reached still moves the
// progress on, but is left out of the notes.
void AnkiCards::onFetched(int index, bool reached, const QByteArray& body)
{
    const auto i = static_cast<size_t>(index);
    m_reached[i] = reached;
    if (m_progress) {
        m_progress->setValue(++m_answers);
    }
    if (!reached) {
        return;
    }
    // The page is read on a worker thread, within a time bound, so that no page holds the window up.
    ++m_reading;
    auto promise = std::make_shared<QPromise<WordFacts>>();
    auto* watcher = new QFutureWatcher<WordFacts>(this);
    // Connected before setFuture(), so that the end of a quick reading cannot be missed. The run
    // number is copied now and compared later: a stale result must touch neither m_facts, which
    // may have another size by then, nor m_reading, which counts the pages of the new run.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, i, run = m_run] {
        watcher->deleteLater();
        if (run != m_run || m_step != Step::FetchingWords) {
            return;
        }
        // A future can finish without a result, and asking it for one would then be an error; such
        // a word gets empty facts.
        m_facts[i] = watcher->future().resultCount() > 0 ? watcher->result() : WordFacts{};
        --m_reading;
        checkNotesWhenRead();
    });
    watcher->setFuture(promise->future());
    promise->start();
    // The worker holds the promise and the page by value and never touches this object, so it may
    // finish after the object is gone.
    QThreadPool::globalInstance()->start([promise, body] {
        promise->addResult(wordFactsFromSearchPage(body, QDeadlineTimer(kPageReadingMs)));
        promise->finish();
    });
}

// Called when the fetcher is done and after each page read, as either may come last. With three
// pages and one still being read when the fetcher finishes, m_reading is 1 and this returns; the
// last page brings it to 0 and the call goes through. The step then moves on, so the notes are
// posted once.
void AnkiCards::checkNotesWhenRead()
{
    if (m_step != Step::FetchingWords || !m_fetchDone || m_reading > 0) {
        return;
    }
    // A word the service could not be asked about waits for a later sending, when its card can
    // be whole; Anki would refuse it then as a word it has.
    m_notes.clear();
    QSet<QString> fronts;
    for (size_t i = 0; i < m_words.size(); ++i) {
        if (!m_reached[i]) {
            continue;
        }
        AnkiNote note = ankiNote(m_deck, m_words[i].word, m_facts[i]);
        // The first note with a given front wins. From here on m_notes can be shorter than
        // m_words, so an index into one does not fit the other.
        if (!fronts.contains(note.front)) {
            fronts.insert(note.front);
            m_notes.push_back(std::move(note));
        }
    }
    // A word that was reached always leaves a note, so this means that none was.
    if (m_notes.empty()) {
        fail(QStringLiteral("No card was sent: the dictionary service could not be reached for the words' "
                            "translations."));
        return;
    }
    m_step = Step::CheckingNotes;
    if (m_progress) {
        m_progress->setLabelText(QStringLiteral("Sending the cards to Anki…"));
    }
    m_anki->post(noteChecksRequest(m_notes));
}

// Sorts the notes into new, already there and refused. Needs one check for each note, in the order
// of m_notes. Only the first reason that is not empty is kept for the message.
void AnkiCards::onChecked(const std::vector<NoteCheck>& checks)
{
    m_newNotes.clear();
    m_inDeck = 0;
    m_refused = 0;
    m_refusal.clear();
    for (size_t i = 0; i < m_notes.size(); ++i) {
        switch (checks[i].kind) {
        case NoteCheck::Kind::New:
            m_newNotes.push_back(m_notes[i]);
            break;
        case NoteCheck::Kind::InDeck:
            ++m_inDeck;
            break;
        case NoteCheck::Kind::Refused:
            ++m_refused;
            if (m_refusal.isEmpty()) {
                m_refusal = checks[i].reason;
            }
            break;
        }
    }
    if (m_newNotes.empty()) {
        // With nothing new to add, a refusal matters more than words already in the deck, so it
        // alone is reported.
        if (m_refused > 0) {
            fail(QStringLiteral("Anki would not take the cards: %1\n\nNo card was sent.")
                     .arg(m_refusal.isEmpty() ? QStringLiteral("it gave no reason.") : m_refusal));
            return;
        }
        closeProgress();
        const bool all = std::count(m_reached.begin(), m_reached.end(), false) == 0;
        platform::showMessage(
            (all ? QStringLiteral("Every word is in the Anki deck \"%1\" already: no card was sent.")
                 : QStringLiteral("No card was sent: the words that could be looked up are in the Anki deck "
                                  "\"%1\" already, and the dictionary service could not be reached for the "
                                  "others."))
                .arg(m_deck));
        finish();
        return;
    }
    m_step = Step::AddingNotes;
    // Once Anki adds them, the cards cannot be called back.
    if (m_progress) {
        m_progress->setCancelButton(nullptr);
    }
    m_anki->post(addNotesRequest(m_newNotes));
}

// The answers are in the order of m_newNotes. Say 10 different words: 1 not reached, 2 in the
// deck, 1 refused by the check, 6 posted and 5 of them added. Then sent is 5, refused is 6 - 5 + 1
// = 2, had is 2 and unreached is 1, which makes 10 again.
void AnkiCards::onAdded(const std::vector<bool>& added)
{
    const auto sent = static_cast<qsizetype>(std::count(added.begin(), added.end(), true));
    // A word the dictionary has no entry for is a card with nothing on its back: sent, and told.
    qsizetype blank = 0;
    for (size_t i = 0; i < added.size() && i < m_newNotes.size(); ++i) {
        // Counts only cards that were added, so blank is a part of sent and not a group of its
        // own.
        blank += added[i] && m_newNotes[i].back.isEmpty() ? 1 : 0;
    }
    const auto refused = static_cast<qsizetype>(added.size()) - sent + m_refused;
    const qsizetype had = m_inDeck;
    const auto unreached = static_cast<qsizetype>(std::count(m_reached.begin(), m_reached.end(), false));
    QString message = count(sent, QStringLiteral("card was"), QStringLiteral("cards were")) +
                      QStringLiteral(" sent to the Anki deck \"%1\".").arg(m_deck);
    if (blank > 0) {
        message +=
            QStringLiteral("\n\n") +
            count(blank,
                  QStringLiteral("card has nothing on its back: the dictionary has no entry for its word."),
                  QStringLiteral(
                      "cards have nothing on their backs: the dictionary has no entry for their words."));
    }
    if (had > 0) {
        message += QStringLiteral("\n\n") +
                   count(had, QStringLiteral("word was in it already and was not sent again."),
                         QStringLiteral("words were in it already and were not sent again."));
    }
    if (refused > 0) {
        message += QStringLiteral("\n\n") +
                   count(refused, QStringLiteral("card was"), QStringLiteral("cards were")) +
                   QStringLiteral(" refused by Anki") +
                   (m_refusal.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + m_refusal);
    }
    if (unreached > 0) {
        message += QStringLiteral("\n\n") +
                   count(unreached,
                         QStringLiteral("word was not sent: the dictionary service could not be reached."),
                         QStringLiteral("words were not sent: the dictionary service could not be reached."));
    }
    closeProgress();
    platform::showMessage(message);
    finish();
}

// While cards are being added a cancel is ignored, which also covers closing the box once its
// button is gone. In Idle it is ignored so that done() is not emitted for a run that has ended.
void AnkiCards::cancel()
{
    if (m_step != Step::Idle && m_step != Step::AddingNotes) {
        finish();
    }
}

void AnkiCards::showProgress(const QString& text, int steps)
{
    closeProgress();
    m_progress = new QProgressDialog(text, QStringLiteral("Cancel"), 0, steps, m_window);
    m_progress->setObjectName(QStringLiteral("ankiProgress"));
    m_progress->setWindowTitle(kCaption);
    m_progress->setWindowModality(Qt::WindowModal);
    // Without these two the box would close and reset itself when the last page arrives, though it
    // is still needed while the notes are checked and added.
    m_progress->setAutoClose(false);
    m_progress->setAutoReset(false);
    // A few words are sent before the box would be worth showing.
    m_progress->setMinimumDuration(400);
    m_progress->setValue(0);
    connect(m_progress, &QProgressDialog::canceled, this, &AnkiCards::cancel);
}

void AnkiCards::closeProgress()
{
    // The box goes before any message, so that the message is not hidden behind it.
    if (m_progress) {
        // Disconnected first, so that taking the box away cannot count as a cancel. It is deleted
        // later and not at once because this can run inside the box's own canceled signal, by way
        // of cancel() and finish().
        m_progress->disconnect(this);
        m_progress->hide();
        m_progress->deleteLater();
        m_progress = nullptr;
    }
}

void AnkiCards::fail(const QString& message)
{
    closeProgress();
    platform::showErrorReport(message);
    finish();
}

// The one way back to Idle, also after a cancel in the middle of a run. The new run number and the
// two cancel() calls cut off work still under way. done() is emitted last, so a receiver that
// starts the next sending from it finds everything reset.
void AnkiCards::finish()
{
    closeProgress();
    ++m_run;
    m_fetcher->cancel();
    m_anki->cancel();
    m_step = Step::Idle;
    m_notes.clear();
    m_newNotes.clear();
    Q_EMIT done();
}

} // namespace dorvanik
