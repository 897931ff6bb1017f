// The word-list file: where it lives, its records byte for byte, reading them back, every way an
// append can fail without harming the file, and the appends on a thread of their own.
#include "core/WordListAppender.h"
#include "core/WordListFile.h"

#include "LockHolder.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <random>
#include <sched.h>
#include <set>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace dorvanik;

namespace {

// The 27 bytes of a whole record: the 3-byte UTF-8 mark, 20 bytes of "book-EnglishToPashto", then
// LF CR LF CR. They are spelled out in hex so that the checks do not rest on the code under test.
const QByteArray kBookRecord = QByteArray::fromHex("efbbbf626f6f6b2d456e676c697368546f50617368746f0a0d0a0d");
const QByteArray kPenRecord = QByteArray::fromHex("efbbbf70656e2d456e676c697368546f50617368746f0a0d0a0d");

// Returns a marker text instead of nothing when the file cannot be opened, so that a missing file
// never passes for an empty one in a comparison.
QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray("<unreadable>");
    return file.readAll();
}

// Replaces whatever the file held. It makes no folders, so callers create the parent with mkpath
// first.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Writes each row as "word|dictionary". The bar shows where the record was split:
// "well-known-EnglishToPashto" becomes "well-known|EnglishToPashto", and an empty word becomes
// "|EnglishToPashto".
QStringList rowTexts(const WordListRows& rows)
{
    QStringList texts;
    for (const WordListRow& row : rows)
        texts += row.word + u'|' + row.dictionary;
    return texts;
}

// The rows of the file at `path`; an error or a missing file fails the calling test.
QStringList readRows(const QString& path)
{
    const auto read = readWordList(path);
    // Reading has three outcomes: an error, success without a value when there is no file, and
    // success with rows, perhaps none. The first two become one made-up row without a bar, which
    // matches no expected list and shows its cause in the failed comparison.
    if (!read.ok() || !read.value().has_value())
        return {QStringLiteral("<no rows: %1>")
                    .arg(read.ok() ? QStringLiteral("no file") : read.error().message)};
    return rowTexts(*read.value());
}

// Expected messages take the system's wording at run time, so the tests do not fix the text for an
// error code.
QString systemText(int errorCode)
{
    return qt_error_string(errorCode);
}

// Reads the mode of the entry itself, without following a link. The mask drops the file type but
// keeps the setuid, setgid and sticky bits, so a stray one of those also fails a comparison with
// 0600. The -1 for a failed call matches no mode.
int permissions(const QString& path)
{
    struct stat status
    {
    };
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    return static_cast<int>(status.st_mode & 07777);
}

// Runs `work` in a child process and returns what it returned, so that what the child changes
// about itself (limits, mounts) stays there.
QByteArray inChild(const std::function<QByteArray()>& work)
{
    int result[2];
    if (::pipe(result) != 0)
        return "<no pipe>";
    // The child leaves through _exit, so it neither returns into the test run nor runs the
    // parent's exit handlers and destructors. If the fork fails, the parent reads an empty
    // message, which is not "ok" and so fails the callers' comparisons.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(result[0]);
        // A QVERIFY inside `work` would be recorded in the child alone, so whatever the test needs
        // to know has to come back as bytes.
        const QByteArray message = work();
        (void)!::write(result[1], message.constData(), static_cast<size_t>(message.size()));
        ::_exit(0);
    }
    ::close(result[1]);
    QByteArray message;
    char buffer[512];
    // Reads to the end of the pipe before waiting for the child. The other way round, a message
    // larger than the pipe's buffer would block the child in its write and the parent in its wait.
    for (ssize_t count; (count = ::read(result[0], buffer, sizeof buffer)) > 0;)
        message.append(buffer, count);
    ::close(result[0]);
    if (pid > 0)
        ::waitpid(pid, nullptr, 0);
    return message;
}

// Flattens the result to bytes, the form in which it can cross a pipe from a child process or come
// back from another thread.
QByteArray appendResult(const QString& entryText, const QString& path)
{
    const Result<void> appended = appendWordListEntry(entryText, path);
    return appended.ok() ? QByteArray("ok") : appended.error().message.toUtf8();
}

// Appends in a child process whose files may grow to `sizeLimit` bytes at most, SIGXFSZ ignored, so
// that the write itself fails part-way. Returns the append's error message, or "ok".
QByteArray appendWithSizeLimit(const QString& entryText, const QString& path, rlim_t sizeLimit)
{
    return inChild([&] {
        // By default this signal ends the process. With it ignored, a write beyond the limit fails
        // with EFBIG, which the append can then handle and report.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit{};
        ::getrlimit(RLIMIT_FSIZE, &limit);
        // Only the soft limit is lowered; the hard one keeps the value just read. The limit
        // concerns regular files, so the child can still send its answer through the pipe.
        limit.rlim_cur = sizeLimit;
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
            return QByteArray("<no limit>");
        return appendResult(entryText, path);
    });
}

