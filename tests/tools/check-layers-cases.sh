#!/usr/bin/env bash
# The layer check against copies of src/, each with one breach put in: every breach is found and
# named, and the tree as it stands passes.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
failures=0

# case NAME EXPECTED-MESSAGE FILE LINE: a fresh copy of src/ with LINE added to FILE; the check must
# fail and print EXPECTED-MESSAGE (or pass, where EXPECTED-MESSAGE is empty and FILE too).
check_case() {
    local name=$1 expected=$2 file=$3 line=$4
    rm -rf "$WORK/src"
    cp -r "$ROOT/src" "$WORK/src"
    if [ -n "$file" ]; then
        mkdir -p "$(dirname "$WORK/src/$file")"
        printf '%s\n' "$line" >>"$WORK/src/$file"
    fi
    local output status=0
    output=$(DORVANIK_LAYERS_SRC="$WORK/src" "$ROOT/tools/check-layers.sh" 2>&1) || status=$?
    if [ -z "$expected" ]; then
        if [ "$status" -ne 0 ]; then
            echo "FAIL: $name: the check failed: $output"
            failures=$((failures + 1))
            return
        fi
    elif [ "$status" -eq 0 ] || ! grep -qF -- "$expected" <<<"$output"; then
        echo "FAIL: $name: expected a breach saying \"$expected\", got (exit $status): $output"
        failures=$((failures + 1))
        return
    fi
    echo "PASS: $name"
}

check_case "the tree as it stands" "" "" ""
check_case "std::function field with an m_ name" "not a std::function field" \
    core/Probe.h "    std::function<void()> m_changed;"
check_case "std::function field with an initialiser" "not a std::function field" \
    platform/Probe.h "    std::function<void(int)> m_done = {};"
check_case "field of an alias of std::function" "not a std::function field" \
    platform/Probe.h "    MessageHook m_hook;"
check_case "X11 header beside the x11 folder" "only src/platform/x11/ includes X11" \
    platform/Probe.cpp "#include <xcb/xcb.h>"
check_case "X11 through Qt's native interface beside the x11 folder" "only src/platform/x11/ includes X11" \
    platform/Probe.cpp "auto* x = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();"
check_case "Wayland header beside the wayland folder" "only src/platform/wayland/ includes Wayland" \
    platform/x11/Probe.cpp "#include <wayland-client.h>"
check_case "a window reaching into x11" "reached through platform/WindowSystem.h" \
    popup_window/Probe.cpp '#include "platform/x11/FloatingWindow.h"'
check_case "platform code beside the seams reaching into x11" "reached through platform/WindowSystem.h" \
    platform/Probe.cpp '#include "platform/x11/WindowState.h"'
check_case "x11 including a rule" "the platform layer includes no rule or window" \
    platform/x11/Probe.cpp '#include "core/Settings.h"'

[ "$failures" -eq 0 ]
