#include "request.h"

#include "text.h"

#include <algorithm>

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
        const std::string_view raw_value =
            eq == std::string_view::npos ? std::string_view() : piece.substr(eq + 1);
        auto key = percent_decode(piece.substr(0, eq), true);
        auto value = percent_decode(raw_value, true);
        if (key && !value && *key == "word") {
            bool stray = false;
            value = percent_decode_lenient(raw_value, true, stray);
            out.word_has_stray_percent =
                out.word_has_stray_percent || (stray && out.param("word") == nullptr);
        }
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

std::vector<std::string> allowed_hosts(std::string_view listen_host_header,
                                       const std::vector<std::string>& public_hosts)
{
    std::vector<std::string> allowed{ascii_lower(listen_host_header)};
    const auto colon = listen_host_header.rfind(':');
    const bool has_port =
        colon != std::string_view::npos && listen_host_header.find(']', colon) == std::string_view::npos;
    const std::string port = has_port ? std::string(listen_host_header.substr(colon)) : std::string();
    for (const char* name : {"localhost", "127.0.0.1", "[::1]"}) {
        allowed.push_back(name + port);
    }
    for (const auto& h : public_hosts) {
        allowed.push_back(ascii_lower(h));
    }
    return allowed;
}

std::string service_base(std::string_view host_header, const std::vector<std::string>& allowed,
                         std::string_view fallback_host)
{
    const std::string host = ascii_lower(host_header);
    const bool known = std::find(allowed.begin(), allowed.end(), host) != allowed.end();
    return "http://" + (known ? host : ascii_lower(fallback_host));
}

} // namespace dorvanik
