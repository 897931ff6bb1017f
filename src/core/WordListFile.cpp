#include "core/WordListFile.h"

#include "core/NavigationGuard.h"
#include "core/TextLines.h"
#include "platform/files/FileHelpers.h"

#include <QFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <ctime>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvanik {

using platform::files::FileDescriptor;
using platform::files::folderOf;
using platform::files::makeFolder;
using platform::files::openNoFollow;
using platform::files::syncFolder;
using platform::files::writeAll;

namespace {

constexpr char kRecordMark[] = "\xEF\xBB\xBF";
constexpr char kRecordEnd[] = "\x0A\x0D\x0A\x0D";

// How long an append waits for another writer of the list to let go of its lock.
constexpr std::chrono::milliseconds kLockWait{2000};
constexpr std::chrono::milliseconds kLockRetry{10};

Error fileError(QLatin1String action, const QString& path, const QString& reason)
{
    return Error{QString(QLatin1String("Cannot ") + action + QLatin1String(" file \"") + path +
                         QLatin1String("\". ") + reason)};
}

Error fileError(QLatin1String action, const QString& path, int errorCode)
{
    return fileError(action, path, qt_error_string(errorCode));
}

// The reason a descriptor that is not a regular file is refused.
QString notRegularReason(const struct stat& status)
{
    return S_ISDIR(status.st_mode) ? qt_error_string(EISDIR) : QStringLiteral("Not a regular file");
}

// Takes an exclusive lock on `fd`, waiting up to kLockWait while another process holds one.
// Returns 0 or the errno of the failure (EWOULDBLOCK when the wait ran out).
int lockForAppend(int fd)
{
    const auto deadline = std::chrono::steady_clock::now() + kLockWait;
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return 0;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return errno;
        if (std::chrono::steady_clock::now() >= deadline)
            return EWOULDBLOCK;
        const timespec pause{0, std::chrono::nanoseconds(kLockRetry).count()};
        ::nanosleep(&pause, nullptr);
    }
}

// Reads up to `size` bytes of the list open at `fd` from `offset`. Returns 0 or the errno.
int readAt(int fd, off_t offset, qsizetype size, QByteArray& bytes)
{
    bytes.resize(size);
    ssize_t count = 0;
    do {
        count = ::pread(fd, bytes.data(), static_cast<std::size_t>(size), offset);
    } while (count < 0 && errno == EINTR);
    if (count < 0)
        return errno;
    bytes.truncate(count);
    return 0;
}

// The record for `entryText` in the encoding of the list open at `fd`, `length` bytes long: a list
// that begins with a UTF-16 byte-order mark gets the same record structure in UTF-16 of that byte
// order, any other list the UTF-8 record. A list whose last line is unfinished (a writer killed
// part-way through its record, or a last line typed without its end) gets a line end first, so the
// new record is a line of its own and the two never read as one entry. Returns 0 or the errno of a
// failed read.
int recordForList(int fd, off_t length, const QString& entryText, QByteArray& record)
{
    QByteArray start;
    if (const int error = readAt(fd, 0, 2, start); error != 0)
        return error;
    const bool utf16 = start == "\xFF\xFE" || start == "\xFE\xFF";
    const auto encoding = start == "\xFF\xFE" ? QStringConverter::Utf16LE : QStringConverter::Utf16BE;
    bool lineOpen = false;
    if (length > (utf16 ? 2 : 0)) {
        const qsizetype unitSize = utf16 ? 2 : 1;
        QByteArray lastUnit;
        if (const int error = readAt(fd, length - unitSize, unitSize, lastUnit); error != 0)
            return error;
        const QString last =
            utf16 ? QString(QStringDecoder(encoding).decode(lastUnit)) : QString::fromLatin1(lastUnit);
        lineOpen = last != u"\n" && last != u"\r";
    }
    if (utf16) {
        const QString lineStart = lineOpen ? QString(QLatin1String(kRecordEnd)) : QString();
        record = QStringEncoder(encoding).encode(lineStart + QChar(0xFEFF) + entryText +
                                                 QLatin1String(kRecordEnd));
    } else {
        record = (lineOpen ? QByteArray(kRecordEnd) : QByteArray()) + wordListRecord(entryText);
    }
    return 0;
}

QString decodeWordList(const QByteArray& bytes)
{
    const auto decodeAfterMark = [&bytes](QStringConverter::Encoding encoding, qsizetype markLength) {
        // The mark is taken off here; a second one right after it is text (U+FEFF).
        QStringDecoder decoder(encoding, QStringConverter::Flag::ConvertInitialBom);
        return QString(decoder.decode(QByteArrayView(bytes).sliced(markLength)));
    };
    if (bytes.startsWith("\xFF\xFE"))
        return decodeAfterMark(QStringConverter::Utf16LE, 2);
    if (bytes.startsWith("\xFE\xFF"))
        return decodeAfterMark(QStringConverter::Utf16BE, 2);
    if (bytes.startsWith(kRecordMark))
        return decodeAfterMark(QStringConverter::Utf8, 3);
    return QString::fromLocal8Bit(bytes);
}

} // namespace

QString wordListFolder()
{
    return platform::files::userFolder("XDG_DATA_HOME", u".local/share") + u'/';
}

QString wordListPath()
{
    return wordListFolder() + QStringLiteral("wordlist.txt");
}

QByteArray wordListRecord(const QString& entryText)
{
    return QByteArray(kRecordMark) + entryText.toUtf8() + QByteArray(kRecordEnd);
}

