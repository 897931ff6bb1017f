// The routes: which page answers a request.
#include "service.h"

#include "addresses.h"
#include "request.h"

namespace dorvanik {

Service::Service(const Store& store, std::string listen_host, std::size_t cache_pages,
                 const std::vector<std::string>& public_hosts, UserDictionaryReport user_dictionaries)
    : store_(store), fallback_host_(std::move(listen_host)),
      allowed_hosts_(allowed_hosts(fallback_host_, public_hosts)),
      user_dictionaries_(std::move(user_dictionaries)), cache_(cache_pages)
{}

Response Service::handle(const Request& request) const
{
    Target target;
    const TargetError parsed = parse_target(request.target, target);
    // The suggestion address answers in JSON, refusals too, whatever else the target holds.
    const bool for_suggestions = request.target.substr(0, request.target.find('?')) == suggest_path;
    switch (parsed) {
    case TargetError::none:
        break;
    case TargetError::too_long:
        return for_suggestions ? suggest_error("the address is too long") : error_response(400);
    case TargetError::malformed:
        return for_suggestions ? suggest_error("the address has a bad percent escape or too many parameters")
                               : error_response(400);
    case TargetError::bad_text:
        return for_suggestions ? suggest_error("the address holds invalid UTF-8 or a control character")
                               : error_response(400);
    }
    if (request.method != "GET" && request.method != "HEAD") {
        return error_response(405);
    }
    const std::string base = service_base(request.host, allowed_hosts_, fallback_host_);
    if (target.path == search_path) {
        return search(target, base);
    }
    if (target.path == suggest_path) {
        return suggestions(target);
    }
    if (target.path == languages_path) {
        return languages_page();
    }
    if (target.path == notices_path) {
        return notices_page();
    }
    if (target.path == help_path) {
        return help_page(base);
    }
    return error_response(404);
}

} // namespace dorvanik
