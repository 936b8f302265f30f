#!/usr/bin/env bash
# Instructions per stereo frame inside VeltraneProcessor::processBlock, counted by callgrind in
# the steady state (after a one-second warm-up), at 48 kHz, block 512, on a plucked line.
#   bench/callgrind_per_frame.sh [BUILD_DIR] [defaults | program N | stage NAME] [SECONDS]
# Examples: bench/callgrind_per_frame.sh build
#           bench/callgrind_per_frame.sh build program 4 2
#           bench/callgrind_per_frame.sh build stage space
# Set KEEP=1 to keep the callgrind output (for callgrind_annotate) in the build folder.
set -euo pipefail

build_dir="${1:-build}"
shift || true
setting=(defaults)
if [ $# -gt 0 ] && [ "$1" != "${1#[a-z]}" ]; then
    case "$1" in
        defaults) setting=(defaults); shift ;;
        program|stage) setting=("$1" "$2"); shift 2 ;;
    esac
fi
seconds="${1:-3}"

probe="$build_dir/bench/veltrane-chain-probe"
[ -x "$probe" ] || { echo "missing $probe: build the target veltrane-chain-probe" >&2; exit 1; }

out="$build_dir/callgrind.$(echo "${setting[*]}" | tr ' ' '-').out"
log="$(mktemp)"
trap 'rm -f "$log"; [ "${KEEP:-0}" = 1 ] || rm -f "$out"' EXIT

valgrind --tool=callgrind --toggle-collect='VeltraneProcessor::processBlock*' \
    --callgrind-out-file="$out" "$probe" "${setting[@]}" "$seconds" >"$log" 2>&1 \
    || { cat "$log" >&2; exit 1; }

frames="$(sed -n 's/^frames \([0-9]*\)$/\1/p' "$log")"
total="$(callgrind_annotate "$out" 2>/dev/null | sed -n 's/^ *\([0-9,]*\) .*PROGRAM TOTALS.*/\1/p' | tr -d ',')"
[ -n "$frames" ] && [ -n "$total" ] || { cat "$log" >&2; echo "no count found" >&2; exit 1; }

echo "${setting[*]}: $total instructions over $frames frames = $((total / frames)) per stereo frame"
