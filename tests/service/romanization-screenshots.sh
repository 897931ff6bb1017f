#!/usr/bin/env bash
# Screenshots of result pages with romanizations, taken by headless chromium from the real
# dorvanik-service on a free loopback port: English → Pashto for "woman" and "house" (each Pashto
# translation with its romanization), Pashto → English for ښځه and for "khaza" typed in Latin
# letters, at 900 px wide, and "water" at 300 px, the width of the copied-word bubble. They land in
# OUTDIR for a person to look at; the test fails when the service does not start, a page is not a
# hit or has no romanization, or a picture is not made.
#   usage: romanization-screenshots.sh SERVICE DATABASE OUTDIR
set -euo pipefail
service="$1"
database="$2"
out="$3"
chromium="$(command -v chromium || true)"
if [ -z "$chromium" ]; then
    echo "skipped: chromium is not installed (it is in tools/debian-packages.txt)"
    exit 77
fi
mkdir -p "$out"
work="$(mktemp -d)"
service_pid=""
cleanup() {
    if [ -n "$service_pid" ]; then
        kill "$service_pid" 2>/dev/null || true
        wait "$service_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

port_free() { ! (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=""
for _ in $(seq 100); do
    p=$((20000 + RANDOM % 30000))
    if port_free "$p"; then port="$p"; break; fi
done
[ -n "$port" ] || { echo "no free loopback port" >&2; exit 1; }
mkdir -p "$work/dictionaries"
"$service" --listen "127.0.0.1:$port" --db "$database" --dictionaries "$work/dictionaries" \
    >"$work/service.log" 2>&1 &
service_pid=$!
# Until it listens (or ends, which fails the test).
until (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; do
    if ! kill -0 "$service_pid" 2>/dev/null; then
        echo "dorvanik-service ended before it listened:" >&2
        cat "$work/service.log" >&2
        exit 1
    fi
    sleep 0.05
done

status=0
shoot() { # NAME WORD(percent-encoded) LANG WIDTH HEIGHT
    local file="$out/romanization-$1.png"
    local target="/dorvanik/searchDesktop.php?word=$2&lang=$3&code=1234"
    rm -f "$file"
    (exec 3<>"/dev/tcp/127.0.0.1/$port" &&
        printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nConnection: close\r\n\r\n' "$target" "$port" >&3 &&
        cat <&3) >"$work/page.html"
    if ! grep -q 'data-result="hit"' "$work/page.html" ||
        ! grep -q '<span class="romanization" lang="ps-Latn" dir="ltr">' "$work/page.html"; then
        echo "FAIL: the page of $1 is not a hit with romanizations" >&2
        status=1
    fi
    "$chromium" --headless --disable-gpu --no-sandbox --hide-scrollbars --user-data-dir="$work/profile" \
        --screenshot="$file" --window-size="$4,$5" "http://127.0.0.1:$port$target" >"$work/chromium.log" 2>&1 || true
    if [ -s "$file" ]; then
        echo "screenshot: $file"
    else
        echo "FAIL: no screenshot of $1" >&2
        cat "$work/chromium.log" >&2
        status=1
    fi
}
shoot en-ps-woman woman EnglishToPashto 900 700
shoot en-ps-house house EnglishToPashto 900 900
shoot ps-en-xədza %DA%9A%DA%81%D9%87 PashtoToEnglish 900 900
shoot ps-en-latin-khaza khaza PashtoToEnglish 900 900
shoot en-ps-water-narrow water EnglishToPashto 300 500
exit "$status"