// Appends in a child process that sees `folder` mounted read-only (in a mount namespace of its
// own: permissions alone do not stop root). Returns the append's error message, "ok", or
// "<skip> why" where no such namespace can be made.
QByteArray appendInReadOnlyFolder(const QString& entryText, const QString& path, const QString& folder)
{
    return inChild([&]() -> QByteArray {
        const QByteArray where = QFile::encodeName(folder);
        // A new mount namespace needs a privilege that ordinary users and many containers lack,
        // hence a skip and not a failure.
        if (::unshare(CLONE_NEWNS) != 0)
            return QByteArray("<skip> no mount namespace of our own: ") + std::strerror(errno);
        // The order matters. Making the whole tree private first keeps the later mounts from
        // spreading to the parent's namespace. Binding the folder onto itself turns it into a
        // mount point, and only the remount can then make that bind read-only, because the flag is
        // not honoured by the first bind call.
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(where.constData(), where.constData(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, where.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            return QByteArray("<skip> no read-only bind mount: ") + std::strerror(errno);
        return appendResult(entryText, path);
    });
}

} // namespace

class TestWordListFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void tempFolder_data();
    void tempFolder();
    void appendWritesRecords();
    void reader_data();
    void reader();
    void readAndDeleteWithoutFile();
    void notAFile();
    void folderInPlaceOfFileFails();
    void symbolicLinkRefused();
    void lockedFileFails();
    void appendWaitsForLock();
    void nameMovedWhileWaitingForLock_data();
    void nameMovedWhileWaitingForLock();
    void appenderKeepsOrderWhileLocked();
    void appenderReportsFailure();
    void appenderEndsAfterItsAppends();
    void appendsAtOnceAllSucceed();
    void writerWithoutLockLosesNothing();
    void appendInListEncoding_data();
    void appendInListEncoding();
    void failedWriteIsUndone();
    void readOnlyFolderFails_data();
    void readOnlyFolderFails();
    void confirmedAppendsSurviveKill();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    QByteArray m_savedDataHome;
    QByteArray m_savedHome;

    // init() names this folder but does not create it: tests either make it themselves or leave
    // that to the first append.
    QString dataHome() const { return m_dir->path() + QStringLiteral("/data"); }
};

void TestWordListFile::init()
{
    // Both variables are saved before anything is changed; cleanup() puts them back after each
    // row, whether or not the test touched HOME.
    m_savedDataHome = qgetenv("XDG_DATA_HOME");
    m_savedHome = qgetenv("HOME");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome()));
}

void TestWordListFile::cleanup()
{
    qputenv("XDG_DATA_HOME", m_savedDataHome);
    qputenv("HOME", m_savedHome);
    // Destroying the object removes the temporary folder and everything in it.
    m_dir.reset();
}

void TestWordListFile::tempFolder_data()
{
    // Qt Test runs the data function before init(), when the temporary folder does not exist yet.
    // The rows therefore carry placeholders, which the test fills in.
    QTest::addColumn<QString>("dataHome"); // "<dir>" stands for the test's temporary folder
    QTest::addColumn<QString>("expected"); // "<home>" stands for $HOME

    QTest::newRow("XDG_DATA_HOME") << QStringLiteral("<dir>/data") << QStringLiteral("<dir>/data/dorvanik/");
    QTest::newRow("trailing slash") << QStringLiteral("<dir>/data/")
                                    << QStringLiteral("<dir>/data/dorvanik/");
    QTest::newRow("empty") << QString() << QStringLiteral("<home>/.local/share/dorvanik/");
    // A relative value is ignored, as the XDG base directory rules ask, and the result is the same
    // as for an empty one.
    QTest::newRow("relative") << QStringLiteral("data") << QStringLiteral("<home>/.local/share/dorvanik/");
}

void TestWordListFile::tempFolder()
{
    QFETCH(QString, dataHome);
    QFETCH(QString, expected);

    const QString home = m_dir->path() + QStringLiteral("/home");
    qputenv("HOME", QFile::encodeName(home));
    dataHome.replace(QStringLiteral("<dir>"), m_dir->path());
    // With a temporary folder T, "<home>/.local/share/dorvanik/" becomes
    // "T/home/.local/share/dorvanik/". None of these folders is created, as only the names are
    // compared.
    expected.replace(QStringLiteral("<dir>"), m_dir->path()).replace(QStringLiteral("<home>"), home);
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHome));

    QCOMPARE(wordListFolder(), expected);
    QCOMPARE(wordListPath(), expected + QStringLiteral("wordlist.txt"));
    // An unset variable must give the same folder as an empty one; the row "empty" checks both.
    if (dataHome.isEmpty()) {
        qunsetenv("XDG_DATA_HOME");
        QCOMPARE(wordListFolder(), expected);
    }
}

void TestWordListFile::appendWritesRecords()
{
    // The folder and a missing parent are made on the first append, private to the user.
    const QString dataHomeParent = m_dir->path() + QStringLiteral("/deeper");
    qputenv("XDG_DATA_HOME", QFile::encodeName(dataHomeParent + QStringLiteral("/data")));
    const QString path = wordListPath();
    QCOMPARE(path, dataHomeParent + QStringLiteral("/data/dorvanik/wordlist.txt"));

    QCOMPARE(kBookRecord.size(), 27);
    QCOMPARE(wordListRecord(QStringLiteral("book-EnglishToPashto")), kBookRecord);

    const Result<void> first = appendWordListEntry(QStringLiteral("book-EnglishToPashto"), path);
    QVERIFY2(first.ok(), first.ok() ? "" : qPrintable(first.error().message));
    QCOMPARE(fileBytes(path), kBookRecord);
    QCOMPARE(permissions(path), 0600);
    QCOMPARE(permissions(wordListFolder()), 0700);
    QCOMPARE(permissions(dataHomeParent + QStringLiteral("/data")), 0700);
    QCOMPARE(permissions(dataHomeParent), 0700);

    const Result<void> second = appendWordListEntry(QStringLiteral("pen-EnglishToPashto"), path);
    QVERIFY2(second.ok(), second.ok() ? "" : qPrintable(second.error().message));
    QCOMPARE(fileBytes(path), kBookRecord + kPenRecord);
    QCOMPARE(readRows(path),
             QStringList({QStringLiteral("book|EnglishToPashto"), QStringLiteral("pen|EnglishToPashto")}));

    // Pashto letters are stored as UTF-8 and read back as they were.
    const QString pashto = QStringLiteral("\u067E\u069A\u062A\u0648");
    QVERIFY(appendWordListEntry(pashto + QStringLiteral("-PashtoToEnglish"), path).ok());
    QCOMPARE(fileBytes(path).sliced(kBookRecord.size() + kPenRecord.size()),
             QByteArray("\xEF\xBB\xBF\xD9\xBE\xDA\x9A\xD8\xAA\xD9\x88-PashtoToEnglish\n\r\n\r"));
    QCOMPARE(readRows(path).constLast(), QString(pashto + QStringLiteral("|PashtoToEnglish")));
}

