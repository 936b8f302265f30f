#!/usr/bin/env bash
# Harmony voices on sampled instruments (see melodies.py): each note's voice pitch against the
# scale note the interval should give, and how often the tracker's followed note is wrong.
# Needs the packages fluidsynth and fluid-soundfont-gm.
#   bench/tracking/run.sh [BUILD_DIR]
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build="$(cd "${1:-$here/../../build}" && pwd)"
command -v fluidsynth >/dev/null && [ -f /usr/share/sounds/sf2/FluidR3_GM.sf2 ] || { echo "needs: apt install fluidsynth fluid-soundfont-gm" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
python3 "$here/melodies.py" "$build" "$work"
