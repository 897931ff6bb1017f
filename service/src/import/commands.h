#pragma once
// The commands of dorvanik-import that work on an existing database.
#include <string>

namespace dorvanik::import_commands {

// add --db FILE (--dictd FILE.index | --stardict FILE.ifo) --lang L [--code C] [--name N] [--licence T]
int add(int argc, char** argv);
// stats FILE: the pairs per language and direction.
int stats(const std::string& path);
// rekey --db FILE: every search key made again by this version's rules.
int rekey(int argc, char** argv);

} // namespace dorvanik::import_commands
