/*
 * Takes lookups out of search addresses, keeps them in a list that can be walked back and forward,
 * and reads and writes that list as a text file. LookupHistory does not touch the file itself:
 * changed() tells its listeners that there is something new to save. back() and forward() move
 * m_at at once and note the step in m_steppedTo; record() strikes the note when the page is shown,
 * so walking through the list does not add to it.
 */
#include "core/LookupHistory.h"

#include "core/PercentEncoding.h"
#include "platform/files/FileHelpers.h"

#include <QFile>
#include <QStringDecoder>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace dorvanik {

namespace {

const QByteArray kFormatLine = QByteArrayLiteral("dorvanik history 1\n");

// A dictionary name as the service has them: letters only ("EnglishToPashto").
bool isDictionaryName(const QByteArray& name)
{
    return !name.isEmpty() && name.size() <= 64 && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    });
}

// Stateless makes a sequence cut short at the end of the bytes an error, instead of holding it
// back for a next call.
std::optional<QString> validUtf8(const QByteArray& bytes)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

Error fileError(const char* what, const QString& path, int error)
{
    // All three texts go into one arg() call, so a path that itself holds "%3" is left as it is.
    return Error{QStringLiteral("Cannot %1 file \"%2\". %3")
                     .arg(QString::fromLatin1(what), path, qt_error_string(error))};
}

} // namespace

std::optional<HistoryEntry> lookupOfAddress(const QString& serviceBase, const QString& address)
{
    const QString start = serviceBase + QLatin1String("/dorvanik/searchDesktop.php?");
    if (!address.startsWith(start)) {
        return std::nullopt;
    }
    // Read as sent: pieces split at "&" and "=" before any escape is decoded, so that an escaped
    // "&" stays in the word.
    std::optional<QByteArray> word;
    std::optional<QByteArray> lang;
    // The first "word" and the first "lang" count: "word=a&word=b&lang=EnglishToPashto" gives "a".
    // Other keys are passed over, and a piece without "=" is skipped.
    for (const QStringView piece : QStringView(address).mid(start.size()).split(u'&')) {
        const qsizetype equals = piece.indexOf(u'=');
        const QStringView key = piece.left(equals);
        const QByteArray value = QByteArray::fromPercentEncoding(piece.mid(equals + 1).toUtf8());
        if (equals < 0) {
            continue;
        }
        if (key == u"word" && !word) {
            word = value;
        } else if (key == u"lang" && !lang) {
            lang = value;
        }
    }
    if (!word || !lang || !isDictionaryName(*lang)) {
        return std::nullopt;
    }
    const std::optional<QString> text = validUtf8(*word);
    if (!text || text->isEmpty()) {
        return std::nullopt;
    }
    return HistoryEntry{*text, QString::fromLatin1(*lang)};
}

QString historyCaption(const HistoryEntry& entry)
{
    QString word = entry.word;
    word.replace(QLatin1Char('&'), QLatin1String("&&"));
    // "EnglishToPashto" reads "English to Pashto".
    QString dictionary = entry.dictionary;
    // The search starts at 1 so that some text always stands before the "To". In "EnglishToPashto"
    // it is found at 7; a name without one is shown unchanged.
    const qsizetype to = dictionary.indexOf(QLatin1String("To"), 1);
    if (to > 0) {
        dictionary.replace(to, 2, QStringLiteral(" to "));
    }
    return word + QLatin1Char('\t') + dictionary;
}

QByteArray historyFileText(const HistoryEntries& entries)
{
    QByteArray text = kFormatLine;
    for (const HistoryEntry& entry : entries) {
        text += entry.dictionary.toLatin1() + '\t' + percentEncoded(entry.word).toLatin1() + '\n';
    }
    return text;
}

HistoryEntries parseHistory(const QByteArray& text)
{
    HistoryEntries entries;
    // Only whole lines: the last piece, without its line end, was cut short.
    const qsizetype end = text.lastIndexOf('\n') + 1;
    // The format line has no tab, so the test below drops it like any other line without one; its
    // text is not compared with kFormatLine. Without any line end in the text, end is 0 and
    // nothing is read.
    for (const QByteArray& line : text.left(end).split('\n')) {
        const qsizetype tab = line.indexOf('\t');
        if (tab < 0) {
            continue;
        }
        const QByteArray dictionary = line.left(tab);
        const QByteArray encoded = line.mid(tab + 1);
        // The word is written all in ASCII: anything else is damage.
        if (!isDictionaryName(dictionary) || encoded.isEmpty() ||
            !std::all_of(encoded.begin(), encoded.end(), [](char c) { return c > ' ' && c < 0x7f; })) {
            continue;
        }
        const std::optional<QString> word = validUtf8(QByteArray::fromPercentEncoding(encoded));
        if (!word || word->isEmpty()) {
            continue;
        }
        entries.push_back({*word, QString::fromLatin1(dictionary)});
    }
    // The newest are at the back, so the surplus goes from the front: of 1003 entries the first 3
    // are erased.
    if (entries.size() > kHistoryLimit) {
        entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(kHistoryLimit));
    }
    return entries;
}

