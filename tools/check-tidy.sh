#!/usr/bin/env bash
# Runs clang-tidy with the repository's .clang-tidy over the C++ files of the client (src/, tests/,
# bench/) changed since the branch left main, and the source files beside changed headers. Its
# findings are printed, not fatal (the repository's .clang-tidy sets no WarningsAsErrors); a file
# that clang-tidy cannot read fails the check. On two quiet cores a file takes 3 to 6 seconds, all
# of them about five minutes, so that is left to DORVANIK_TIDY=all. DORVANIK_TIDY=0 skips the
# check; DORVANIK_TIDY_BASE names another base.
# Usage: check-tidy.sh BUILD_FOLDER (with compile_commands.json)
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$1"
cd "$ROOT"
[ "${DORVANIK_TIDY:-changed}" = 0 ] && exit 0

if [ "${DORVANIK_TIDY:-changed}" = all ]; then
    mapfile -t candidates < <(git ls-files -- 'src/*.cpp' 'tests/*.cpp' 'bench/*.cpp')
else
    base="${DORVANIK_TIDY_BASE:-}"
    if [ -z "$base" ]; then
        for ref in origin/main main; do
            if git rev-parse -q --verify "$ref" >/dev/null; then
                base=$(git merge-base HEAD "$ref")
                break
            fi
        done
    fi
    # On main itself, the last commit is what changed.
    if [ -z "$base" ] || [ "$base" = "$(git rev-parse HEAD)" ]; then
        base=$(git rev-parse -q --verify HEAD~1 || true)
    fi
    [ -z "$base" ] && exit 0
    mapfile -t changed < <(git diff --name-only --diff-filter=d "$base" -- 'src/*' 'tests/*' 'bench/*';
        git ls-files --others --exclude-standard -- 'src/*' 'tests/*' 'bench/*')
    candidates=()
    for f in "${changed[@]}"; do
        case "$f" in
            *.cpp) candidates+=("$f") ;;
            *.h) [ -f "${f%.h}.cpp" ] && candidates+=("${f%.h}.cpp") ;;
        esac
    done
fi

# Only files the build compiles: compile_commands.json knows their flags.
files=()
for f in $(printf '%s\n' "${candidates[@]}" | sort -u); do
    grep -q "\"file\": \"$ROOT/$f\"" "$BUILD/compile_commands.json" && files+=("$f")
done
[ ${#files[@]} -eq 0 ] && exit 0
echo "clang-tidy: ${#files[@]} file(s)"
log=$(mktemp)
if ! run-clang-tidy -quiet -p "$BUILD" -j "$(nproc)" "${files[@]/#/$ROOT/}" >"$log" 2>&1; then
    cat "$log" >&2
    rm -f "$log"
    exit 1
fi
if grep -q 'warning:' "$log"; then
    echo "clang-tidy findings (not fatal):" >&2
    grep -A3 'warning:' "$log" >&2
fi
rm -f "$log"
