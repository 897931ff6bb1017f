#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

// Another process that holds an exclusive flock on a file until it goes out of scope.
class LockHolder
{
public:
    explicit LockHolder(const QString& path)
    {
        int ready[2];
        int release[2];
        if (::pipe(ready) != 0 || ::pipe(release) != 0)
            return;
        const QByteArray fileName = QFile::encodeName(path);
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            const int fd = ::open(fileName.constData(), O_RDONLY);
            const char state = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? 'L' : 'F';
            (void)!::write(ready[1], &state, 1);
            char ignored = 0;
            (void)!::read(release[0], &ignored, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        m_release = release[1];
        char state = 0;
        m_locked = m_pid > 0 && ::read(ready[0], &state, 1) == 1 && state == 'L';
        ::close(ready[0]);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder() { release(); }
    bool locked() const { return m_locked; }
    // Lets go of the lock: the holding process has ended when this returns.
    void release()
    {
        if (m_release >= 0)
            ::close(m_release);
        m_release = -1;
        if (m_pid > 0)
            ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    int m_release = -1;
    bool m_locked = false;
};

// Whether this process holds a descriptor open on the file at `path`.
inline bool holdsOpen(const QString& path)
{
    const QFileInfoList descriptors = QDir(QStringLiteral("/proc/self/fd"))
                                          .entryInfoList(QDir::Files | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& descriptor : descriptors) {
        if (descriptor.symLinkTarget() == path)
            return true;
    }
    return false;
}