void TestWordListFile::reader_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("rows");

    // Builds records with the code under test, whose output appendWritesRecords() checks against
    // fixed bytes.
    const auto record = [](const char* text) {
        return wordListRecord(QString::fromUtf8(text));
    };
    const QString book = QStringLiteral("book|EnglishToPashto");
    const QString pen = QStringLiteral("pen|EnglishToPashto");

    QTest::newRow("zero-byte file") << QByteArray() << QStringList();
    // The explicit QByteArray matters where Qt's string builder is turned on: the sum then has a
    // helper type, which would not match the column's type. The QString(...) around joined
    // messages in the comparisons serves the same end.
    QTest::newRow("two records") << QByteArray(kBookRecord + kPenRecord) << QStringList({book, pen});
    QTest::newRow("same text twice") << QByteArray(kBookRecord + kBookRecord) << QStringList({book, book});
    // The first word has two letters on purpose. "a-X" in first place would be only three
    // characters long once the file's mark is off, and would be skipped; "b-X" further on still
    // has its mark and counts as four.
    QTest::newRow("order kept") << QByteArray(record("aa-X") + record("b-X") + record("c-X"))
                                << QStringList({QStringLiteral("aa|X"), QStringLiteral("b|X"),
                                                QStringLiteral("c|X")});
    // The split is at the last hyphen, so a word may contain hyphens itself.
    QTest::newRow("hyphenated word") << record("well-known-EnglishToPashto")
                                     << QStringList({QStringLiteral("well-known|EnglishToPashto")});
    // An empty word still makes a row, whereas an empty dictionary, as in "book-" further down,
    // does not.
    QTest::newRow("leading hyphen: empty word")
        << record("-EnglishToPashto") << QStringList({QStringLiteral("|EnglishToPashto")});
    // Both records hold the same bytes. The first loses its mark as the file's mark, leaves "a-b"
    // with three characters and is skipped; the second is counted with its mark, four characters,
    // and is kept as "a|b".
    QTest::newRow("three-character first record skipped, the same one later kept")
        << QByteArray(record("a-b") + record("a-b")) << QStringList({QStringLiteral("a|b")});
    // Only the file's first mark is taken off; the lone one stays text and counts for the length.
    QTest::newRow("lone mark left by a failed write")
        << QByteArray("\xEF\xBB\xBF" + record("a-b") + kPenRecord)
        << QStringList({QStringLiteral("a|b"), pen});
    QTest::newRow("line without hyphen skipped, reading goes on")
        << QByteArray(record("bookEnglishToPashto") + record("book-") + kPenRecord) << QStringList({pen});
    // Covers CR, CR LF, LF and a last line without any end. The empty lines between line ends give
    // no rows.
    QTest::newRow("no mark, mixed line ends")
        << QByteArray("book-EnglishToPashto\rpen-EnglishToPashto\r\nink-X\nlast-X")
        << QStringList({book, pen, QStringLiteral("ink|X"), QStringLiteral("last|X")});
    // The second line begins with a mark of its own, as an appended record would; it must not show
    // up in the row "ab|Y".
    const QString utf16Text = QStringLiteral("pen-X\r\n\uFEFFab-Y\n\u067E\u069A-Z");
    const QStringList utf16Rows(
        {QStringLiteral("pen|X"), QStringLiteral("ab|Y"), QStringLiteral("\u067E\u069A|Z")});
    // The encoder writes no mark by default, so the two mark bytes are put in front by hand.
    QTest::newRow("UTF-16LE") << QByteArray(
                                     QByteArray("\xFF\xFE") +
                                     QByteArray(QStringEncoder(QStringConverter::Utf16LE).encode(utf16Text)))
                              << utf16Rows;
    QTest::newRow("UTF-16BE") << QByteArray(
                                     QByteArray("\xFE\xFF") +
                                     QByteArray(QStringEncoder(QStringConverter::Utf16BE).encode(utf16Text)))
                              << utf16Rows;
}

void TestWordListFile::reader()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, rows);

    QVERIFY(QDir().mkpath(wordListFolder()));
    QVERIFY(writeFile(wordListPath(), bytes));
    QCOMPARE(readRows(wordListPath()), rows);
}

void TestWordListFile::readAndDeleteWithoutFile()
{
    const QString path = wordListPath();
    // A missing list is not an error: the read succeeds without a value, unlike a zero-byte file,
    // which gives an empty set of rows. Deleting it succeeds as well.
    const auto missing = readWordList(path);
    QVERIFY(missing.ok());
    QVERIFY(!missing.value().has_value());
    QVERIFY(deleteWordList(path).ok());

    QVERIFY(appendWordListEntry(QStringLiteral("book-EnglishToPashto"), path).ok());
    QVERIFY(deleteWordList(path).ok());
    QVERIFY(!QFileInfo::exists(path));
    QVERIFY(appendWordListEntry(QStringLiteral("pen-EnglishToPashto"), path).ok());
    // After a delete the next append starts a new file, with nothing left of the old record.
    QCOMPARE(fileBytes(path), kPenRecord);
}

