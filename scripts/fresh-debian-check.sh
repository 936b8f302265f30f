#!/usr/bin/env bash
# Runs the README's test command on a fresh, minimal Debian without a second machine:
#   scripts/fresh-debian-check.sh bookworm    Debian 12 (JUCE 7)
#   scripts/fresh-debian-check.sh trixie      Debian 13 (JUCE 8)
#
# It bootstraps a minimal root of SUITE with debootstrap (cached as a tarball, outside the
# repository), clones this repository's committed HEAD into it and runs `scripts/veltrane.sh test`
# there as root, in a chroot with /proc, /sys, /dev, /dev/pts and a private /dev/shm (JACK).
# Needs root (or sudo) and the Debian mirror this machine's apt uses.
#
# Options:  --refresh   bootstrap the base root anew instead of using the cached one
#           --keep      leave the root behind afterwards (its path is printed) to look around
# A passing run writes a stamp into the cache folder (passed-SUITE: the commit, the release, the
# JUCE version, the date and the times), so that anyone can see at which commit each release
# last passed. The compiler cache of each release is kept there too (ccache-SUITE) and shared into
# the root, so a second run builds only what changed.
# Environment:
#   VELTRANE_CHECK_CACHE  where the base roots, stamps and compiler caches are kept (default
#                         /var/cache/veltrane)
#   VELTRANE_CHECK_WORK   where the root is unpacked (default /var/tmp)
#   VELTRANE_MIRROR       Debian mirror to use instead of the one from this machine's apt sources
#   VELTRANE_BUILD_LOCK   a lock file held (flock) while the build and tests run, for machines
#                         where several builds share the cores
#   VELTRANE_JOBS         passed through to the build inside the root
set -euo pipefail

usage() {
    sed -n '2,24p' "$0"
    exit 2
}

suite=""
refresh=0
keep=0
for arg in "$@"; do
    case "$arg" in
        --refresh) refresh=1 ;;
        --keep) keep=1 ;;
        -*) usage ;;
        *) suite="$arg" ;;
    esac
done
[ -n "$suite" ] || usage

if [ "$(id -u)" -ne 0 ]; then
    exec sudo --preserve-env=VELTRANE_CHECK_CACHE,VELTRANE_CHECK_WORK,VELTRANE_MIRROR,VELTRANE_BUILD_LOCK,VELTRANE_JOBS \
        "$0" "$@"
fi

repo="$(git -C "$(dirname "${BASH_SOURCE[0]}")" rev-parse --show-toplevel)"
commit="$(git -C "$repo" rev-parse HEAD)"
arch="$(dpkg --print-architecture)"
cache_dir="${VELTRANE_CHECK_CACHE:-/var/cache/veltrane}"
base_tarball="$cache_dir/debian-$suite-$arch-minbase.tar.gz"
started=$SECONDS

log() { printf '[fresh-debian-check %s +%ss] %s\n' "$suite" "$((SECONDS - started))" "$*"; }

# --- The mirror and apt settings of this machine ------------------------------------------------

