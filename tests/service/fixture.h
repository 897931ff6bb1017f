#pragma once
// A small dictionary database written by the real importer code, for tests of the store and pages.
#include "core/store.h"

#include <memory>
#include <string>

namespace dorvanik::test {

// Writes the fixture into dir and returns its path.
Result<std::string> write_fixture_database(const std::string& dir);
// Writes the fixture into dir and opens it.
Result<std::unique_ptr<Store>> open_fixture_store(const std::string& dir);

} // namespace dorvanik::test