void TestWordListFile::notAFile()
{
    // A folder in place of the file cannot be read, appended to or deleted, even by root.
    const QString path = wordListPath();
    // Makes a folder that is itself called wordlist.txt.
    QVERIFY(QDir().mkpath(path));
    const QString isDirectory = systemText(EISDIR);

    const auto read = readWordList(path);
    QVERIFY(!read.ok());
    QCOMPARE(read.error().message,
             QString(QStringLiteral("Cannot open file \"") + path + QStringLiteral("\". ") + isDirectory));
    const Result<void> appended = appendWordListEntry(QStringLiteral("book-EnglishToPashto"), path);
    QVERIFY(!appended.ok());
    QCOMPARE(appended.error().message,
             QString(QStringLiteral("Cannot open file \"") + path + QStringLiteral("\". ") + isDirectory));
    const Result<void> deleted = deleteWordList(path);
    QVERIFY(!deleted.ok());
    QCOMPARE(deleted.error().message,
             QString(QStringLiteral("Cannot delete file \"") + path + QStringLiteral("\". ") + isDirectory));
    // The folder is empty, so a delete that fell back on removing folders would succeed; it has to
    // be still there.
    QVERIFY(QFileInfo(path).isDir());
}

void TestWordListFile::folderInPlaceOfFileFails()
{
    // A regular file stands where the folder should be made.
    const QString folder = dataHome() + QStringLiteral("/dorvanik");
    QVERIFY(QDir().mkpath(dataHome()));
    QVERIFY(writeFile(folder, "not a folder"));

    const QString path = wordListPath();
    const Result<void> appended = appendWordListEntry(QStringLiteral("book-EnglishToPashto"), path);
    QVERIFY(!appended.ok());
    // The expected reason is ENOTDIR, although mkdir on a name taken by a regular file reports
    // EEXIST. The message names the list file, not the folder that could not be made.
    QCOMPARE(appended.error().message, QString(QStringLiteral("Cannot create file \"") + path +
                                               QStringLiteral("\". ") + systemText(ENOTDIR)));
    QCOMPARE(fileBytes(folder), QByteArray("not a folder"));

    // The same when the file sits deeper than the misplaced file.
    const QString deeper = folder + QStringLiteral("/more/wordlist.txt");
    const Result<void> deeperAppend = appendWordListEntry(QStringLiteral("book-EnglishToPashto"), deeper);
    QVERIFY(!deeperAppend.ok());
    QCOMPARE(deeperAppend.error().message, QString(QStringLiteral("Cannot create file \"") + deeper +
                                                   QStringLiteral("\". ") + systemText(ENOTDIR)));
}

void TestWordListFile::symbolicLinkRefused()
{
    const QString path = wordListPath();
    QVERIFY(QDir().mkpath(wordListFolder()));
    const QString target = m_dir->path() + QStringLiteral("/target.txt");
    QVERIFY(writeFile(target, kBookRecord));
    QVERIFY(QFile::link(target, path));
    // ELOOP is what open() reports when told not to follow a link at the end of the path. Append
    // and read must both give this text.
    const QString refused =
        QStringLiteral("Cannot open file \"") + path + QStringLiteral("\". ") + systemText(ELOOP);

    const Result<void> appended = appendWordListEntry(QStringLiteral("pen-EnglishToPashto"), path);
    QVERIFY(!appended.ok());
    QCOMPARE(appended.error().message, refused);
    QCOMPARE(fileBytes(target), kBookRecord);
    const auto read = readWordList(path);
    QVERIFY(!read.ok());
    QCOMPARE(read.error().message, refused);

    // A link to nowhere creates nothing at its target.
    QVERIFY(QFile::remove(target));
    QVERIFY(!appendWordListEntry(QStringLiteral("pen-EnglishToPashto"), path).ok());
    QVERIFY(!QFileInfo::exists(target));

    // Deleting takes the link away, not what it points to.
    QVERIFY(writeFile(target, kBookRecord));
    QVERIFY(deleteWordList(path).ok());
    QVERIFY(!QFileInfo(path).isSymLink());
    QCOMPARE(fileBytes(target), kBookRecord);
}

void TestWordListFile::lockedFileFails()
{
    const QString path = wordListPath();
    // The list has to exist before LockHolder can open and lock it.
    QVERIFY(appendWordListEntry(QStringLiteral("book-EnglishToPashto"), path).ok());
    {
        // A lock that is never let go: the append waits its two seconds, then reports.
        LockHolder holder(path);
        QVERIFY(holder.locked());
        const auto start = std::chrono::steady_clock::now();
        const Result<void> appended = appendWordListEntry(QStringLiteral("pen-EnglishToPashto"), path);
        // Only the lower bound is checked, so a slow machine cannot fail the test. The steady
        // clock is not moved by changes to the system time.
        QVERIFY(std::chrono::steady_clock::now() - start >= std::chrono::seconds(2));
        QVERIFY(!appended.ok());
        QCOMPARE(appended.error().message, QString(QStringLiteral("Cannot open file \"") + path +
                                                   QStringLiteral("\". ") + systemText(EWOULDBLOCK)));
        QCOMPARE(fileBytes(path), kBookRecord);
    }
    // The holder went out of scope with the block above and its process has ended, so the same
    // append now goes through.
    QVERIFY(appendWordListEntry(QStringLiteral("pen-EnglishToPashto"), path).ok());
    QCOMPARE(fileBytes(path), kBookRecord + kPenRecord);
}