namespace {

// How often an append starts again because the list's name led to another file once it was
// locked.
constexpr int kAppendAttempts = 3;

// One attempt of appendWordListEntry. Sets `nameMoved`, and writes nothing, when the name no longer
// leads to the file it locked.
Result<void> appendToNamedFile(const QString& entryText, const QString& path, bool& nameMoved)
{
    nameMoved = false;
    const QByteArray fileName = QFile::encodeName(path);

    // Whether the file existed decides the wording of every error up to the write.
    struct stat status
    {
    };
    bool existed = ::lstat(fileName.constData(), &status) == 0;
    int fd = -1;
    int openError = 0;
    if (existed) {
        fd = openNoFollow(fileName, O_RDWR | O_APPEND | O_NONBLOCK);
        openError = errno;
    } else {
        if (const int error = makeFolder(folderOf(fileName)); error != 0)
            return fileError(QLatin1String("create"), path, error);
        fd = openNoFollow(fileName, O_RDWR | O_APPEND | O_NONBLOCK | O_CREAT | O_EXCL, 0600);
        openError = errno;
        if (fd < 0 && openError == EEXIST) {
            // Another process made it in between: append to theirs.
            existed = true;
            fd = openNoFollow(fileName, O_RDWR | O_APPEND | O_NONBLOCK);
            openError = errno;
        }
    }
    const QLatin1String opening = existed ? QLatin1String("open") : QLatin1String("create");
    if (fd < 0)
        return fileError(opening, path, openError);
    FileDescriptor file(fd);

    if (::fstat(fd, &status) != 0)
        return fileError(opening, path, errno);
    if (!S_ISREG(status.st_mode))
        return fileError(opening, path, notRegularReason(status));
    if (const int lockError = lockForAppend(fd); lockError != 0)
        return fileError(opening, path, lockError);

    // Every write lands at the end of the file as it is then (O_APPEND), so a writer that takes no
    // lock loses nothing to this one. The length to cut back to is the file's own, once locked.
    if (::fstat(fd, &status) != 0)
        return fileError(opening, path, errno);
    // While this waited for the lock the list may have been deleted (its window's "Delete ALL
    // words") or replaced by another program: a record written into the file the name left would
    // be lost, and reported as added.
    struct stat named
    {
    };
    if (::lstat(fileName.constData(), &named) != 0 || named.st_dev != status.st_dev ||
        named.st_ino != status.st_ino) {
        nameMoved = true;
        return {};
    }
    const off_t oldLength = status.st_size;
    QByteArray record;
    if (const int readError = recordForList(fd, oldLength, entryText, record); readError != 0)
        return fileError(opening, path, readError);

    // The record is on the disk before the user is told it was added: a crash or a power cut
    // after the confirmation loses nothing.
    int error = writeAll(fd, record);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (error != 0) {
        // Leave no part of the record behind; the write's own failure is what the user needs.
        while (::ftruncate(fd, oldLength) != 0 && errno == EINTR) {
        }
        return fileError(QLatin1String("write"), path, error);
    }
    if (const int closeError = file.close(); closeError != 0)
        return fileError(QLatin1String("write"), path, closeError);
    // A new file's name is durable once its folder is.
    if (!existed) {
        if (const int folderError = syncFolder(folderOf(fileName)); folderError != 0)
            return fileError(QLatin1String("write"), path, folderError);
    }
    return {};
}

} // namespace

Result<void> appendWordListEntry(const QString& entryText, const QString& path)
{
    for (int attempt = 1;; ++attempt) {
        bool nameMoved = false;
        Result<void> appended = appendToNamedFile(entryText, path, nameMoved);
        if (!nameMoved)
            return appended;
        if (attempt == kAppendAttempts)
            return fileError(QLatin1String("open"), path, ESTALE);
    }
}

WordListRows parseWordList(const QByteArray& bytes)
{
    WordListRows rows;
    const QStringList lines = splitLines(decodeWordList(bytes));
    for (const QString& line : lines) {
        if (line.size() <= 3)
            continue;
        QStringList pieces = cutAtHyphens(line);
        if (pieces.size() < 2)
            continue;
        QString dictionary = pieces.takeLast();
        QString word = pieces.join(u'-');
        word.remove(QChar(0xFEFF));
        dictionary.remove(QChar(0xFEFF));
        rows.push_back(WordListRow{word, dictionary});
    }
    return rows;
}

Result<std::optional<WordListRows>> readWordList(const QString& path)
{
    const QByteArray fileName = QFile::encodeName(path);
    const int fd = openNoFollow(fileName, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        const int openError = errno;
        if (openError == ENOENT || openError == ENOTDIR)
            return std::optional<WordListRows>();
        return fileError(QLatin1String("open"), path, openError);
    }
    FileDescriptor file(fd);

    struct stat status
    {
    };
    if (::fstat(fd, &status) != 0)
        return fileError(QLatin1String("open"), path, errno);
    if (!S_ISREG(status.st_mode))
        return fileError(QLatin1String("open"), path, notRegularReason(status));

    QByteArray bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0) {
            if (errno == EINTR)
                continue;
            return fileError(QLatin1String("read"), path, errno);
        }
        if (count == 0)
            break;
        bytes.append(buffer, count);
    }
    return std::optional<WordListRows>(parseWordList(bytes));
}

Result<void> deleteWordList(const QString& path)
{
    // No file, or no folder to hold one, is nothing left to delete.
    if (::unlink(QFile::encodeName(path).constData()) != 0 && errno != ENOENT && errno != ENOTDIR)
        return fileError(QLatin1String("delete"), path, errno);
    return {};
}

} // namespace dorvanik
