/*
 * Reads whole files into memory, lists a folder by suffix and cuts loaded text into lines. There
 * are two ways to load: a plain one that reports any failure as an empty optional, and a bounded
 * one that checks the opened file before reading and says what went wrong. Line cutting keeps no
 * state of its own: the caller holds the position and passes it back for each line.
 */
#include "files.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace dorvanik::files {

std::optional<std::string> read(const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        return std::nullopt;
    }
    std::string data;
    char buffer[65536];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        data.append(buffer, n);
    }
    // fread gives 0 both at the end and on an error; only ferror tells them apart, and it must be
    // asked before fclose.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) {
        return std::nullopt;
    }
    return data;
}

namespace {

struct Descriptor
{
    // -1 means nothing to close; 0 is a valid descriptor.
    int fd = -1;
    ~Descriptor()
    {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

} // namespace

Result<std::string, ReadError> read_bounded(const std::string& path, std::size_t max_bytes,
                                            const std::string& within)
{
    const std::string name = std::filesystem::path(path).filename().string();
    Descriptor file;
    file.fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (file.fd < 0) {
        return ReadError{"cannot open " + name + ": " + std::strerror(errno)};
    }
    struct stat st
    {
    };
    // Asks the open descriptor, not the path, so the file checked is the file read even if the
    // path is replaced meanwhile.
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        return ReadError{name + " is not a regular file"};
    }
    if (!within.empty()) {
        // Where the open landed, as the kernel knows it: no link can change it after the open.
        std::error_code ec;
        const auto opened = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(file.fd), ec);
        const auto folder = std::filesystem::weakly_canonical(within, ec);
        // The closing slash keeps a sibling out: "/a/dict" alone would also match "/a/dict-old/x".
        const std::string inside = folder.string() + (folder.string().ends_with('/') ? "" : "/");
        if (ec || !opened.string().starts_with(inside)) {
            return ReadError{name + " leads out of the dictionaries folder"};
        }
    }
    std::string data;
    // The size only saves reallocations; the loop below enforces the limit.
    if (st.st_size > 0 && static_cast<std::uintmax_t>(st.st_size) <= max_bytes) {
        data.reserve(static_cast<std::size_t>(st.st_size));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            return ReadError{"cannot read " + name + ": " + std::strerror(errno)};
        }
        if (n == 0) {
            return data;
        }
        // Tested before appending, so data never exceeds max_bytes; a file of exactly that size
        // passes.
        if (data.size() + static_cast<std::size_t>(n) > max_bytes) {
            return ReadError{name + " is over " + std::to_string(max_bytes >> 20) + " MiB", true};
        }
        data.append(buffer, static_cast<std::size_t>(n));
    }
}

std::vector<std::string> list(const std::string& dir, const std::string& suffix)
{
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        // The length test comes first, as the subtraction would wrap for a name shorter than
        // suffix.
        if (entry.is_regular_file(ec) && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            out.push_back(entry.path().string());
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

bool exists(const std::string& path)
{
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

std::string_view next_line(std::string_view text, std::size_t& pos)
{
    const auto eol = text.find('\n', pos);
    const std::string_view line =
        text.substr(pos, eol == std::string_view::npos ? std::string_view::npos : eol - pos);
    // For "a\n" pos becomes 2, the text's size, so a loop that runs while pos < size sees no empty
    // last line.
    pos = eol == std::string_view::npos ? text.size() : eol + 1;
    return line;
}

} // namespace dorvanik::files