void TestWordListFile::appendWaitsForLock()
{
    const QString path = wordListPath();
    QVERIFY(appendWordListEntry(QStringLiteral("book-EnglishToPashto"), path).ok());
    LockHolder holder(path);
    QVERIFY(holder.locked());

    // The append starts while the lock is held; once it has the file open, the lock is let go.
    auto appending = std::async(
        std::launch::async, [&path] { return appendResult(QStringLiteral("pen-EnglishToPashto"), path); });
    // The append runs in a thread, not a child, so that its descriptor appears among this
    // process's own. The one-millisecond wait paces the loop and also ends it if the append
    // finishes early, for instance with an error; otherwise a failure would loop for ever.
    while (!holdsOpen(path) &&
           appending.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    }
    holder.release();
    QCOMPARE(QString::fromUtf8(appending.get()), QStringLiteral("ok"));
    QCOMPARE(fileBytes(path), kBookRecord + kPenRecord);
}

void TestWordListFile::nameMovedWhileWaitingForLock_data()
{
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<QByteArray>("expected");

    // "Delete ALL words" while an append waited: the word is the new list's first.
    QTest::newRow("deleted") << false << kPenRecord;
    // Another program put a list of its own in place: the word joins that one.
    QTest::newRow("replaced") << true << kBookRecord + kBookRecord + kPenRecord;
}

// The append locked the file its name led to when it started; a record written there once the name
// leads elsewhere would be lost, and reported as added.
void TestWordListFile::nameMovedWhileWaitingForLock()
{
    QFETCH(bool, replaced);
    QFETCH(QByteArray, expected);
    const QString path = wordListPath();
    QVERIFY(appendWordListEntry(QStringLiteral("book-EnglishToPashto"), path).ok());
    LockHolder holder(path);
    QVERIFY(holder.locked());

    auto appending = std::async(
        std::launch::async, [&path] { return appendResult(QStringLiteral("pen-EnglishToPashto"), path); });
    while (!holdsOpen(path) &&
           appending.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
    }
    if (replaced) {
        const QString other = path + QStringLiteral(".new");
        QVERIFY(writeFile(other, kBookRecord + kBookRecord));
        QVERIFY(::rename(QFile::encodeName(other).constData(), QFile::encodeName(path).constData()) == 0);
    } else {
        QVERIFY(deleteWordList(path).ok());
    }
    holder.release();
    QCOMPARE(QString::fromUtf8(appending.get()), QStringLiteral("ok"));
    QCOMPARE(fileBytes(path), expected);
}

// While another program holds the list's lock, the asking thread's event loop keeps turning; the
// words arrive, in the order they were added, once the lock is let go.
void TestWordListFile::appenderKeepsOrderWhileLocked()
{
    const QString path = wordListPath();
    QVERIFY(appendWordListEntry(QStringLiteral("book-EnglishToPashto"), path).ok());
    LockHolder holder(path);
    QVERIFY(holder.locked());

    WordListAppender appender;
    QSignalSpy appended(&appender, &WordListAppender::appended);
    QSignalSpy failed(&appender, &WordListAppender::failed);
    appender.append(QStringLiteral("pen-EnglishToPashto"), path);
    appender.append(QStringLiteral("cup-EnglishToPashto"), path);
    int ticks = 0;
    QTimer timer;
    timer.setInterval(10);
    connect(&timer, &QTimer::timeout, &timer, [&ticks] { ++ticks; });
    timer.start();
    QTRY_VERIFY(holdsOpen(path));
    QTRY_VERIFY(ticks >= 3);
    QVERIFY(appended.isEmpty());
    QCOMPARE(fileBytes(path), kBookRecord);

    holder.release();
    QTRY_COMPARE(appended.size(), 2);
    QCOMPARE(appended.at(0).at(0).toString(), QStringLiteral("pen-EnglishToPashto"));
    QCOMPARE(appended.at(1).at(0).toString(), QStringLiteral("cup-EnglishToPashto"));
    QVERIFY(failed.isEmpty());
    QCOMPARE(readRows(path),
             (QStringList{QStringLiteral("book|EnglishToPashto"), QStringLiteral("pen|EnglishToPashto"),
                          QStringLiteral("cup|EnglishToPashto")}));
}

// A failed append is told with the file's own error, and the next one goes on. The error is said
// on standard error too: an appender that ends before its signals come (the program ending) still
// tells it.
void TestWordListFile::appenderReportsFailure()
{
    QDir().mkpath(dataHome());
    const QString blocker = dataHome() + QStringLiteral("/file");
    QVERIFY(writeFile(blocker, "x"));
    const QString unreachable = blocker + QStringLiteral("/wordlist.txt");
    const QString expected =
        QString::fromUtf8(appendResult(QStringLiteral("pen-EnglishToPashto"), unreachable));
    QVERIFY(expected.startsWith(QStringLiteral("Cannot create file \"")));

    QTest::ignoreMessage(QtWarningMsg, qPrintable(expected));
    WordListAppender appender;
    QSignalSpy appended(&appender, &WordListAppender::appended);
    QSignalSpy failed(&appender, &WordListAppender::failed);
    appender.append(QStringLiteral("pen-EnglishToPashto"), unreachable);
    appender.append(QStringLiteral("book-EnglishToPashto"), wordListPath());
    QTRY_COMPARE(appended.size(), 1);
    QCOMPARE(failed.size(), 1);
    QCOMPARE(failed.first().at(0).toString(), QStringLiteral("pen-EnglishToPashto"));
    QCOMPARE(failed.first().at(1).toString(), expected);
    QCOMPARE(fileBytes(wordListPath()), kBookRecord);

    QTest::ignoreMessage(QtWarningMsg, qPrintable(expected));
    {
        WordListAppender ending;
        ending.append(QStringLiteral("pen-EnglishToPashto"), unreachable);
    }
}

