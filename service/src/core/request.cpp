/*
 * Turns a raw request target into a decoded path and parameters, and settles which host the links
 * of a page name. parse_target splits at the delimiters before it decodes, so an escaped '&' or
 * '=' stays part of a value, and it checks the text after decoding, so an escaped control byte is
 * caught. Hosts are brought to one form by without_default_port on both sides, which lets
 * service_base compare plain strings.
 */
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

// host[:port] lower-cased, without the port when it is 80, the default of http: browsers leave it
// out of the Host header, proxies and operators may write it.
std::string without_default_port(std::string_view host)
{
    std::string out = ascii_lower(host);
    constexpr std::string_view port = ":80";
    // The strict size test leaves at least one character in name, which name.back() needs.
    // "[::1]:80" becomes "[::1]", while "::80" stays whole.
    if (out.size() > port.size() && out.compare(out.size() - port.size(), port.size(), port) == 0) {
        const std::string_view name = std::string_view(out).substr(0, out.size() - port.size());
        // A bare IPv6 address ("::80") has colons of its own; a bracketed one ends in ']'.
        if (name.back() == ']' || name.find(':') == std::string_view::npos) {
            out.resize(name.size());
        }
    }
    return out;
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

// After a failure out may hold the path and the parameters read so far, so the result must be
// looked at first.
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
        // Empty pieces, as in "a=1&&b=2", are skipped before the count and do not use up
        // max_params.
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
        // Only the value of "word" gets a second, lenient try; a bad escape in a key or in another
        // value is still malformed.
        if (key && !value && *key == "word") {
            bool stray = false;
            value = percent_decode_lenient(raw_value, true, stray);
            // This value is not in params yet, so param returns nullptr only for the first "word",
            // the one a later look-up gets. A stray '%' in a repeated "word" does not set the
            // flag.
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
    std::vector<std::string> allowed{without_default_port(listen_host_header)};
    const auto colon = listen_host_header.rfind(':');
    // A ']' after the last colon means that the colon belongs to the address: "[::1]" has no port,
    // "[::1]:8080" has ":8080".
    const bool has_port =
        colon != std::string_view::npos && listen_host_header.find(']', colon) == std::string_view::npos;
    const std::string port = has_port ? std::string(listen_host_header.substr(colon)) : std::string();
    for (const char* name : {"localhost", "127.0.0.1", "[::1]"}) {
        allowed.push_back(without_default_port(name + port));
    }
    for (const auto& h : public_hosts) {
        allowed.push_back(without_default_port(h));
    }
    return allowed;
}

std::string service_base(std::string_view host_header, const std::vector<std::string>& allowed,
                         std::string_view fallback_host)
{
    // The entries of allowed must already be in this form, as allowed_hosts makes them, or they
    // never match.
    const std::string host = without_default_port(host_header);
    const bool known = std::find(allowed.begin(), allowed.end(), host) != allowed.end();
    return "http://" + (known ? host : ascii_lower(fallback_host));
}

} // namespace dorvanik
