#!/usr/bin/env bash
# Checks the client's layers in src/ and prints the include graph between its folders:
# - core/ (the rules) includes only core/ and the platform's QtCore-only file helpers;
# - platform/ includes no rule and nothing above it (its file helpers are its own);
# - a window (main_window/, popup_window/, word_list/) includes no other window;
# - only platform/ includes the browser engine's headers, only platform/x11/ X11's and only
#   platform/wayland/ Wayland's;
# - platform/x11/ and platform/wayland/ are reached only through the seams that choose them
#   (platform/WindowSystem.cpp, platform/ClipboardWatcher.cpp);
# - no header keeps a std::function (or an alias of one) as a field, and nothing throws.
# Exits non-zero on a breach. With --graph it prints "from -> to (includes)" lines as well.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# DORVANIK_LAYERS_SRC checks another tree in place of src/ (the checker's own test does).
cd "${DORVANIK_LAYERS_SRC:-$ROOT/src}"

status=0
breach() {
    echo "layers: $*" >&2
    status=1
}

# folder of a path under src/, with platform's capability folders kept apart where they matter
folder() {
    case "$1" in
        platform/files/*) echo platform/files ;;
        platform/x11/*) echo platform/x11 ;;
        platform/wayland/*) echo platform/wayland ;;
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
# The files that choose one implementation per kind of session: the only way into x11/ and wayland/.
seams="platform/WindowSystem.cpp platform/ClipboardWatcher.cpp"
while read -r from to file target; do
    [ -z "$from" ] && continue
    case "$from" in
        core) [ "$to" = platform/files ] || breach "$file includes $target: a rule includes only rules" ;;
        # The file helpers are the platform's own, kept apart only so that core may use them too.
        platform)
            case "$to" in
                platform/files | platform/x11 | platform/wayland) ;;
                *) breach "$file includes $target: the platform layer includes no rule or window" ;;
            esac
            ;;
        platform/x11 | platform/wayland)
            case "$to" in
                platform | platform/files) ;;
                *) breach "$file includes $target: the platform layer includes no rule or window" ;;
            esac
            ;;
        platform/files) breach "$file includes $target: the platform layer includes no rule or window" ;;
    esac
    case "$to" in
        platform/x11 | platform/wayland)
            case " $seams " in
                *" $file "*) ;;
                *) breach "$file includes $target: the window system is reached through platform/WindowSystem.h and platform/ClipboardWatcher.h" ;;
            esac
            ;;
    esac
    for w in $windows; do
        for v in $windows; do
            if [ "$from" = "$w" ] && [ "$to" = "$v" ]; then
                breach "$file includes $target: a window includes no other window"
            fi
        done
    done
done <<<"$edges"

# The engine's headers belong to the platform layer, X11's to its x11/ folder, Wayland's to its
# wayland/ folder.
headersOnlyIn() {
    local pattern=$1 folder=$2 what=$3
    while IFS= read -r hit; do
        [ -n "$hit" ] && breach "$hit: only src/$folder includes $what"
    done < <(grep -rn --include='*.h' --include='*.cpp' -E "$pattern" . | grep -v "^\./$folder" || true)
}
headersOnlyIn '^#include <(QWebEngine|QtWebEngine)' platform/ "the browser engine"
headersOnlyIn '^#include <(xcb/|X11/)|QX11Application' platform/x11/ "X11"
headersOnlyIn '^#include <wayland-|QWaylandApplication' platform/wayland/ "Wayland"

# Events are Qt signals: no std::function kept as a field of a header, whatever its name, nor a
# field of a type that names one (`using Hook = std::function<...>`).
functionTypes='std::function<.*>'
while read -r alias; do
    [ -n "$alias" ] && functionTypes="$functionTypes|$alias"
done < <(grep -rhoE --include='*.h' 'using\s+[A-Za-z_][A-Za-z0-9_]*\s*=\s*std::function' . |
    sed -E 's/using\s+([A-Za-z_][A-Za-z0-9_]*).*/\1/' || true)
while IFS= read -r hit; do
    [ -n "$hit" ] && breach "$hit: an event is a Qt signal, not a std::function field"
done < <(grep -rnE --include='*.h' \
    "^\s*(static\s+|mutable\s+|inline\s+)*(const\s+)?($functionTypes)\s+[A-Za-z_][A-Za-z0-9_]*\s*(;|=|\{)" . || true)

# No exception crosses a slot: the client throws nothing.
while IFS= read -r hit; do
    [ -n "$hit" ] && breach "$hit: a handler that can fail returns its error"
done < <(grep -rn --include='*.h' --include='*.cpp' -E '\bthrow\b' . || true)

if [ "${1:-}" = "--graph" ]; then
    echo "$edges" | awk 'NF { n[$1 " -> " $2]++ } END { for (e in n) print e " (" n[e] ")" }' | sort
fi
exit $status
