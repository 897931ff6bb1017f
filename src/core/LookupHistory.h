#pragma once

#include "core/Result.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <optional>
#include <vector>

// The history of lookups: each word shown in the main results view (and, where the setting says
// so, in the popup), for going back and forward through them and for looking one up again. Kept in
// $XDG_DATA_HOME/dorvanik/history.
namespace dorvanik {

struct HistoryEntry
{
    QString word;
    QString dictionary; // the lang value the word was looked up with, such as "EnglishToPashto"

    friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

using HistoryEntries = std::vector<HistoryEntry>; // oldest first

// At most this many lookups are kept; the oldest go first.
constexpr std::size_t kHistoryLimit = 1000;
// The History menu lists this many, newest first.
constexpr std::size_t kHistoryListed = 100;

// The lookup a search address of the service asks for (as searchAddress() makes it, or as the
// engine reports it back), or nothing for any other address.
std::optional<HistoryEntry> lookupOfAddress(const QString& serviceBase, const QString& address);

// The caption of a lookup in the History menu: the word (its "&" doubled, so that it is no access
// key), then after a tab the dictionary as words ("English to Pashto").
QString historyCaption(const HistoryEntry& entry);

// The file's text: a first line naming the format, then one line a lookup, oldest first: the
// dictionary, a tab, the word percent-encoded as in an address (so no word can break a line).
QByteArray historyFileText(const HistoryEntries& entries);
// The lookups a file's text holds. A damaged file gives what can be read: a line that is cut short
// (the last one without its line end), not valid UTF-8 or not of the form is left out, as is
// anything past the limit (the oldest).
HistoryEntries parseHistory(const QByteArray& text);

// $XDG_DATA_HOME/dorvanik/history, or ~/.local/share/dorvanik/history. Asked anew at every call.
QString historyPath();
// The lookups of the file at the path; none when there is no such file. An error reads
// `Cannot read file "<path>". <system text>`.
Result<HistoryEntries> readHistory(const QString& path);
// Writes the lookups to the file at the path as a whole (a new file renamed over it, 0600, in a
// folder made 0700 when missing). An error reads `Cannot write file "<path>". <system text>`.
Result<void> writeHistory(const QString& path, const HistoryEntries& entries);

// The lookups and where the user stands among them.
class LookupHistory : public QObject
{
    Q_OBJECT

public:
    explicit LookupHistory(HistoryEntries entries = {}, QObject* parent = nullptr);

    // Whether a lookup shown moves the user there (one of the main window's) or only joins the
    // history (one of the popup's).
    enum class Standing
    {
        MovesHere,
        StaysPut,
    };
    // A lookup was shown. One that back() or forward() led to adds nothing; nor does the one the
    // user stands at, or one that is the newest already (the user then stands there). Anything
    // else is added as the newest.
    void record(const HistoryEntry& entry, Standing standing = Standing::MovesHere);
    // The lookup before (after) the one the user stands at, where the user then stands; nothing at
    // either end. Showing it adds nothing (record() sees it is where the user stands).
    std::optional<HistoryEntry> back();
    std::optional<HistoryEntry> forward();
    bool canGoBack() const;
    bool canGoForward() const;
    // The newest lookups, newest first, at most `count`.
    HistoryEntries newest(std::size_t count = kHistoryListed) const;
    const HistoryEntries& entries() const { return m_entries; }
    void clear();

Q_SIGNALS:
    // The lookups changed (added or cleared): time to keep them.
    void changed();

private:
    HistoryEntries m_entries;
    std::size_t m_at = 0; // where the user stands; m_entries.size() when at none (a fresh start)
    // Where back() and forward() led, not yet shown: their pages add nothing when they come.
    HistoryEntries m_steppedTo;
};

} // namespace dorvanik
