#!/usr/bin/env bash
# After the suites: the processes still running a program of the build folder (the client, the
# service, a test, a helper program of the tests). Every test ends what it starts, on every path,
# so there must be none: each one found is named, ended, and the check fails.
#   tools/check-leftovers.sh <build folder>
set -uo pipefail
build=$(realpath "$1")
left=()
for link in /proc/[0-9]*/exe; do
    pid=${link#/proc/}
    pid=${pid%/exe}
    program=$(readlink "$link" 2>/dev/null) || continue
    # A program rebuilt while it ran reads "<path> (deleted)".
    case "$program" in
        "$build"/*) left+=("$pid") ;;
    esac
done
[ ${#left[@]} -eq 0 ] && exit 0

echo "Still running after the tests, from $build:"
ps -o pid=,ppid=,etime=,args= -p "$(IFS=,; echo "${left[*]}")"
kill -TERM "${left[@]}" 2>/dev/null
for _ in $(seq 50); do
    alive=()
    for pid in "${left[@]}"; do kill -0 "$pid" 2>/dev/null && alive+=("$pid"); done
    [ ${#alive[@]} -eq 0 ] && break
    sleep 0.1
done
for pid in "${left[@]}"; do kill -KILL "$pid" 2>/dev/null; done
echo "Ended them: a test left them running (see which test started them above)."
exit 1
