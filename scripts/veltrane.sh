#!/usr/bin/env bash
# Set-up, build, run and test Veltrane on Debian 12 or 13.
#   scripts/veltrane.sh run     install what is missing, build, start the app
#   scripts/veltrane.sh test    install what is missing, build, run every test, then the tests
#                               again under AddressSanitizer and UndefinedBehaviorSanitizer
#   scripts/veltrane.sh build   install what is missing and build
#   scripts/veltrane.sh deps    only install the missing packages
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${VELTRANE_BUILD_DIR:-$root/build}"
jobs="${VELTRANE_JOBS:-$(nproc)}"

packages=(
    build-essential cmake ninja-build ccache pkg-config git
    juce-modules-source libjack-jackd2-dev libasound2-dev libfreetype-dev libfontconfig1-dev
    libflac-dev libvorbis-dev libogg-dev libcurl4-openssl-dev
    libgtest-dev libbenchmark-dev clang libclang-rt-dev
    # llvm-symbolizer: the sanitizers name functions and lines, and their suppressions match them.
    llvm
    xvfb xauth x11-utils imagemagick xdotool python3 jackd2 jalv lilv-utils serdi sox time valgrind
    # A DAW for the host tests, and the LV2 specification that names plug-in classes.
    ardour lv2-dev
    # Debian 13 moved jack_lsp, jack_metro and the other JACK clients out of jackd2.
    "jack-example-tools|jackd2"
)

as_root() {
    if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi
}

is_installed() {
    dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q "install ok installed"
}

# The first of NAME|NAME... that this Debian release offers.
available_name() {
    local name candidate
    for name in ${1//|/ }; do
        candidate="$(apt-cache policy "$name" 2>/dev/null | awk '/Candidate:/ { print $2 }')"
        if [ -n "$candidate" ] && [ "$candidate" != "(none)" ]; then
            echo "$name"
            return 0
        fi
    done
    return 1
}

# An entry "a|b" names one package whose name differs between Debian releases: the first name
# the release offers is the one to have.
missing_packages() {
    local entry name
    for entry in "${packages[@]}"; do
        if [ "$entry" = "${entry%%|*}" ]; then
            name="$entry"
        elif ! name="$(available_name "$entry")"; then
            echo "$entry" # no package lists yet: decided after the update
            continue
        fi
        is_installed "$name" || echo "$name"
    done
}

install_dependencies() {
    local missing entry name names=()
    missing="$(missing_packages)"
    [ -n "$missing" ] || return 0
    as_root apt-get update -qq
    for entry in $missing; do
        if ! name="$(available_name "$entry")"; then
            echo "No package for ${entry//|/ or } in this Debian release." >&2
            exit 1
        fi
        names+=("$name")
    done
    echo "Installing: ${names[*]}"
    as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${names[@]}"
}

build() {
    export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-time_macros}" CCACHE_BASEDIR="${CCACHE_BASEDIR:-$root}"
    cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build "$build_dir" --parallel "$jobs"
}

app="$build_dir/Veltrane_artefacts/Release/Standalone/veltrane"

case "${1:-}" in
    deps) install_dependencies ;;
    build) install_dependencies; build ;;
    run)
        install_dependencies
        build
        if [ -z "${DISPLAY:-}" ]; then
            echo "No display: starting Veltrane! inside a virtual X server (xvfb-run)."
            exec xvfb-run -a "$app"
        fi
        exec "$app" ;;
    test)
        install_dependencies
        build
        (cd "$build_dir" && ctest --output-on-failure --timeout 1800)
        # The unit, renderer, editor and robustness tests once more, under AddressSanitizer and
        # UndefinedBehaviorSanitizer in a build folder of their own (build-asan/).
        "$root/scripts/robustness.sh" asan ;;
    *)
        sed -n '2,7p' "$0"
        exit 2 ;;
esac
