#!/usr/bin/env bash
# The robustness checks that need builds of their own (too slow for every test run).
#   scripts/robustness.sh fuzz [seconds]   build the two libFuzzer targets with clang and
#                                          AddressSanitizer (build-fuzz/), run each for
#                                          `seconds` (default 300) on a corpus in fuzz-corpus/
#   scripts/robustness.sh tsan             build the thread-safety test with ThreadSanitizer
#                                          (build-tsan/) and run it
# The ordinary checks (real-time guard, grid, automation, denormals, damaged inputs) run with
# every `scripts/veltrane.sh test`.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${VELTRANE_JOBS:-$(nproc)}"
export CC="${CC:-clang}" CXX="${CXX:-clang++}"
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}" CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"

case "${1:-}" in
    fuzz)
        seconds="${2:-300}"
        build="$root/build-fuzz"
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_FUZZERS=ON -DVELTRANE_BUILD_TESTS=OFF
        cmake --build "$build" --parallel "$jobs" --target VeltraneStateFuzzer VeltranePresetFuzzer
        for name in State Preset; do
            corpus="$root/fuzz-corpus/$name"
            mkdir -p "$corpus" "$root/fuzz-corpus/findings"
            echo "== $name fuzzer, $seconds s"
            # The seeds (valid states, factory and saved presets) are written on the first run.
            VELTRANE_FUZZ_SEEDS="$corpus" "$build/tests/fuzz/Veltrane${name}Fuzzer" "$corpus" \
                -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
                -artifact_prefix="$root/fuzz-corpus/findings/$name-"
        done ;;
    tsan)
        build="$root/build-tsan"
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_SANITIZER=thread
        cmake --build "$build" --parallel "$jobs" --target VeltraneThreadTests
        TSAN_OPTIONS="suppressions=$root/tests/robustness/threads/tsan.supp halt_on_error=0 second_deadlock_stack=1 exitcode=66" \
            HOME="$build/test-home" "$build/tests/robustness/VeltraneThreadTests" ;;
    *)
        sed -n '2,9p' "$0"
        exit 2 ;;
esac
