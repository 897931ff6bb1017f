#!/usr/bin/env bash
# Installs the built Debian packages into a fresh Debian 12 root as a user would
# (apt-get install ./dorvanik_*.deb ./dorvanik-service_*.deb), checks that their libraries resolve,
# that the menu entry, its icon and the fonts are in place, that dorvanik-service answers a search
# there, and that apt-get purge leaves no file of ours behind.
# Usage: check-debian-package.sh PACKAGE_FOLDER [CACHE_FOLDER]
#   PACKAGE_FOLDER  where packaging/build-debian-packages.sh put the .deb files ($DORVANIK_DEB_OUT
#                   overrides it)
#   CACHE_FOLDER    keeps a pristine root made by debootstrap and the downloaded packages, so that
#                   a repeated run downloads nothing but the package lists (default: PACKAGE_FOLDER/root-cache)
# Exits 77 (skipped, with the reason) when not root, when no packages are built or they were built
# from another commit than this checkout's, or when a fresh root cannot be made; non-zero on a
# failed check.
set -euo pipefail
SKIP=77
MIRROR="${DORVANIK_DEBIAN_MIRROR:-http://deb.debian.org/debian}"
SUITE=bookworm

skip() { echo "SKIPPED: $*"; exit $SKIP; }
fail() { echo "FAIL: $*"; exit 1; }

