#pragma once

#include <QString>

#include <memory>

namespace dorvanik::platform {

// The per-session instance lock: a file lock in the user's runtime folder, held for the life of
// the process and freed by the kernel however the process ends.
class InstanceLock
{
public:
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // What a try to take the lock came to: the lock; or no lock and no error when another
    // instance holds it; or an error in the user's words when there is no safe place to hold it.
    struct Attempt
    {
        std::unique_ptr<InstanceLock> lock;
        QString error;
    };
    static Attempt tryAcquire(const QString& name);

    // The folder that holds session locks: $XDG_RUNTIME_DIR, or, when that is unset, the folder
    // "dorvanik" in $XDG_CACHE_HOME (~/.cache when unset or not absolute), created 0700 and used
    // only while it is a real folder of this user that no one else may write to. Never the
    // shared temporary folder, where another user could make the name first. An empty result
    // comes with the reason in `error`.
    static QString runtimeFolder(QString* error = nullptr);

private:
    explicit InstanceLock(int fd) : m_fd(fd) {}
    int m_fd;
};

} // namespace dorvanik::platform
