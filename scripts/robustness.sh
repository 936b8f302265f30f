#!/usr/bin/env bash
# The robustness checks that need builds of their own.
#   scripts/robustness.sh fuzz [seconds]   build the two libFuzzer targets with clang and
#                                          AddressSanitizer (build-fuzz/), run each for
#                                          `seconds` (default 300) on a corpus in fuzz-corpus/
#   scripts/robustness.sh tsan             build the thread-safety test with ThreadSanitizer
#                                          (build-tsan/) and run it
#   scripts/robustness.sh asan             build the test binaries with AddressSanitizer and
#                                          UndefinedBehaviorSanitizer (build-asan/) and run the
#                                          unit, renderer, editor, rt and robustness tests
# `scripts/veltrane.sh test` runs asan after the ordinary tests (real-time guard, grid,
# automation, denormals, damaged inputs among them); fuzz and tsan are too slow for every run.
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
    asan)
        build="$root/build-asan"
        # Warnings are the normal build's job (and clang warns of more than g++): here they are
        # shown, not fatal.
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELTRANE_SANITIZER=address,undefined \
            -DVELTRANE_WERROR=OFF -DVELTRANE_BUILD_BENCHMARKS=OFF
        cmake --build "$build" --parallel "$jobs" --target VeltraneTests VeltraneRendererTests VeltraneEditorTests \
            VeltraneRealtimeTests VeltraneThreadTests
        # The options and suppression files are built into the binaries (tests/sanitizers/).
        # renderer.cli is left out: it measures the tool's resident memory, which the sanitizer's
        # shadow memory and quarantine swell; its code runs in the renderer tests here.
        cd "$build"
        ctest --output-on-failure --timeout 1800 --parallel "$jobs" -L '^(unit|renderer|editor|rt|robustness)$' -E '^renderer\.cli$' ;;
    *)
        sed -n '2,12p' "$0"
        exit 2 ;;
esac