# The part that runs in a private mount namespace, so that its mounts end with it.
if [ "${1:-}" = "--inside" ]; then
    root="$2" archives="$3" debs="$4"
    in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LC_ALL=C.UTF-8 \
        DEBIAN_FRONTEND=noninteractive "$@"; }
    service=""
    trap '[ -z "$service" ] || kill "$service" 2>/dev/null || true' EXIT
    mount -t proc proc "$root/proc"
    mount --bind /dev "$root/dev"
    mount --bind "$archives" "$root/var/cache/apt/archives"
    mkdir -p "$root/tmp/packages"
    cp "$debs"/* "$root/tmp/packages/"

    # Everything in the root before our packages come, to find what they leave behind.
    snapshot() {
        (cd "$root" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./var/cache/apt \
            -o -path ./var/lib/apt/lists -o -path ./var/log \) -prune -o -print | sed 's/^\.//' | sort)
    }
    snapshot >"$root.before"

    echo "== apt-get install ./dorvanik_*.deb ./dorvanik-service_*.deb"
    in_root apt-get update -q >/dev/null || fail "apt-get update in the fresh root failed"
    in_root sh -c 'cd /tmp/packages && apt-get install -y -q ./dorvanik_*.deb ./dorvanik-service_*.deb' \
        >"$root.install.log" 2>&1 || { tail -30 "$root.install.log"; fail "the packages do not install"; }
    grep -E '^(Setting up dorvanik|[0-9]+ upgraded)' "$root.install.log"

    # The libraries of both programs resolve in a root that has only what the packages depend on.
    for program in dorvanik dorvanik-service dorvanik-import; do
        missing=$(in_root ldd "/usr/bin/$program" | grep 'not found' || true)
        [ -z "$missing" ] || fail "/usr/bin/$program misses libraries: $missing"
    done
    echo "the libraries of dorvanik, dorvanik-service and dorvanik-import resolve"

    entry="$root/usr/share/applications/org.dorvanik.Dictionaries.desktop"
    [ -f "$entry" ] || fail "no menu entry"
    exec_line=$(sed -n 's/^Exec=//p' "$entry")
    [ -x "$root/usr/bin/${exec_line%% *}" ] || fail "the menu entry starts $exec_line, which is not installed"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    for size in 16x16 48x48 256x256; do
        [ -s "$root/usr/share/icons/hicolor/$size/apps/$icon.png" ] || fail "no $size icon named $icon"
    done
    [ -s "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no scalable icon named $icon"
    echo "menu entry in place, starting $exec_line, with its icon $icon in the hicolor theme"
    # The windows load Tahoma by its path; the rest are the faces of Times New Roman, of Tahoma
    # where it is missing, and of Pashto in the pages.
    for font in wine/fonts/tahoma.ttf fonts/truetype/liberation2/LiberationSerif-Regular.ttf \
        fonts/truetype/dejavu/DejaVuSans.ttf fonts/truetype/noto/NotoNaskhArabic-Regular.ttf; do
        [ -s "$root/usr/share/$font" ] || fail "the font /usr/share/$font is not installed"
    done
    echo "fonts in place: Tahoma, Liberation Serif, DejaVu Sans, Noto Naskh Arabic"
    unit="$root/usr/lib/systemd/user/dorvanik-service.service"
    grep -q '^ExecStart=/usr/bin/dorvanik-service --listen 127.0.0.1:8428' "$unit" ||
        fail "the user unit does not start /usr/bin/dorvanik-service"
    grep -qx 'ListenStream=127.0.0.1:8428' "$root/usr/lib/systemd/user/dorvanik-service.socket" ||
        fail "the user socket unit is missing or does not hold 127.0.0.1:8428"
    ! ls "$root"/etc/systemd/user/*.wants/dorvanik-service.* >/dev/null 2>&1 ||
        fail "the user units are enabled for every user"

    # The service, run as nobody in the root, finds its database and answers a search.
    port=$(/usr/bin/python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
    chroot --userspec=nobody:nogroup "$root" /usr/bin/dorvanik-service --listen "127.0.0.1:$port" \
        >"$root.service.log" 2>&1 &
    service=$!
    page=""
    for _ in $(seq 300); do
        if page=$(/usr/bin/python3 - "$port" 2>/dev/null <<'PY'
import sys, urllib.request
url = "http://127.0.0.1:%s/dorvanik/searchDesktop.php?word=water&lang=EnglishToPashto&code=1234" % sys.argv[1]
with urllib.request.urlopen(url, timeout=5) as answer:
    print(answer.status)
    print(answer.read().decode("utf-8"))
PY
        ); then break; fi
        page=""
        kill -0 "$service" 2>/dev/null || break
        sleep 0.1
    done
    kill "$service" 2>/dev/null || true
    wait "$service" 2>/dev/null || true
    service=""
    [ -n "$page" ] || { cat "$root.service.log"; fail "dorvanik-service does not answer in the fresh root"; }
    [ "$(head -1 <<<"$page")" = 200 ] || fail "the search answered status $(head -1 <<<"$page")"
    grep -q 'data-result="hit"' <<<"$page" || fail "the search for water found nothing"
    echo "dorvanik-service answered a search on 127.0.0.1:$port: water ->" \
        "$(grep -o '<[^>]*class="translation"[^>]*>[^<]*' <<<"$page" | head -1 | sed 's/.*>//')"

    # What a purge must take away: every path of both packages that nothing else owns.
    in_root dpkg-query -L dorvanik dorvanik-service | sort -u >"$root.ours"
    echo "== apt-get purge dorvanik dorvanik-service"
    in_root apt-get purge -y -q dorvanik dorvanik-service >"$root.purge.log" 2>&1 ||
        { cat "$root.purge.log"; fail "apt-get purge failed"; }
    grep -E '^(Removing|Purging|[0-9]+ upgraded)' "$root.purge.log"
    left=$(in_root dpkg-query -W -f='${Package} ${Status}\n' 'dorvanik*' 2>/dev/null | grep -v 'not-installed' || true)
    [ -z "$left" ] || fail "dpkg still knows: $left"
    behind=()
    while IFS= read -r path; do
        [ "$path" != /. ] || continue
        [ -e "$root$path" ] || [ -L "$root$path" ] || continue
        grep -qxF "$path" "$root.before" && continue
        in_root dpkg-query -S "$path" >/dev/null 2>&1 && continue
        behind+=("$path")
    done <"$root.ours"
    snapshot >"$root.after"
    while IFS= read -r path; do behind+=("$path"); done < <(comm -13 "$root.before" "$root.after" | grep -i dorvanik || true)
    [ ${#behind[@]} -eq 0 ] || fail "the purge left behind: ${behind[*]}"
    echo "the purge left none of the $(wc -l <"$root.ours") paths of the packages behind"
    exit 0
fi

[ "$#" -ge 1 ] || { echo "usage: $0 PACKAGE_FOLDER [CACHE_FOLDER]" >&2; exit 2; }
debs="${DORVANIK_DEB_OUT:-$1}"
cache="${2:-$debs/root-cache}"
[ "$(id -u)" -eq 0 ] || skip "installing into a fresh root needs root (chroot, mounts); run as root"
service_deb=$(ls -t "$debs"/dorvanik-service_*.deb 2>/dev/null | head -1 || true)
client_deb=$(ls -t "$debs"/dorvanik_*.deb 2>/dev/null | head -1 || true)
[ -n "$service_deb" ] && [ -n "$client_deb" ] ||
    skip "no packages in $debs: packaging/build-debian-packages.sh builds them"
here=$(git -C "$(dirname "$0")" rev-parse HEAD 2>/dev/null || true)
built_from=$(cat "$debs/built-from" 2>/dev/null || true)
[ -z "$here" ] || [ "$built_from" = "$here" ] ||
    skip "the packages in $debs were built from ${built_from:-an unknown commit}, not from this checkout's $here: packaging/build-debian-packages.sh builds them again"
command -v debootstrap >/dev/null ||
    skip "debootstrap is missing (tools/debian-packaging-packages.txt; packaging/build-debian-packages.sh installs it)"
command -v unshare >/dev/null || skip "unshare (util-linux) is missing"
debs=$(cd "$debs" && pwd)
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
echo "packages: $(basename "$client_deb") $(basename "$service_deb") ($(date -r "$client_deb" '+built %F %T'))"

# A pristine minimal Debian 12 root, made once and kept; each run works on a copy of it.
base="$cache/base"
mkdir -p "$cache/archives/partial"
if [ ! -e "$cache/base.ready" ]; then
    echo "== making a Debian 12 root with debootstrap (once; kept in $base)"
    rm -rf "$base" "$base.tmp"
    if ! debootstrap --variant=minbase "$SUITE" "$base.tmp" "$MIRROR" >"$cache/debootstrap.log" 2>&1; then
        tail -5 "$cache/debootstrap.log"
        rm -rf "$base.tmp"
        skip "a fresh Debian 12 root cannot be made here (debootstrap from $MIRROR failed; log: $cache/debootstrap.log)"
    fi
    # The sources of an installed Debian 12, and no daemon started by a package in the root.
    rm -f "$base.tmp/etc/apt/sources.list"
    cat >"$base.tmp/etc/apt/sources.list.d/debian.sources" <<EOF
Types: deb
URIs: $MIRROR
Suites: $SUITE $SUITE-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: ${DORVANIK_DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
Suites: $SUITE-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
EOF
    printf '#!/bin/sh\nexit 101\n' >"$base.tmp/usr/sbin/policy-rc.d"
    chmod 755 "$base.tmp/usr/sbin/policy-rc.d"
    in_base() { chroot "$base.tmp" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin DEBIAN_FRONTEND=noninteractive "$@"; }
    cp /etc/resolv.conf "$base.tmp/etc/resolv.conf" 2>/dev/null || true
    # Package lists kept in the root make a later run's update fetch only what changed.
    in_base apt-get update -q >/dev/null || skip "apt-get update fails in the fresh root ($MIRROR)"
    in_base apt-get clean
    mv "$base.tmp" "$base"
    touch "$cache/base.ready"
fi

root=$(mktemp -d "$cache/run.XXXXXX")
cleanup() { rm -rf --one-file-system "$root" "$root".*; }
trap cleanup EXIT
cp -a "$base/." "$root/"
cp /etc/resolv.conf "$root/etc/resolv.conf" 2>/dev/null || true
packages=$(mktemp -d "$cache/packages.XXXXXX")
cp "$client_deb" "$service_deb" "$packages/"
status=0
unshare --mount --propagation private -- "$0" --inside "$root" "$cache/archives" "$packages" || status=$?
rm -rf "$packages"
exit $status
