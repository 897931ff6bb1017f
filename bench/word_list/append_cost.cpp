// What a durable word-list append costs: appends through the program's own function (written,
// flushed to the disk, folder synced for a new file) beside the same records written with a plain
// open, write and close that the disk may not have yet; then the same appends as the windows ask
// for them, through the list's own thread: how long the asking thread is held, and how long until
// the confirmation. Prints one line per figure.
#include "core/WordListAppender.h"
#include "core/WordListFile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace {

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    const int count = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    QTemporaryDir dir(argc > 2 ? QString::fromLocal8Bit(argv[2]) + QStringLiteral("/append-XXXXXX")
                               : QString());
    if (!dir.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    const QString durable = dir.path() + QStringLiteral("/durable/wordlist.txt");
    const QByteArray plain = QFile::encodeName(dir.path() + QStringLiteral("/plain.txt"));

    std::vector<double> durableUs;
    std::vector<double> plainUs;
    QElapsedTimer timer;
    for (int i = 0; i < count; ++i) {
        const QString entry = QStringLiteral("word%1-EnglishToPashto").arg(i);
        timer.start();
        if (!dorvanik::appendWordListEntry(entry, durable).ok()) {
            std::fprintf(stderr, "append failed\n");
            return 1;
        }
        durableUs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);

        const QByteArray record = dorvanik::wordListRecord(entry);
        timer.start();
        const int fd = ::open(plain.constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0 || ::write(fd, record.constData(), static_cast<size_t>(record.size())) != record.size()) {
            std::fprintf(stderr, "plain write failed\n");
            return 1;
        }
        ::close(fd);
        plainUs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
    }
    std::printf("word-list append, durable (on disk before the confirmation): median %.0f us (%d appends)\n",
                median(durableUs), count);
    std::printf("word-list append, plain write without flush (for comparison): median %.0f us\n",
                median(plainUs));

    const QString threaded = dir.path() + QStringLiteral("/threaded/wordlist.txt");
    dorvanik::WordListAppender appender;
    QEventLoop loop;
    bool failed = false;
    QObject::connect(&appender, &dorvanik::WordListAppender::appended, &loop, &QEventLoop::quit);
    QObject::connect(&appender, &dorvanik::WordListAppender::failed, &loop, [&loop, &failed] {
        failed = true;
        loop.quit();
    });
    std::vector<double> askingUs;
    std::vector<double> confirmedUs;
    for (int i = 0; i < count && !failed; ++i) {
        const QString entry = QStringLiteral("word%1-EnglishToPashto").arg(i);
        timer.start();
        appender.append(entry, threaded);
        askingUs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
        loop.exec();
        confirmedUs.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
    }
    if (failed) {
        std::fprintf(stderr, "append through the list's thread failed\n");
        return 1;
    }
    std::printf("word-list append through its own thread, the asking thread held: median %.0f us\n",
                median(askingUs));
    std::printf("word-list append through its own thread, asked to confirmed: median %.0f us\n",
                median(confirmedUs));
    return 0;
}