// The program ends while appends wait for a lock: the appender's end waits for them, and none is
// lost.
void TestWordListFile::appenderEndsAfterItsAppends()
{
    const QString path = wordListPath();
    QVERIFY(appendWordListEntry(QStringLiteral("book-EnglishToPashto"), path).ok());
    LockHolder holder(path);
    QVERIFY(holder.locked());
    auto appender = std::make_unique<WordListAppender>();
    for (int i = 0; i < 3; ++i)
        appender->append(QStringLiteral("pen-EnglishToPashto"), path);
    QTRY_VERIFY(holdsOpen(path));
    // The lock goes while the appender ends.
    std::thread releasing([&holder] { holder.release(); });
    appender.reset();
    releasing.join();
    QCOMPARE(fileBytes(path), kBookRecord + kPenRecord + kPenRecord + kPenRecord);
}

// Two sessions of the same user adding words at the same moment: every append succeeds.
void TestWordListFile::appendsAtOnceAllSucceed()
{
    const QString path = wordListPath();
    constexpr int kEach = 300;
    // The starting signal: both children block reading this pipe, and the parent's closing of the
    // writing end wakes them together. Each child closes its own copy of that end first, or the
    // end of the pipe would never come.
    int go[2];
    QVERIFY(::pipe(go) == 0);
    std::vector<std::pair<pid_t, int>> writers; // pid, the pipe its failures come back on
    for (const char* name : {"one", "two"}) {
        int failures[2];
        QVERIFY(::pipe(failures) == 0);
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            ::close(go[1]);
            ::close(failures[0]);
            char c = 0;
            (void)!::read(go[0], &c, 1);
            for (int i = 0; i < kEach; ++i) {
                const Result<void> appended = appendWordListEntry(
                    QStringLiteral("%1%2-EnglishToPashto").arg(QLatin1String(name), QString::number(i)),
                    path);
                if (!appended.ok()) {
                    // A child cannot fail the test itself, so it sends each error as a line of
                    // text and carries on. Silence on the pipe means that all its appends
                    // succeeded.
                    const QByteArray message = appended.error().message.toUtf8() + '\n';
                    (void)!::write(failures[1], message.constData(), static_cast<size_t>(message.size()));
                }
            }
            ::_exit(0);
        }
        ::close(failures[1]);
        // The parent has closed its writing end before the next fork, so the second child does not
        // inherit it and the pipe ends when its own writer does.
        writers.emplace_back(pid, failures[0]);
    }
    ::close(go[0]);
    ::close(go[1]); // both start now
    for (const auto& [pid, failures] : writers) {
        QByteArray messages;
        char buffer[512];
        for (ssize_t count; (count = ::read(failures, buffer, sizeof buffer)) > 0;)
            messages.append(buffer, count);
        ::close(failures);
        ::waitpid(pid, nullptr, 0);
        QVERIFY2(messages.isEmpty(), messages.left(500).constData());
    }
    const auto read = readWordList(path);
    QVERIFY(read.ok() && read.value().has_value());
    // One row for each append: 2 × 300 = 600. A record overwritten by the other writer would lower
    // the count.
    QCOMPARE(read.value()->size(), static_cast<std::size_t>(2 * kEach));
}

// Another program appends to the list at the same time, with O_APPEND but no lock: none of its
// records and none of ours is lost or overwritten.
void TestWordListFile::writerWithoutLockLosesNothing()
{
    const QString path = wordListPath();
    QVERIFY(appendWordListEntry(QStringLiteral("book-EnglishToPashto"), path).ok());
    constexpr int kOurs = 500;
    int stop[2];
    int written[2];
    QVERIFY(::pipe(stop) == 0 && ::pipe(written) == 0);
    const pid_t pid = ::fork();
    QVERIFY(pid >= 0);
    if (pid == 0) {
        ::close(stop[1]);
        ::close(written[0]);
        ::fcntl(stop[0], F_SETFL, O_NONBLOCK);
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND);
        int count = 0;
        char c = 0;
        while (fd >= 0 && ::read(stop[0], &c, 1) < 0) {
            const QByteArray record = wordListRecord(QStringLiteral("theirs%1-X").arg(count));
            if (::write(fd, record.constData(), static_cast<size_t>(record.size())) == record.size())
                ++count;
            const timespec pause{0, 50'000};
            ::nanosleep(&pause, nullptr);
        }
        (void)!::write(written[1], &count, sizeof count);
        ::_exit(0);
    }
    ::close(stop[0]);
    ::close(written[1]);
    for (int i = 0; i < kOurs; ++i) {
        const Result<void> appended = appendWordListEntry(QStringLiteral("ours%1-X").arg(i), path);
        QVERIFY2(appended.ok(), appended.ok() ? "" : qPrintable(appended.error().message));
    }
    const char c = 's';
    (void)!::write(stop[1], &c, 1);
    ::close(stop[1]);
    int theirs = -1;
    QCOMPARE(::read(written[0], &theirs, sizeof theirs), static_cast<ssize_t>(sizeof theirs));
    ::close(written[0]);
    ::waitpid(pid, nullptr, 0);
    QVERIFY(theirs > 0);

    std::set<QString> expected{QStringLiteral("book")};
    for (int i = 0; i < kOurs; ++i)
        expected.insert(QStringLiteral("ours%1").arg(i));
    for (int i = 0; i < theirs; ++i)
        expected.insert(QStringLiteral("theirs%1").arg(i));
    const WordListRows rows = parseWordList(fileBytes(path));
    std::set<QString> found;
    for (const WordListRow& row : rows)
        found.insert(row.word);
    QCOMPARE(rows.size(), expected.size());
    QVERIFY(found == expected);
}