# Every "deb" URI of the enabled apt sources, one-line (*.list) and deb822 (*.sources) alike, each
# followed by its first suite.
host_sources() {
    local file
    for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [ -f "$file" ] || continue
        awk '$1 == "deb" { i = 2; if ($2 ~ /^\[/) { while ($i !~ /\]$/) i++; i++ } print $i, $(i + 1) }' "$file"
    done
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        awk 'BEGIN { RS = ""; FS = "\n" }
             {
                 types = ""; uri = ""; s = ""; enabled = "yes"
                 for (n = 1; n <= NF; n++) {
                     if ($n ~ /^#/ || $n !~ /:/) continue
                     key = tolower(substr($n, 1, index($n, ":") - 1))
                     value = substr($n, index($n, ":") + 1)
                     sub(/^[ \t]+/, "", value)
                     if (key == "types") types = value
                     else if (key == "uris") uri = value
                     else if (key == "suites") s = value
                     else if (key == "enabled") enabled = tolower(value)
                 }
                 split(uri, uris, /[ \t]+/); split(s, suites, /[ \t]+/)
                 if (types ~ /(^|[ \t])deb([ \t]|$)/ && enabled != "no" && uris[1] != "") print uris[1], suites[1]
             }' "$file"
    done
}

# The archive: the first Debian source whose suite is a release, not one of its pockets.
mirror="${VELTRANE_MIRROR:-$(host_sources | awk '$2 !~ /-(security|updates|backports)$/ && $1 ~ /debian\/?$/ { print $1; exit }')}"
security="$(host_sources | awk '$2 ~ /-security$/ { print $1; exit }')"
if [ -z "$mirror" ]; then
    echo "No Debian mirror found in this machine's apt sources; set VELTRANE_MIRROR." >&2
    exit 1
fi
mirror="${mirror%/}"

# The proxy apt uses here (if any) also serves debootstrap (wget) and apt inside the root.
proxy_http=""
proxy_https=""
eval "$(apt-config shell proxy_http Acquire::http::Proxy proxy_https Acquire::https::Proxy)"
[ "$proxy_http" = "DIRECT" ] && proxy_http=""
[ "$proxy_https" = "DIRECT" ] && proxy_https=""
if [ -n "$proxy_http" ]; then export http_proxy="$proxy_http"; fi
if [ -n "$proxy_https" ]; then export https_proxy="$proxy_https"; fi

# --- The base root -------------------------------------------------------------------------------

if ! command -v debootstrap >/dev/null; then
    log "installing debootstrap"
    nice -n 19 apt-get update -qq
    DEBIAN_FRONTEND=noninteractive nice -n 19 apt-get install -y --no-install-recommends debootstrap
fi

mkdir -p "$cache_dir" "${VELTRANE_CHECK_WORK:-/var/tmp}"
work="$(mktemp -d "${VELTRANE_CHECK_WORK:-/var/tmp}/veltrane-$suite.XXXXXX")"
rootfs="$work/root"
mounts=()

# Unmounts everything under the root, newest first, and removes the root only once nothing is
# mounted under it any more (removing it with /dev still bound in would empty the real /dev).
cleanup() {
    local status=$?
    set +e
    local index signal process
    # Anything a test left running inside the root (a JACK server, a virtual X server) goes first.
    for signal in TERM KILL; do
        for process in /proc/[0-9]*; do
            [ "$(readlink "$process/root" 2>/dev/null)" = "$rootfs" ] && kill "-$signal" "${process#/proc/}" 2>/dev/null
        done
        [ "$signal" = TERM ] && sleep 1
    done
    for ((index = ${#mounts[@]} - 1; index >= 0; index--)); do
        umount "${mounts[index]}" 2>/dev/null || umount -l "${mounts[index]}"
    done
    if awk -v root="$rootfs/" 'index($2 "/", root) == 1 { found = 1 } END { exit !found }' /proc/self/mounts; then
        echo "Something is still mounted under $rootfs; leaving it in place." >&2
    elif [ "$keep" -eq 1 ]; then
        echo "The root stays at $rootfs (chroot into it; remove $work when done)."
    else
        rm -rf --one-file-system "$work"
    fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

mkdir -p "$rootfs"
if [ "$refresh" -eq 1 ] || [ ! -s "$base_tarball" ]; then
    log "bootstrapping a minimal $suite from $mirror"
    nice -n 19 debootstrap --variant=minbase --arch="$arch" "$suite" "$rootfs" "$mirror"
    log "caching the base root in $base_tarball"
    tar -C "$rootfs" --numeric-owner -czf "$base_tarball.partial" .
    mv "$base_tarball.partial" "$base_tarball"
else
    log "unpacking the cached base root $base_tarball"
    tar -C "$rootfs" --numeric-owner -xzf "$base_tarball"
fi

# Apt inside the root reaches the mirror the way this machine does: the same mirror for SUITE and
# the machine's own Acquire settings (proxy, mirror checks), copied in for this run only.
{
    echo "deb $mirror $suite main"
    echo "deb $mirror $suite-updates main"
    if [ -n "$security" ]; then echo "deb ${security%/} $suite-security main"; fi
} >"$rootfs/etc/apt/sources.list"
rm -f "$rootfs/etc/apt/sources.list.d/"*
for file in /etc/apt/apt.conf /etc/apt/apt.conf.d/*; do
    if [ -f "$file" ] && grep -q 'Acquire::' "$file"; then
        cp "$file" "$rootfs/etc/apt/apt.conf.d/"
    fi
done
cp -L /etc/resolv.conf "$rootfs/etc/resolv.conf" 2>/dev/null || true

# --- The repository -------------------------------------------------------------------------------

log "cloning $repo at ${commit:0:12}"
git clone -q --no-hardlinks "$repo" "$rootfs/root/veltrane"
git -C "$rootfs/root/veltrane" -c advice.detachedHead=false checkout -q "$commit"

# --- The chroot -----------------------------------------------------------------------------------

mount_in_root() { # TYPE|bind SOURCE TARGET
    local target="$rootfs$3"
    mkdir -p "$target"
    if [ "$1" = bind ]; then mount --bind "$2" "$target"; else mount -t "$1" "$2" "$target"; fi
    mounts+=("$target")
}
mount_in_root proc proc /proc
mount_in_root sysfs sysfs /sys
mount_in_root bind /dev /dev
mount_in_root devpts devpts /dev/pts
mount_in_root tmpfs shm /dev/shm
chmod 1777 "$rootfs/dev/shm"
mkdir -p "$cache_dir/ccache-$suite"
mount_in_root bind "$cache_dir/ccache-$suite" /root/.cache/ccache

in_root() {
    chroot "$rootfs" /usr/bin/env -i HOME=/root TERM="${TERM:-dumb}" LANG=C.UTF-8 \
        PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        ${http_proxy:+http_proxy="$http_proxy"} ${https_proxy:+https_proxy="$https_proxy"} \
        ${VELTRANE_JOBS:+VELTRANE_JOBS="$VELTRANE_JOBS"} \
        "$@"
}

# The packages first, at low priority and outside the build lock; the test command then finds
# them all and goes straight on to the build.
log "installing the packages (scripts/veltrane.sh deps)"
in_root nice -n 19 bash -c 'cd /root/veltrane && scripts/veltrane.sh deps'

if [ -n "${VELTRANE_BUILD_LOCK:-}" ]; then
    exec 9>>"$VELTRANE_BUILD_LOCK"
    log "waiting for the build lock $VELTRANE_BUILD_LOCK"
    flock 9
fi
log "running the README test command (scripts/veltrane.sh test)"
test_started=$SECONDS
set +e
in_root bash -c 'cd /root/veltrane && scripts/veltrane.sh test' 9>&-
status=$?
set -e
if [ -n "${VELTRANE_BUILD_LOCK:-}" ]; then exec 9>&-; fi

juce="$(in_root dpkg-query -W -f='${Version}' juce-modules-source 2>/dev/null || echo none)"
result="$([ "$status" -eq 0 ] && echo PASSED || echo "FAILED (exit $status)")"
release="$(cat "$rootfs/etc/debian_version")"
log "test command: $((SECONDS - test_started)) s"
log "Debian $suite $release, JUCE $juce: $result in $((SECONDS - started)) s"
if [ "$status" -eq 0 ]; then
    {
        echo "commit $commit"
        echo "release Debian $suite $release"
        echo "juce $juce"
        echo "date $(date -u +%Y-%m-%dT%H:%M:%SZ)"
        echo "test_command_seconds $((SECONDS - test_started))"
        echo "total_seconds $((SECONDS - started))"
    } >"$cache_dir/passed-$suite"
    log "stamp: $cache_dir/passed-$suite"
fi
exit "$status"
