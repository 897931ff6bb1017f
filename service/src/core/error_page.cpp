// The small page that goes with a failure status.
#include "html.h"
#include "service.h"

namespace dorvanik {

namespace {

std::string_view reason(int status)
{
    switch (status) {
    case 400:
        return "Bad request";
    case 404:
        return "Not found";
    case 405:
        return "Method not allowed";
    case 413:
        return "Request too large";
    case 414:
        return "Address too long";
    case 431:
        return "Headers too large";
    case 500:
        return "Internal error";
    case 503:
        return "Busy";
    default:
        return "Error";
    }
}

} // namespace

Response Service::error_response(int status)
{
    Response r;
    r.status = status;
    if (status == 405) {
        r.allow = "GET, HEAD";
    }
    const std::string_view title = reason(status);
    html::begin_page(r.body, title, "data-result=\"error\" data-status=\"" + std::to_string(status) + "\"");
    r.body += "<h1>";
    html::text(r.body, title);
    r.body += "</h1><p class=\"message\">";
    switch (status) {
    case 404:
        r.body += "There is no page at this address. The dictionary answers at "
                  "<a href=\"/dorvanik/getLanguages.php\">the language list</a> and its search "
                  "address; see <a href=\"/j/help.php?product=PCSoftware&amp;version=2016\">help</a>.";
        break;
    case 413:
        r.body += "The request is larger than this service accepts.";
        break;
    case 414:
        r.body += "The address is longer than this service accepts.";
        break;
    default:
        r.body += "The request could not be understood.";
        break;
    }
    r.body += "</p>";
    html::end_page(r.body);
    return r;
}

} // namespace dorvanik