QString historyPath()
{
    return platform::files::userFolder("XDG_DATA_HOME", u".local/share") + QStringLiteral("/history");
}

Result<HistoryEntries> readHistory(const QString& path)
{
    const int fd = platform::files::openNoFollow(QFile::encodeName(path), O_RDONLY);
    if (fd < 0) {
        // No file yet is an empty history, not an error.
        if (errno == ENOENT) {
            return HistoryEntries{};
        }
        return fileError("read", path, errno);
    }
    platform::files::FileDescriptor file(fd);
    QByteArray text;
    char buffer[16384];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A read interrupted by a signal before it got any data is tried again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return fileError("read", path, errno);
        }
        if (got == 0) {
            break;
        }
        text.append(buffer, got);
    }
    return parseHistory(text);
}

Result<void> writeHistory(const QString& path, const HistoryEntries& entries)
{
    const QByteArray encoded = QFile::encodeName(path);
    int error = platform::files::makeFolder(platform::files::folderOf(encoded));
    // The file is written only once its folder is there; otherwise the folder's error is the one
    // reported.
    if (error == 0) {
        error = platform::files::replaceFile(encoded, historyFileText(entries));
    }
    if (error != 0) {
        return fileError("write", path, error);
    }
    return {};
}

// m_at is declared after m_entries, so it gets the size of the list already moved in, which means
// standing at none.
LookupHistory::LookupHistory(HistoryEntries entries, QObject* parent)
    : QObject(parent), m_entries(std::move(entries)), m_at(m_entries.size())
{}

void LookupHistory::record(const HistoryEntry& entry, Standing standing)
{
    // Steps noted before the one shown are struck too, since their pages were overtaken. After two
    // quick steps back, to B and then A, showing A clears both.
    if (const auto stepped = std::find(m_steppedTo.begin(), m_steppedTo.end(), entry);
        stepped != m_steppedTo.end()) {
        m_steppedTo.erase(m_steppedTo.begin(), stepped + 1);
        return;
    }
    if (m_at < m_entries.size() && m_entries[m_at] == entry) {
        return;
    }
    // Must be worked out before the push below: the size grows there, and m_at would then point at
    // the new entry.
    const bool atNone = m_at >= m_entries.size();
    if (!m_entries.empty() && m_entries.back() == entry) {
        if (standing == Standing::MovesHere) {
            m_at = m_entries.size() - 1;
        }
        return;
    }
    m_entries.push_back(entry);
    if (m_entries.size() > kHistoryLimit) {
        m_entries.erase(m_entries.begin());
        // Erasing the oldest shifts every index down by one, so m_at follows to stay at the same
        // lookup.
        if (m_at > 0) {
            --m_at;
        }
    }
    if (standing == Standing::MovesHere) {
        m_at = m_entries.size() - 1;
        // A lookup of the user's own: steps whose pages never came (a failure) are over.
        m_steppedTo.clear();
    } else if (atNone) {
        // Someone standing at none stays there, so that back() leads to the entry just added.
        m_at = m_entries.size();
    }
    Q_EMIT changed();
}

bool LookupHistory::canGoBack() const
{
    // From a fresh start (standing at none), back is the newest lookup.
    return m_at > 0 && !m_entries.empty();
}

bool LookupHistory::canGoForward() const
{
    // Adding to m_at, rather than taking 1 from the unsigned size, keeps this right for an empty
    // list, where the size would wrap around.
    return m_at + 1 < m_entries.size();
}

std::optional<HistoryEntry> LookupHistory::back()
{
    if (!canGoBack()) {
        return std::nullopt;
    }
    // From none, m_at equals the size, so this lands on the last entry.
    --m_at;
    m_steppedTo.push_back(m_entries[m_at]);
    return m_entries[m_at];
}

std::optional<HistoryEntry> LookupHistory::forward()
{
    if (!canGoForward()) {
        return std::nullopt;
    }
    ++m_at;
    m_steppedTo.push_back(m_entries[m_at]);
    return m_entries[m_at];
}

HistoryEntries LookupHistory::newest(std::size_t count) const
{
    // Asking for more than there are gives the whole list, newest first.
    const std::size_t n = std::min(count, m_entries.size());
    return HistoryEntries(m_entries.rbegin(), m_entries.rbegin() + static_cast<std::ptrdiff_t>(n));
}

void LookupHistory::clear()
{
    m_entries.clear();
    m_steppedTo.clear();
    // With the list empty, 0 is also its size, so the user stands at none again.
    m_at = 0;
    Q_EMIT changed();
}

} // namespace dorvanik
