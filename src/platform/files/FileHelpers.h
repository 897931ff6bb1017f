#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <sys/types.h>

// Helpers over the operating system's file calls, for files that must never be reached through a
// symbolic link and must be on the disk before the user is told they are. QtCore only.
namespace dorvanik::platform::files {

// Closes a descriptor on every way out of a scope.
class FileDescriptor
{
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor();

    int get() const { return m_fd; }
    // Closes now, returning 0 or the errno of a failed close.
    int close();

private:
    int m_fd;
};

// The program's own folder under one of the user's base folders: $variable/dorvanik when the
// variable holds an absolute path, else ~/fallbackUnderHome/dorvanik (no trailing slash).
QString userFolder(const char* variable, QStringView fallbackUnderHome);

// Creates `folder` and any missing parent with mode 0700. Returns 0 or the errno of the failure.
// A name that already exists is left as it is; when it is not a folder, opening a file inside it
// reports that.
int makeFolder(const QByteArray& folder);

// The folder part of an encoded file name, without trailing slashes; empty for a bare name.
QByteArray folderOf(const QByteArray& fileName);

// open() that never follows a symbolic link in the last part of the name, never hands the
// descriptor to a child program, and goes on after an interruption. -1 with errno on failure.
int openNoFollow(const QByteArray& fileName, int flags, mode_t mode = 0);

// Writes all of `data`, going on after short writes. Returns 0 or the errno of the failure.
int writeAll(int fd, const QByteArray& data);

// Flushes a folder's entries to the disk; 0 or the errno of the failure.
int syncFolder(const QByteArray& folder);

// Replaces the file's content as a whole: the data goes into a new file beside it (private to the
// user, mode 0600), which is flushed to the disk and then renamed over the name, so that a crash
// at any moment leaves either the old content or the new, never a mix. A symbolic link at the name
// is replaced, never followed. Returns 0 or the errno of the failure; the new file goes on failure.
int replaceFile(const QByteArray& fileName, const QByteArray& data);

} // namespace dorvanik::platform::files
