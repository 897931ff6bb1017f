# Shared set-up of ./run and ./test: install missing Debian packages, configure, build.
# Sourced, not run. Leaves ROOT set, and BUILD once dorvanik_build has run.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

# Installs the packages of a list (default: tools/debian-packages.txt) that are missing.
dorvanik_install_packages() {
    local list="${1:-$ROOT/tools/debian-packages.txt}"
    local wanted missing=()
    wanted=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$list")
    for p in $wanted; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing Debian packages: ${missing[*]}"
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# Configures one preset into its own folder ($DORVANIK_BUILD when set), so that a build for running
# never drops the warnings-as-errors of a test build. Leaves BUILD set.
dorvanik_configure() {
    local preset="$1"
    local folder
    case "$preset" in
        ci) folder="$ROOT/build-ci" ;;
        asan) folder="$ROOT/build-asan" ;;
        *) folder="$ROOT/build" ;;
    esac
    BUILD="${DORVANIK_BUILD:-$folder}"
    cmake --preset "$preset" -S "$ROOT" -B "$BUILD" >/dev/null
}

# Configures and builds one preset (see dorvanik_configure). Further arguments name the only
# targets to build. Leaves BUILD set.
dorvanik_build() {
    local preset="$1"
    shift
    dorvanik_configure "$preset"
    local targets=()
    for t in "$@"; do targets+=(--target "$t"); done
    cmake --build "$BUILD" --parallel "$(nproc)" "${targets[@]}"
}

# The files of the configured build folder that the tests ctest would choose with these arguments
# name on their command lines (their programs, the service, the database), one a line, as build
# targets: building them builds what those programs depend on too. The command lines are read from
# ctest's files, since ctest leaves out the command of a test whose program is not built yet.
dorvanik_tested_outputs() {
    ctest --test-dir "$BUILD" --show-only=json-v1 "$@" | /usr/bin/python3 -c '
import json, os, re, sys
build = os.path.realpath(sys.argv[1])
chosen = {test["name"] for test in json.load(sys.stdin).get("tests", [])}
outputs = set()
for folder, _, files in os.walk(build):
    if "CTestTestfile.cmake" not in files:
        continue
    for line in open(os.path.join(folder, "CTestTestfile.cmake"), encoding="utf-8"):
        test = re.match(r"add_test\(\[=\[(.*?)\]=\] (.*)\)\s*$", line)
        if not test or test.group(1) not in chosen:
            continue
        for word in re.findall(r"\"([^\"]*)\"", test.group(2)):
            path = os.path.realpath(word)
            if os.path.isabs(word) and path.startswith(build + "/"):
                outputs.add(os.path.relpath(path, build))
print("\n".join(sorted(outputs)))
' "$BUILD" | while read -r output; do
        # Only what the build makes (not a folder the tests write into).
        ninja -C "$BUILD" -t query "$output" </dev/null >/dev/null 2>&1 && echo "$output"
    done
}

# WebEngine refuses to start as root with its sandbox on; only our scripts turn it off, and only then.
dorvanik_engine_env() {
    if [ "$(id -u)" -eq 0 ]; then
        export QTWEBENGINE_DISABLE_SANDBOX=1
    fi
}
