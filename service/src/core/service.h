#pragma once
// The pages of the service, independent of the HTTP library: a request goes in as method, raw
// target and Host header, a complete response comes out.
#include "page_cache.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dorvanik {

class Store;
struct Target;

struct Request
{
    std::string_view method;
    std::string_view target; // as on the request line, e.g. "/dorvanik/getLanguages.php"
    std::string_view host;   // the Host header, possibly empty
};

// Where the user's own dictionaries are looked for and what became of each, for the help page.
struct UserDictionaryReport
{
    struct Item
    {
        std::string file;
        std::string name;
        std::string direction; // "EnglishToPashto"
    };
    std::string folder; // empty when there is none
    std::vector<Item> loaded;
    std::vector<std::pair<std::string, std::string>> skipped; // file, why
};

struct Response
{
    int status = 200;
    std::string body;
    std::string content_type = "text/html; charset=utf-8";
    std::string_view allow; // the methods a 405 names in its Allow field
    std::string_view cache_control = "no-cache";
};

class Service
{
public:
    // listen_host ("127.0.0.1:8428") is the address the service listens on. Links name the host
    // of the request's Host header when it is that address, localhost, 127.0.0.1 or [::1] with its
    // port, or one of public_hosts; else listen_host. cache_pages bounds the cache of searched
    // page parts (0: no cache), default_cache_bytes its size.
    Service(const Store& store, std::string listen_host, std::size_t cache_pages = 0,
            const std::vector<std::string>& public_hosts = {}, UserDictionaryReport user_dictionaries = {});

    Response handle(const Request& request) const;

    // A small page for a failure status (400, 404, 413, ...), also used by the HTTP front for
    // errors it detects itself.
    static Response error_response(int status);
    // The suggestion address's refusal: status 400 with {"error":message}.
    static Response suggest_error(std::string_view message);

private:
    Response search(const Target& target, const std::string& base) const;
    Response suggestions(const Target& target) const;
    Response languages_page() const;
    Response notices_page() const;
    Response help_page(const std::string& base) const;
    void user_dictionaries_section(std::string& out) const;

    const Store& store_;
    std::string fallback_host_;
    std::vector<std::string> allowed_hosts_;
    UserDictionaryReport user_dictionaries_;
    mutable PageCache cache_;
};

} // namespace dorvanik
