#!/usr/bin/env bash
# Builds every libFuzzer target (clang; AddressSanitizer and UBSan on the targets, the project's libraries and
# JUCE) and runs each once over its committed corpus and reproducers: seconds, not a fuzzing campaign. A target
# that does not build, crashes, takes more than 10 s or 1 GB for one input or reports undefined behaviour fails the
# check. CI runs it.
#   tools/fuzz_check.sh            build in build-fuzz/ (DIZODA_FUZZ_BUILD_DIR moves it), then replay
#   tools/fuzz_check.sh --replay   replay only, with the targets already built (the test command replays those of
#                                  its own build: DIZODA_FUZZ_BUILD_DIR=build)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${DIZODA_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${DIZODA_JOBS:-$(nproc)}"

if [ "${1:-}" != "--replay" ]; then
    export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDIZODA_FUZZ=ON -DDIZODA_BENCH=OFF \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
    cmake --build "$build" -j "$jobs" --target dizoda_fuzz_targets
fi

export ASAN_OPTIONS="detect_leaks=0:abort_on_error=0"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
status=0
targets="$(ls "$root/fuzz/corpus" "$root/fuzz/reproducers" 2>/dev/null | grep -v ':$' | grep -v '^$' | sort -u)"
for target in $targets; do
    exe="$(find "$build" -type f -perm -u+x -name "$target" | head -n 1)"
    if [ -z "$exe" ]; then
        echo "FAIL $target: not built"; status=1; continue
    fi
    mapfile -t inputs < <(find "$root/fuzz/corpus/$target" "$root/fuzz/reproducers/$target" -type f 2>/dev/null | sort)
    log="$build/replay-$target.log"
    start=$(date +%s)
    # Every input must be refused or handled within 10 s and 1 GB. libFuzzer's own time-out is checked only every
    # few seconds, so the time it prints for each input is checked here as well.
    if (cd "$build" && "$exe" -rss_limit_mb=1024 -timeout=10 "${inputs[@]}") >"$log" 2>&1; then
        slow="$(awk '/^Executed .* in [0-9]+ ms$/ { if ($(NF-1) >= 10000) print $2 " (" $(NF-1) " ms)" }' "$log")"
        if [ -n "$slow" ]; then
            echo "FAIL $target: slower than 10 s: $slow"; status=1
        else
            echo "ok   $target: ${#inputs[@]} inputs in $(( $(date +%s) - start )) s"
        fi
    else
        echo "FAIL $target (log: $log)"; tail -n 30 "$log"; status=1
    fi
done
exit $status
