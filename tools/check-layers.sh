#!/usr/bin/env bash
# Checks the client's layers in src/ and prints the include graph between its folders:
# - core/ (the rules) includes only core/ and the platform's QtCore-only file helpers;
# - platform/ includes no rule and nothing above it (its file helpers are its own);
# - a window (main_window/, popup_window/, word_list/) includes no other window;
# - only platform/ includes the browser engine's, X11's or Wayland's headers;
# - no header keeps a std::function as an event field, and nothing throws.
# Exits non-zero on a breach. With --graph it prints "from -> to (includes)" lines as well.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$ROOT/src"

status=0
breach() {
    echo "layers: $*" >&2
    status=1
}

# folder of a path under src/, with platform's capability folders kept apart where they matter
folder() {
    case "$1" in
        platform/files/*) echo platform/files ;;
        */*) echo "${1%%/*}" ;;
        *) echo . ;;
    esac
}

edges=$(grep -rHo --include='*.h' --include='*.cpp' '^#include "[^"]*"' . |
    sed -e 's#^\./##' -e 's#:\#include "# #' -e 's#"$##' |
    while read -r file target; do
        case "$target" in */*) ;; *) continue ;; esac
        from=$(folder "$file")
        to=$(folder "$target")
        [ "$from" = "$to" ] && continue
        echo "$from $to $file $target"
    done)

windows="main_window popup_window word_list"
while read -r from to file target; do
    [ -z "$from" ] && continue
    case "$from" in
        core) [ "$to" = platform/files ] || breach "$file includes $target: a rule includes only rules" ;;
        # The file helpers are the platform's own, kept apart only so that core may use them too.
        platform) [ "$to" = platform/files ] || breach "$file includes $target: the platform layer includes no rule or window" ;;
        platform/files) breach "$file includes $target: the platform layer includes no rule or window" ;;
    esac
    for w in $windows; do
        for v in $windows; do
            if [ "$from" = "$w" ] && [ "$to" = "$v" ]; then
                breach "$file includes $target: a window includes no other window"
            fi
        done
    done
done <<<"$edges"

# Engine, X11 and Wayland headers belong to the platform layer.
while IFS= read -r hit; do
    [ -n "$hit" ] && breach "$hit: only src/platform/ includes the engine, X11 or Wayland"
done < <(grep -rn --include='*.h' --include='*.cpp' -E '^#include <(QWebEngine|QtWebEngine|xcb/|X11/|wayland-)' . |
    grep -v '^\./platform/' || true)

# Events are Qt signals: no std::function kept as a field of a header.
while IFS= read -r hit; do
    [ -n "$hit" ] && breach "$hit: an event is a Qt signal, not a std::function field"
done < <(grep -rn --include='*.h' -E '^\s*std::function<.*>\s+[a-zA-Z_]+\s*;' . | grep -v '\bm_' || true)

# No exception crosses a slot: the client throws nothing.
while IFS= read -r hit; do
    [ -n "$hit" ] && breach "$hit: a handler that can fail returns its error"
done < <(grep -rn --include='*.h' --include='*.cpp' -E '\bthrow\b' . || true)

if [ "${1:-}" = "--graph" ]; then
    echo "$edges" | awk 'NF { n[$1 " -> " $2]++ } END { for (e in n) print e " (" n[e] ")" }' | sort
fi
exit $status
