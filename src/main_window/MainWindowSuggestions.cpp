// The headwords that begin with the word typed, in a list under each word field. A search still
// starts as ever, on Enter released in the field or on Search: a word taken from the list is put
// into the field first, so that the search is of that word.
#include "main_window/MainWindow.h"

#include "core/SearchAddress.h"
#include "core/WordSuggestions.h"
#include "platform/QuickRequest.h"
#include "platform/widgets/SuggestionList.h"

#include <QLineEdit>

using dorvanik::WordSuggestions;
using dorvanik::platform::QuickRequest;
using dorvanik::platform::SuggestionList;

namespace {

// The list helps only while it keeps up with typing: an answer later than this is given up.
constexpr std::chrono::milliseconds kAnswerTimeout{1500};

} // namespace

void MainWindow::bindSuggestions()
{
    Controls& c = m_controls;
    m_toPashtoSuggestions = suggestWords(c.toPashtoWordEdit, true, &c.toPashtoSuggestions);
    m_pashtoSuggestions = suggestWords(c.pashtoWordEdit, false, &c.pashtoSuggestions);
    c.toPashtoSuggestions->setObjectName(QStringLiteral("toPashtoSuggestions"));
    c.pashtoSuggestions->setObjectName(QStringLiteral("pashtoSuggestions"));
}

WordSuggestions* MainWindow::suggestWords(QLineEdit* field, bool toPashto, SuggestionList** listOut)
{
    auto* rule = new WordSuggestions(m_settings.serviceBase, this);
    auto* request = new QuickRequest(kAnswerTimeout, this);
    auto* list = new SuggestionList(field, centralWidget());
    *listOut = list;

    connect(field, &QLineEdit::textEdited, rule, [this, rule, toPashto](const QString& text) {
        rule->textEdited(text, toPashto ? m_toPashtoLanguage.toPashto() : m_fromPashtoLanguage.fromPashto());
    });
    connect(rule, &WordSuggestions::requestWanted, request, &QuickRequest::get);
    connect(rule, &WordSuggestions::requestDropped, request, &QuickRequest::abort);
    connect(request, &QuickRequest::answered, rule, &WordSuggestions::answerArrived);
    connect(rule, &WordSuggestions::wordsReady, list, &SuggestionList::showWords);
    connect(rule, &WordSuggestions::wordsCleared, list, &SuggestionList::clearWords);
    connect(list, &SuggestionList::closedByUser, rule, &WordSuggestions::dismiss);
    // Enter on a word: the field takes it, and the release of Enter searches it.
    connect(list, &SuggestionList::wordTaken, this, [rule, field](const QString& word) {
        field->setText(word);
        rule->dismiss();
    });
    connect(list, &SuggestionList::wordClicked, this, [this, rule, field, toPashto](const QString& word) {
        field->setText(word);
        rule->dismiss();
        if (toPashto) {
            searchToPashto();
        } else {
            searchFromPashto();
        }
    });
    return rule;
}
