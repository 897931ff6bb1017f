#include "request.h"

#include "text.h"

namespace dorvanik {

namespace {

// Valid UTF-8 with no C0 controls (other than tab) and no DEL.
bool is_clean_text(std::string_view s)
{
    for (const char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c < 0x20 && c != '\t') || c == 0x7F) {
            return false;
        }
    }
    return is_valid_utf8(s);
}

} // namespace

const std::string* Target::param(std::string_view name) const
{
    for (const auto& [key, value] : params) {
        if (key == name) {
            return &value;
        }
    }
    return nullptr;
}

TargetError parse_target(std::string_view raw, Target& out)
{
    out = Target{};
    if (raw.size() > max_target_length) {
        return TargetError::too_long;
    }
    if (raw.empty() || raw.front() != '/') {
        return TargetError::malformed;
    }
    const auto question = raw.find('?');
    std::string_view path = raw.substr(0, question);
    std::string_view query =
        question == std::string_view::npos ? std::string_view() : raw.substr(question + 1);
    if (const auto hash = query.find('#'); hash != std::string_view::npos) {
        query = query.substr(0, hash);
    }
    auto decoded_path = percent_decode(path, false);
    if (!decoded_path) {
        return TargetError::malformed;
    }
    if (!is_clean_text(*decoded_path)) {
        return TargetError::bad_text;
    }
    out.path = std::move(*decoded_path);
    while (!query.empty()) {
        const auto amp = query.find('&');
        const std::string_view piece = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (piece.empty()) {
            continue;
        }
        if (out.params.size() >= max_params) {
            return TargetError::malformed;
        }
        const auto eq = piece.find('=');
        auto key = percent_decode(piece.substr(0, eq), true);
        auto value =
            percent_decode(eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1), true);
        if (!key || !value) {
            return TargetError::malformed;
        }
        if (!is_clean_text(*key) || !is_clean_text(*value)) {
            return TargetError::bad_text;
        }
        out.params.emplace_back(std::move(*key), std::move(*value));
    }
    return TargetError::none;
}

std::string service_base(std::string_view host_header, std::string_view fallback_host)
{
    bool plausible = !host_header.empty() && host_header.size() <= 255;
    for (const char c : host_header) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                        c == '.' || c == '-' || c == ':' || c == '[' || c == ']';
        if (!ok) {
            plausible = false;
            break;
        }
    }
    return "http://" + ascii_lower(plausible ? host_header : fallback_host);
}

} // namespace dorvanik
