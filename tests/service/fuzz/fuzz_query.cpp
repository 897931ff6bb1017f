// Request target and Host header, as bytes off the wire, through the whole page handler.
#include "core/normalize.h"
#include "core/request.h"
#include "core/service.h"
#include "core/store.h"
#include "core/text.h"
#include "fixture.h"

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

std::unique_ptr<dorvanik::Store> store;
std::unique_ptr<dorvanik::Service> service;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    char dir[] = "/tmp/dorvanik-fuzz-XXXXXX";
    if (mkdtemp(dir) == nullptr) {
        std::abort();
    }
    const auto path = dorvanik::test::write_fixture_database(dir);
    auto opened = path ? dorvanik::Store::open(*path) : path.error();
    if (!opened) {
        std::abort();
    }
    store = std::move(*opened);
    unlink(path->c_str()); // open connections keep it readable
    rmdir(dir);
    service = std::make_unique<dorvanik::Service>(*store, "127.0.0.1:8428");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    // "host\ntarget": a Host header, then the target; without a newline, all of it is the query of
    // a search, the address the client asks most.
    const auto newline = input.find('\n');
    std::string host = "127.0.0.1:8428";
    std::string target;
    if (newline != std::string::npos) {
        host = input.substr(0, newline);
        target = input.substr(newline + 1);
    } else {
        target = "/dorvanik/searchDesktop.php?" + input;
    }
    const auto response = service->handle(dorvanik::Request{"GET", target, host});
    if (response.status != 200 && response.status != 400 && response.status != 404) {
        std::abort();
    }
    // Every page is valid UTF-8, and nothing typed comes back as markup.
    if (!dorvanik::is_valid_utf8(response.body) || response.body.find("<script") != std::string::npos) {
        std::abort();
    }
    if (dorvanik::is_valid_utf8(input)) {
        const std::string key = dorvanik::normalise_key(input);
        if (!dorvanik::is_valid_utf8(key) || dorvanik::normalise_key(key) != key) {
            std::abort(); // keys are valid text and normalising is idempotent
        }
    }
    return 0;
}
