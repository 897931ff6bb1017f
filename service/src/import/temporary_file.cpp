/*
 * Puts a finished file in place by renaming it, and tries to delete it on destruction unless that
 * rename succeeded.
 */
#include "temporary_file.h"

#include <filesystem>
#include <system_error>
#include <utility>

namespace dorvanik {

TemporaryFile::TemporaryFile(std::string path, std::string target)
    : path_(std::move(path)), target_(std::move(target))
{}

TemporaryFile::~TemporaryFile()
{
    if (!committed_) {
        std::error_code ignored; // nothing there (never written) is as good as removed
        std::filesystem::remove(path_, ignored);
    }
}

Result<void> TemporaryFile::commit()
{
    std::error_code ec;
    std::filesystem::rename(path_, target_, ec);
    if (ec) {
        return Error{ec.message()};
    }
    // Set only after the rename succeeds, so a failed commit leaves the removal to the destructor.
    committed_ = true;
    return {};
}

} // namespace dorvanik
