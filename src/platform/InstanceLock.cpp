/*
 * Lets one process at a time hold a named lock in a folder of the user. tryAcquire gets the folder
 * from runtimeFolder, opens the lock file there and asks for an exclusive flock without waiting.
 * The file may stay behind after a run: the lock on it counts, not its existence.
 */
#include "platform/InstanceLock.h"

#include "platform/files/FileHelpers.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvanik::platform {

namespace {

// `reason` completes the sentence and brings its own verb, as in "is not a folder"; the full stop
// is added here. Both values go into one arg call, so a "%2" in the folder's name is not taken for
// a placeholder.
QString unsafeFolder(const QString& folder, const QString& reason)
{
    return QStringLiteral("Dorvanik cannot start: the folder \"%1\", where it keeps the mark of its running "
                          "instance, %2.")
        .arg(folder, reason);
}

} // namespace

QString InstanceLock::runtimeFolder(QString* error)
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    // A relative path counts as unset, since it would name a different folder for each working
    // directory. The tests further down apply to the fallback folder only.
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime)) {
        return runtime;
    }
    const QString folder = files::userFolder("XDG_CACHE_HOME", u".cache");
    const QByteArray path = QFile::encodeName(folder);
    const auto refuse = [&](const QString& reason) {
        if (error) {
            *error = unsafeFolder(folder, reason);
        }
        return QString();
    };
    if (const int made = files::makeFolder(path); made != 0) {
        return refuse(QStringLiteral("cannot be created (%1)").arg(qt_error_string(made)));
    }
    // Only a folder of our own that nobody else can change is safe: anyone able to make or replace
    // the lock file there could make every start of the program refuse itself.
    struct stat info
    {
    };
    // lstat looks at the name itself; stat would follow a link and the next test could never find
    // one.
    if (::lstat(path.constData(), &info) != 0) {
        return refuse(QStringLiteral("cannot be read (%1)").arg(qt_error_string(errno)));
    }
    if (S_ISLNK(info.st_mode)) {
        return refuse(QStringLiteral("is a link to another place"));
    }
    if (!S_ISDIR(info.st_mode)) {
        return refuse(QStringLiteral("is not a folder"));
    }
    if (info.st_uid != ::getuid()) {
        return refuse(QStringLiteral("belongs to another user"));
    }
    // Mode 0755 has neither write bit and passes; 0775 has the group's and is refused.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return refuse(QStringLiteral("can be changed by other users"));
    }
    return folder;
}

InstanceLock::Attempt InstanceLock::tryAcquire(const QString& name)
{
    Attempt attempt;
    const QString folder = runtimeFolder(&attempt.error);
    if (folder.isEmpty()) {
        return attempt;
    }
    const QString file = folder + QLatin1Char('/') + name;
    const QByteArray path = QFile::encodeName(file);
    int fd = -1;
    do {
        // The lock belongs to the open file, so O_CLOEXEC matters: a program started from here
        // would otherwise inherit the descriptor and could hold the lock after this process ends.
        // O_NOFOLLOW makes the open fail if the name is a link.
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        attempt.error =
            QStringLiteral("Dorvanik cannot start: the file \"%1\", which marks its running instance, "
                           "cannot be opened (%2).")
                .arg(file, qt_error_string(errno));
        return attempt;
    }
    int locked = -1;
    do {
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (locked != 0 && errno == EINTR);
    if (locked != 0) {
        // Saved first, because close may change errno.
        const int lockError = errno;
        ::close(fd);
        // EWOULDBLOCK means that another holder has the lock; the error stays empty, which is how
        // the caller tells this from a failure.
        if (lockError != EWOULDBLOCK) {
            attempt.error = QStringLiteral("Dorvanik cannot start: the file \"%1\", which marks its running "
                                           "instance, cannot be locked (%2).")
                                .arg(file, qt_error_string(lockError));
        }
        return attempt;
    }
    attempt.lock.reset(new InstanceLock(fd));
    return attempt;
}

// Destroying the object does not let another instance in, and a further tryAcquire for the same
// file in this process finds it locked.
InstanceLock::~InstanceLock()
{
    // Left to the kernel: the lock lasts as long as the process.
    Q_UNUSED(m_fd)
}

} // namespace dorvanik::platform
