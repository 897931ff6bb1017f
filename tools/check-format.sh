#!/usr/bin/env bash
# Fails when clang-format, with the repository's .clang-format, would change a C++ file of the
# client, its tests, benches or the service. `clang-format -i FILE` mends one.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT"
mapfile -t files < <(git ls-files -- 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' \
    'service/*.cpp' 'service/*.h')
if ! clang-format --dry-run -Werror "${files[@]}" 2>/tmp/dorvanik-format.$$; then
    grep -o '^[^ :]*\.\(cpp\|h\)' /tmp/dorvanik-format.$$ | sort -u | sed 's/^/format: clang-format would change /' >&2
    rm -f /tmp/dorvanik-format.$$
    exit 1
fi
rm -f /tmp/dorvanik-format.$$
