#pragma once
// A file written beside the one it will become, removed unless it is put in place: a write that
// fails, or is abandoned by an exception, leaves nothing behind.
#include "../core/result.h"

#include <string>

namespace dorvanik {

class TemporaryFile
{
public:
    // Written at path, then renamed onto target by commit.
    TemporaryFile(std::string path, std::string target);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& path() const { return path_; }
    // Renames the file onto its target, the system's reason when it cannot; once in place it is
    // no longer removed.
    Result<void> commit();

private:
    std::string path_;
    std::string target_;
    bool committed_ = false;
};

} // namespace dorvanik
