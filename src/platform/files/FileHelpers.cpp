#include "platform/files/FileHelpers.h"

#include <QDir>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvanik::platform::files {

FileDescriptor::~FileDescriptor()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int FileDescriptor::close()
{
    const int fd = m_fd;
    m_fd = -1;
    return ::close(fd) == 0 || errno == EINTR ? 0 : errno;
}

int makeFolder(const QByteArray& folder)
{
    if (folder.isEmpty() || ::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST)
        return 0;
    if (errno != ENOENT)
        return errno;
    const qsizetype slash = folder.lastIndexOf('/');
    if (slash <= 0)
        return ENOENT;
    if (const int error = makeFolder(folder.left(slash)); error != 0)
        return error;
    if (::mkdir(folder.constData(), 0700) == 0 || errno == EEXIST)
        return 0;
    return errno;
}

QString userFolder(const char* variable, QStringView fallbackUnderHome)
{
    const QString set = qEnvironmentVariable(variable);
    const QString base =
        QDir::isAbsolutePath(set) ? set : QDir::homePath() + u'/' + fallbackUnderHome.toString();
    return QDir::cleanPath(base + QStringLiteral("/dorvanik"));
}

QByteArray folderOf(const QByteArray& fileName)
{
    qsizetype slash = fileName.lastIndexOf('/');
    if (slash < 0)
        return {};
    while (slash > 0 && fileName.at(slash - 1) == '/')
        --slash;
    return slash == 0 ? QByteArray("/") : fileName.left(slash);
}

int openNoFollow(const QByteArray& fileName, int flags, mode_t mode)
{
    int fd = -1;
    do {
        fd = ::open(fileName.constData(), flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, mode);
    } while (fd < 0 && errno == EINTR);
    return fd;
}

int writeAll(int fd, const QByteArray& data)
{
    const char* next = data.constData();
    qsizetype left = data.size();
    while (left > 0) {
        const ssize_t written = ::write(fd, next, static_cast<size_t>(left));
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        if (written == 0)
            return EIO;
        next += written;
        left -= written;
    }
    return 0;
}

int syncFolder(const QByteArray& folder)
{
    const int fd = ::open(folder.isEmpty() ? "." : folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    const int error = ::fsync(fd) == 0 ? 0 : errno;
    ::close(fd);
    return error;
}

int replaceFile(const QByteArray& fileName, const QByteArray& data)
{
    QByteArray temporary = fileName + ".XXXXXX";
    int fd = -1;
    do {
        fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        return errno;
    }
    FileDescriptor file(fd);
    int error = ::fchmod(fd, 0600) == 0 ? 0 : errno;
    if (error == 0) {
        error = writeAll(fd, data);
    }
    if (error == 0 && ::fsync(fd) != 0) {
        error = errno;
    }
    if (const int closed = file.close(); error == 0) {
        error = closed;
    }
    if (error == 0 && ::rename(temporary.constData(), fileName.constData()) != 0) {
        error = errno;
    }
    if (error != 0) {
        ::unlink(temporary.constData());
        return error;
    }
    // The rename itself is on the disk once the folder is.
    return syncFolder(folderOf(fileName));
}

} // namespace dorvanik::platform::files
