#!/usr/bin/env bash
# Builds the service's libFuzzer targets with clang in build-fuzz/ and runs each for the given
# number of seconds (default 60). Exits non-zero when a target crashes, leaks or times out.
#   tests/service/fuzz/run-fuzzers.sh [SECONDS] [TARGET...]
set -euo pipefail
seconds="${1:-60}"
shift || true
here="$(cd "$(dirname "$0")" && pwd)"
root="$(cd "$here/../../.." && pwd)"
build="${DORVANIK_FUZZ_BUILD:-$root/build-fuzz}"
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(fuzz_query fuzz_dictionary fuzz_locale)

cmake -S "$here" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build" --parallel 2 --target "${targets[@]}"

status=0
for t in "${targets[@]}"; do
    corpus="$build/corpus/$t"
    mkdir -p "$corpus" "$build/crashes/$t"
    echo "== $t: ${seconds}s"
    if ! (cd "$build/crashes/$t" && "$build/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
            -max_len=65536 -print_final_stats=1 "$corpus" "$here/seeds/${t#fuzz_}" 2>"$build/$t.log"); then
        echo "!! $t failed; last lines of $build/$t.log (inputs in $build/crashes/$t):"
        tail -n 40 "$build/$t.log"
        status=1
    else
        grep -E '^stat::number_of_executed_units|^Done' "$build/$t.log" | tail -n 2 || true
    fi
done
exit $status
