#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a desktop finds there: the programs,
# a menu entry and a software-centre description that validate, the icon in every theme size and
# scalable, the autostart entry, and the service's user unit pointing at the installed binary.
# Usage: check-install.sh <build folder>
set -euo pipefail
build="$1"
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null

for program in dorvanik dorvanik-service dorvanik-import; do
    [ -x "$prefix/bin/$program" ] || fail "$program is not installed"
done

entry="$prefix/share/applications/org.dorvanik.Dictionaries.desktop"
desktop-file-validate "$entry" || fail "the menu entry does not validate"
grep -qx 'GenericName=Dictionary' "$entry" || fail "the menu entry has no generic name"
grep -qx 'Terminal=false' "$entry" || fail "the menu entry asks for a terminal"
exec_line=$(sed -n 's/^Exec=//p' "$entry")
[ -x "$prefix/bin/${exec_line%% *}" ] || fail "the menu entry starts ${exec_line}, which is not installed"

appstreamcli validate --no-net "$prefix/share/metainfo/org.dorvanik.Dictionaries.metainfo.xml" \
    || fail "the software-centre description does not validate"

for size in 16 22 24 32 48 64 128 256; do
    icon="$prefix/share/icons/hicolor/${size}x${size}/apps/org.dorvanik.Dictionaries.png"
    [ -s "$icon" ] || fail "no ${size}x${size} icon"
    file "$icon" | grep -q "PNG image data, $size x $size" || fail "the ${size}x${size} icon has another size"
done
[ -s "$prefix/share/icons/hicolor/scalable/apps/org.dorvanik.Dictionaries.svg" ] || fail "no scalable icon"

autostart="$prefix/share/dorvanik/autostart/org.dorvanik.Dictionaries.desktop"
desktop-file-validate "$autostart" || fail "the autostart entry does not validate"

unit="$prefix/lib/systemd/user/dorvanik-service.service"
grep -qx "ExecStart=$prefix/bin/dorvanik-service --listen 127.0.0.1:8428 --exit-when-idle 15m" "$unit" \
    || fail "the service unit does not start the installed binary"
socket="$prefix/lib/systemd/user/dorvanik-service.socket"
grep -qx "ListenStream=127.0.0.1:8428" "$socket" || fail "the service's socket unit does not hold its address"

# The installed service finds the installed database by itself and answers.
port=$(/usr/bin/python3 -c 'import socket;s=socket.socket();s.bind(("127.0.0.1",0));print(s.getsockname()[1])')
"$prefix/bin/dorvanik-service" --listen "127.0.0.1:$port" >/dev/null 2>&1 &
service=$!
answered=""
for _ in $(seq 100); do
    if answer=$(/usr/bin/python3 - "$port" <<'PY' 2>/dev/null
import sys, urllib.request
print(urllib.request.urlopen("http://127.0.0.1:%s/dorvanik/getLanguages.php" % sys.argv[1], timeout=2).status)
PY
    ); then answered=$answer; break; fi
    kill -0 "$service" 2>/dev/null || break
    sleep 0.1
done
kill "$service" 2>/dev/null || true
wait "$service" 2>/dev/null || true
[ "$answered" = 200 ] || fail "the installed service does not answer"
echo "installation into a temporary prefix: all checks passed"
