/*
 * Recognises gzip data by its first two bytes and unpacks it in memory with zlib, piece by piece
 * through a fixed buffer, so that the output limit holds while the data is still being unpacked.
 */
#include "gzip.h"

#include <zlib.h>

namespace dorvanik::gzip {

bool is_gzip(std::string_view data)
{
    return data.size() >= 2 && static_cast<unsigned char>(data[0]) == 0x1f &&
           static_cast<unsigned char>(data[1]) == 0x8b;
}

std::optional<std::string> inflate(std::string_view data, std::size_t max_output)
{
    std::string out;
    z_stream z{};
    // 15 allows the largest window, and adding 32 makes zlib detect a gzip or zlib header by
    // itself.
    if (inflateInit2(&z, 15 + 32) != Z_OK) {
        return std::nullopt;
    }
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    z.avail_in = static_cast<uInt>(data.size());
    char buffer[65536];
    int rc = Z_OK;
    while (true) {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        rc = ::inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) {
            inflateEnd(&z);
            return std::nullopt;
        }
        const std::size_t produced = sizeof buffer - z.avail_out;
        // Tested before appending, so out does not grow past max_output however strongly the data
        // is compressed.
        if (out.size() + produced > max_output) {
            inflateEnd(&z);
            return std::nullopt;
        }
        out.append(buffer, produced);
        if (rc == Z_STREAM_END) {
            // Concatenated members: go on while input remains and it looks like another member.
            if (z.avail_in >= 2 && z.next_in[0] == 0x1f && z.next_in[1] == 0x8b) {
                // The reset keeps next_in and avail_in, so unpacking goes on right behind the
                // finished member. Trailing bytes without the magic are ignored.
                if (inflateReset(&z) != Z_OK) {
                    inflateEnd(&z);
                    return std::nullopt;
                }
                continue;
            }
            break;
        }
        if (z.avail_in == 0 && produced == 0) {
            inflateEnd(&z); // truncated input
            return std::nullopt;
        }
    }
    inflateEnd(&z);
    return out;
}

} // namespace dorvanik::gzip