void TestWordListFile::appendInListEncoding_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("added");
    QTest::addColumn<QStringList>("rows");

    // The entry: U+067E, "a", U+1F4D6 (a surrogate pair in UTF-16), "-Y".
    const QStringList rows({QStringLiteral("pen|X"), QStringLiteral("\u067Ea\U0001F4D6|Y")});
    QTest::newRow("UTF-16LE") << QByteArray::fromHex("fffe 7000 6500 6e00 2d00 5800 0a00 0d00 0a00 0d00")
                              << QByteArray::fromHex("fffe 7e06 6100 3dd8 d6dc 2d00 5900 0a00 0d00 0a00 0d00")
                              << rows;
    QTest::newRow("UTF-16BE") << QByteArray::fromHex("feff 0070 0065 006e 002d 0058 000a 000d 000a 000d")
                              << QByteArray::fromHex("feff 067e 0061 d83d dcd6 002d 0059 000a 000d 000a 000d")
                              << rows;
    const QByteArray utf8Added = QByteArray::fromHex("efbbbf d9be 61 f09f9396 2d59 0a0d0a0d");
    QTest::newRow("UTF-8 mark") << QByteArray::fromHex("efbbbf 70656e2d58 0a0d0a0d") << utf8Added << rows;
    QTest::newRow("no mark") << QByteArray("pen-X\r\n") << utf8Added << rows;

    // A last line left without its end (a writer killed part-way through its record, or a line
    // typed by hand) gets one first: the new record is a line of its own, never glued to it.
    const QByteArray lineEnd = QByteArray::fromHex("0a0d0a0d");
    QTest::newRow("record cut short")
        << QByteArray::fromHex("efbbbf 70656e2d58") << lineEnd + utf8Added << rows;
    QTest::newRow("lone mark") << QByteArray("\xEF\xBB\xBF") << lineEnd + utf8Added
                               << QStringList(rows.last());
    QTest::newRow("no mark, no line end") << QByteArray("pen-X") << lineEnd + utf8Added << rows;
    QTest::newRow("UTF-16LE, no line end")
        << QByteArray::fromHex("fffe 7000 6500 6e00 2d00 5800")
        << QByteArray::fromHex("0a00 0d00 0a00 0d00 fffe 7e06 6100 3dd8 d6dc 2d00 5900 0a00 0d00 0a00 0d00")
        << rows;
    QTest::newRow("UTF-16BE, no line end")
        << QByteArray::fromHex("feff 0070 0065 006e 002d 0058")
        << QByteArray::fromHex("000a 000d 000a 000d feff 067e 0061 d83d dcd6 002d 0059 000a 000d 000a 000d")
        << rows;
    QTest::newRow("UTF-16LE, mark alone")
        << QByteArray::fromHex("fffe")
        << QByteArray::fromHex("fffe 7e06 6100 3dd8 d6dc 2d00 5900 0a00 0d00 0a00 0d00")
        << QStringList(rows.last());
}

// A list that another program wrote in UTF-16 gets its new records in the same encoding, so they
// read back as they were added; each new record starts a line of its own.
void TestWordListFile::appendInListEncoding()
{
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, added);
    QFETCH(QStringList, rows);

    QVERIFY(QDir().mkpath(wordListFolder()));
    const QString path = wordListPath();
    QVERIFY(writeFile(path, before));
    const Result<void> appended = appendWordListEntry(QStringLiteral("\u067Ea\U0001F4D6-Y"), path);
    QVERIFY2(appended.ok(), appended.ok() ? "" : qPrintable(appended.error().message));
    QCOMPARE(fileBytes(path), before + added);
    QCOMPARE(readRows(path), rows);
}

void TestWordListFile::failedWriteIsUndone()
{
    const QString path = wordListPath();
    QVERIFY(appendWordListEntry(QStringLiteral("book-EnglishToPashto"), path).ok());

    // Room for three more bytes: the record starts, then the write fails.
    const QByteArray message = appendWithSizeLimit(QStringLiteral("pen-EnglishToPashto"), path,
                                                   static_cast<rlim_t>(kBookRecord.size() + 3));
    // The limit is 30 bytes: 27 are used and the new record needs 26, so just its 3-byte mark
    // fits. The append must notice the failure after that partial write and cut the file back to
    // 27 bytes.
    QCOMPARE(QString::fromUtf8(message), QString(QStringLiteral("Cannot write file \"") + path +
                                                 QStringLiteral("\". ") + systemText(EFBIG)));
    QCOMPARE(fileBytes(path), kBookRecord);
    QCOMPARE(readRows(path), QStringList({QStringLiteral("book|EnglishToPashto")}));

    // A file made by the failing append is left empty, not half-written.
    const QString fresh = m_dir->path() + QStringLiteral("/fresh/wordlist.txt");
    // Neither the folder nor the file exists yet. The append makes both, gets 5 of the record's 26
    // bytes in, and fails.
    QCOMPARE(
        QString::fromUtf8(appendWithSizeLimit(QStringLiteral("pen-EnglishToPashto"), fresh, 5)),
        QString(QStringLiteral("Cannot write file \"") + fresh + QStringLiteral("\". ") + systemText(EFBIG)));
    // This also shows that the file exists, since a missing one would read as "<unreadable>".
    QCOMPARE(fileBytes(fresh), QByteArray());
}

