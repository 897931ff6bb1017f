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

# Configures and builds one preset into its own folder ($DORVANIK_BUILD when set), so that a build
# for running never drops the warnings-as-errors of a test build. Further arguments name the only
# targets to build. Leaves BUILD set.
dorvanik_build() {
    local preset="$1"
    shift
    local folder
    case "$preset" in
        ci) folder="$ROOT/build-ci" ;;
        asan) folder="$ROOT/build-asan" ;;
        *) folder="$ROOT/build" ;;
    esac
    BUILD="${DORVANIK_BUILD:-$folder}"
    cmake --preset "$preset" -S "$ROOT" -B "$BUILD" >/dev/null
    local targets=()
    for t in "$@"; do targets+=(--target "$t"); done
    cmake --build "$BUILD" --parallel "$(nproc)" "${targets[@]}"
}

# WebEngine refuses to start as root with its sandbox on; only our scripts turn it off, and only then.
dorvanik_engine_env() {
    if [ "$(id -u)" -eq 0 ]; then
        export QTWEBENGINE_DISABLE_SANDBOX=1
    fi
}
