#!/usr/bin/env bash
# Screenshots of the from-Pashto entry pages of کور (a noun), لوی (an adjective) and کول (a verb)
# with their inflection tables, taken by headless chromium from the real dorvanik-service on a
# free loopback port: each at 900 px wide, and کور again at 300 px, the width of the copied-word
# bubble, where a table shows its first row only. They land in OUTDIR for a person to look at;
# the test fails when the service does not start, a page is not a hit, or a picture is not made.
#   usage: inflection-screenshots.sh SERVICE DATABASE OUTDIR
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

page_url() { echo "http://127.0.0.1:$port/dorvanik/searchDesktop.php?word=$1&lang=PashtoToEnglish&code=1234"; }
status=0
shoot() { # NAME WORD(percent-encoded) WIDTH HEIGHT
    local file="$out/inflection-$1.png"
    rm -f "$file"
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port" && printf 'GET /dorvanik/searchDesktop.php?word=%s&lang=PashtoToEnglish&code=1234 HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nConnection: close\r\n\r\n' "$2" "$port" >&3 && cat <&3) | grep -q 'data-result="hit"'; then
        echo "FAIL: the page of $1 is not a hit" >&2
        status=1
    fi
    "$chromium" --headless --disable-gpu --no-sandbox --hide-scrollbars --user-data-dir="$work/profile" \
        --screenshot="$file" --window-size="$3,$4" "$(page_url "$2")" >"$work/chromium.log" 2>&1 || true
    if [ -s "$file" ]; then
        echo "screenshot: $file"
    else
        echo "FAIL: no screenshot of $1" >&2
        cat "$work/chromium.log" >&2
        status=1
    fi
}
shoot kor %DA%A9%D9%88%D8%B1 900 1200
shoot loy %D9%84%D9%88%DB%8C 900 1200
shoot kawul %DA%A9%D9%88%D9%84 900 1200
shoot kor-narrow %DA%A9%D9%88%D8%B1 300 600
exit "$status"
