# Shared by the screenshot tests: the real dorvanik-service on a free loopback port, and pictures
# of its result pages taken by headless chromium. Sourced, not run.
#   page_screenshots_start SERVICE DATABASE OUTDIR   starts the service (exits 77 without chromium)
#   shoot FILE TARGET WIDTH HEIGHT [TEXT...]         a picture of TARGET into OUTDIR/FILE.png; the
#                                                    page must be a hit and hold each TEXT
# The sourcing script exits with "$status": 1 once any page or picture failed.
set -euo pipefail
status=0
service_pid=""
work=""

page_screenshots_start() {
    local service="$1" database="$2"
    out="$3"
    chromium="$(command -v chromium || true)"
    if [ -z "$chromium" ]; then
        echo "skipped: chromium is not installed (it is in tools/debian-packages.txt)"
        exit 77
    fi
    mkdir -p "$out"
    work="$(mktemp -d)"
    trap page_screenshots_cleanup EXIT
    mkdir -p "$work/dictionaries"
    # A port found free may be taken by another program before the service binds it: then the
    # service ends saying so, and another port is tried.
    local attempt
    for attempt in $(seq 20); do
        port=""
        for _ in $(seq 100); do
            local p=$((20000 + RANDOM % 30000))
            if ! (exec 3<>"/dev/tcp/127.0.0.1/$p") 2>/dev/null; then port="$p"; break; fi
        done
        [ -n "$port" ] || { echo "no free loopback port" >&2; exit 1; }
        "$service" --listen "127.0.0.1:$port" --db "$database" --dictionaries "$work/dictionaries" \
            >"$work/service.log" 2>&1 &
        service_pid=$!
        # Until it says it listens (or ends, which fails the test unless its port was taken
        # meanwhile).
        until grep -q "listening on" "$work/service.log"; do
            if ! kill -0 "$service_pid" 2>/dev/null; then
                wait "$service_pid" 2>/dev/null || true
                service_pid=""
                if grep -q "cannot listen on" "$work/service.log"; then continue 2; fi
                echo "dorvanik-service ended before it listened:" >&2
                cat "$work/service.log" >&2
                exit 1
            fi
            sleep 0.05
        done
        return 0
    done
    echo "no loopback port stayed free for dorvanik-service" >&2
    exit 1
}

page_screenshots_cleanup() {
    if [ -n "$service_pid" ]; then
        kill "$service_pid" 2>/dev/null || true
        wait "$service_pid" 2>/dev/null || true
    fi
    [ -z "$work" ] || rm -rf "$work"
}

shoot() {
    local file="$out/$1.png" target="$2" width="$3" height="$4"
    shift 4
    rm -f "$file"
    (exec 3<>"/dev/tcp/127.0.0.1/$port" &&
        printf 'GET %s HTTP/1.1\r\nHost: 127.0.0.1:%s\r\nConnection: close\r\n\r\n' "$target" "$port" >&3 &&
        cat <&3) >"$work/page.html"
    if ! grep -q 'data-result="hit"' "$work/page.html"; then
        echo "FAIL: the page of $file is not a hit" >&2
        status=1
    fi
    for text in "$@"; do
        if ! grep -qF "$text" "$work/page.html"; then
            echo "FAIL: the page of $file does not hold $text" >&2
            status=1
        fi
    done
    "$chromium" --headless --disable-gpu --no-sandbox --hide-scrollbars --user-data-dir="$work/profile" \
        --screenshot="$file" --window-size="$width,$height" "http://127.0.0.1:$port$target" \
        >"$work/chromium.log" 2>&1 || true
    if [ -s "$file" ]; then
        echo "screenshot: $file"
    else
        echo "FAIL: no screenshot of $file" >&2
        cat "$work/chromium.log" >&2
        status=1
    fi
}