void TestWordListFile::readOnlyFolderFails_data()
{
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<bool>("folderExists");
    QTest::addColumn<QString>("failure");

    // The message depends on whether the file is there: an existing one cannot be opened, a
    // missing one cannot be created.
    QTest::newRow("file in a read-only folder") << true << true << QStringLiteral("Cannot open file");
    QTest::newRow("no file yet") << false << true << QStringLiteral("Cannot create file");
    QTest::newRow("no folder yet, read-only parent")
        << false << false << QStringLiteral("Cannot create file");
}

void TestWordListFile::readOnlyFolderFails()
{
    QFETCH(bool, fileExists);
    QFETCH(bool, folderExists);
    QFETCH(QString, failure);
    const QString path = wordListPath();
    QVERIFY(QDir().mkpath(folderExists ? wordListFolder() : dataHome()));
    if (fileExists)
        QVERIFY(appendWordListEntry(QStringLiteral("book-EnglishToPashto"), path).ok());

    // The innermost folder that exists is the one made read-only. The first record had to be
    // written before this, while the folder was still writable.
    const QString readOnly = folderExists ? wordListFolder() : dataHome();
    const QByteArray message = appendInReadOnlyFolder(QStringLiteral("pen-EnglishToPashto"), path, readOnly);
    if (message.startsWith("<skip>"))
        QSKIP(message.constData());
    QCOMPARE(QString::fromUtf8(message),
             QString(failure + QStringLiteral(" \"") + path + QStringLiteral("\". ") + systemText(EROFS)));
    // Nothing changed: the file holds what it held, or is still missing.
    if (fileExists)
        QCOMPARE(fileBytes(path), kBookRecord);
    else
        QVERIFY(!QFileInfo::exists(path));
}

// A writer killed at random moments, 200 appends in all: every append it confirmed is in the file,
// and nothing else but the record the kill cut off: whole, or its start when the kill stopped the
// write part-way (the system may stop a write at a page boundary). The next record then starts a
// line of its own, so every record reads back as the entry it was.
void TestWordListFile::confirmedAppendsSurviveKill()
{
    const QString path = wordListPath();
    auto entry = [](int i) {
        return QStringLiteral("word%1-EnglishToPashto").arg(i);
    };
    std::mt19937 random(20261216);
    QByteArray expected;   // the file, byte for byte
    bool lineOpen = false; // the file ends in a record cut short
    // The bytes the next append writes: a line end first after a record cut short.
    auto nextAppend = [&](int i) -> QByteArray {
        return (lineOpen ? QByteArray("\x0A\x0D\x0A\x0D") : QByteArray()) + wordListRecord(entry(i));
    };
    int total = 0;
    while (total < 200) {
        int confirmations[2];
        QVERIFY(::pipe(confirmations) == 0);
        const pid_t pid = ::fork();
        QVERIFY(pid >= 0);
        if (pid == 0) {
            ::close(confirmations[0]);
            for (int i = total;; ++i) {
                if (!appendWordListEntry(entry(i), path).ok())
                    ::_exit(1);
                const char confirmed = '+';
                (void)!::write(confirmations[1], &confirmed, 1);
            }
        }
        ::close(confirmations[1]);
        const int killAfter = static_cast<int>(random() % 12);
        int seen = 0;
        char c = 0;
        while (seen < killAfter && ::read(confirmations[0], &c, 1) == 1)
            ++seen;
        ::kill(pid, SIGKILL);
        while (::read(confirmations[0], &c, 1) == 1)
            ++seen;
        ::close(confirmations[0]);
        int status = 0;
        ::waitpid(pid, &status, 0);
        QVERIFY(WIFSIGNALED(status));

        for (int i = total; i < total + seen; ++i) {
            expected += nextAppend(i);
            lineOpen = false;
        }
        total += seen;
        const QByteArray bytes = fileBytes(path);
        QVERIFY2(bytes.startsWith(expected), qPrintable(QString::number(total)));
        const QByteArray rest = bytes.mid(expected.size());
        const QByteArray cut = nextAppend(total);
        QVERIFY2(cut.startsWith(rest), rest.toHex().constData());
        expected += rest;
        if (rest == cut) {
            lineOpen = false;
            ++total;
        } else if (!rest.isEmpty()) {
            lineOpen = !rest.endsWith('\n') && !rest.endsWith('\r');
        }

        // Whole entries read back in order; the only other rows are records cut short, and an
        // entry cut after its text reads whole once and is written again by the next writer.
        QStringList words;
        for (const WordListRow& row : parseWordList(bytes)) {
            if (row.dictionary != QLatin1String("EnglishToPashto")) {
                QVERIFY2(row.word.startsWith(QLatin1String("word")) &&
                             QStringLiteral("EnglishToPashto").startsWith(row.dictionary),
                         qPrintable(row.word + u'|' + row.dictionary));
            } else if (words.isEmpty() || words.last() != row.word) {
                words += row.word;
            }
        }
        QStringList wholeWords;
        for (int i = 0; i < total; ++i)
            wholeWords += QStringLiteral("word%1").arg(i);
        if (!rest.isEmpty() && rest != cut && words.size() == total + 1)
            wholeWords += QStringLiteral("word%1").arg(total);
        QCOMPARE(words, wholeWords);
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestWordListFile)
#include "tst_word_list_file.moc"
