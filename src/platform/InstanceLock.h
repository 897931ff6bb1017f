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

    // The lock, or nothing when another instance holds it or it cannot be taken at all.
    static std::unique_ptr<InstanceLock> tryAcquire(const QString& name);

    // The folder that holds session locks: $XDG_RUNTIME_DIR, or a private folder of this user in
    // the system temporary folder (created 0700, refused when another user owns it).
    static QString runtimeFolder();

private:
    explicit InstanceLock(int fd) : m_fd(fd) {}
    int m_fd;
};

} // namespace dorvanik::platform
