#!/usr/bin/env bash
# A DAW in the tests: Ardour (7 on Debian 12, 8 on Debian 13), headless (ardour7-lua or ardour8-lua) on its dummy audio
# backend, records a four-second take of the backend's sine sweep, puts the LV2 (then the VST3)
# plug-in on the track, selects the factory preset "009 Lunar Blues", sets Cutoff to 1500 Hz and
# Wet to 0, saves, reopens, saves again and exports. Checked: what Ardour shows of the plug-in
# (category, one bypass, switches, the VST3's values), the values the reopened plug-in holds, and
# the export against veltrane-render with the same preset and settings on the same take. Wet 0
# leaves out the voices, doubler and reverb, whose modulation runs free from the moment the
# plug-in starts; what remains (dynamics, filter, mix, master, output) must match to the last bits.
# Usage: ardour_session_test.sh LV2_DIR VST3_BUNDLE VELTRANE_RENDER
set -euo pipefail
lv2_dir="$1"
vst3_bundle="$2"
render="$3"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Ardour's headless tools carry its major version in their names (ardour7-lua on Debian 12).
lua_session="$(ls /usr/bin/ardour[0-9]*-lua 2>/dev/null | sort -V | tail -n 1)"
[ -n "$lua_session" ] || { echo "ardour*-lua is missing (Debian package ardour)"; exit 1; }
series="$(basename "$lua_session" -lua)" # ardour7
version="$(dpkg-query -W -f='${Version}' ardour 2>/dev/null || echo unknown)"
echo "Ardour: $series ($lua_session), package version $version"

# A home of its own: Ardour's configuration (the dummy backend is hidden unless this says
# otherwise), an export preset (32-bit float WAV), the VST3 where Ardour looks for it.
export HOME="$work/home"
mkdir -p "$HOME/.config/$series/export" "$HOME/.vst3" "$work/lv2-core" "$work/exports"
cat >"$HOME/.config/$series/config" <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
  </Config>
</Ardour>
XML
export_preset="6f1d7a52-3c1e-4b59-9a8e-2d0c5e7b8a11"
cat >"$HOME/.config/$series/export/veltrane-test.preset" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="$export_preset" name="Veltrane test: WAV 32-bit float">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
  <ExportFilename>
    <Folder relative="0" path="$work/exports"/>
    <Field name="label" enabled="1"/>
    <Field name="session" enabled="0"/>
    <Field name="snapshot" enabled="0"/>
    <Field name="timespan" enabled="0"/>
    <Field name="revision" enabled="0"/>
    <Field name="time" enabled="0" value="T_None"/>
    <Field name="date" enabled="0" value="D_None"/>
  </ExportFilename>
</ExportPreset>
XML
ln -s "$vst3_bundle" "$HOME/.vst3/Veltrane.vst3"
LD_LIBRARY_PATH="/usr/lib/$series" "/usr/lib/$series/ardour-vst3-scanner" -q "$HOME/.vst3/Veltrane.vst3"
# lilv names plug-in classes from the LV2 core specification (Debian's lv2-dev).
ln -s /usr/lib/lv2/core.lv2 "$work/lv2-core/core.lv2"
export LV2_PATH="$lv2_dir:$work/lv2-core"

# Each failure names what failed: Ardour itself, the values a reopened session restores, or the
# export, and the Ardour it happened in.
fail() { echo "FAIL ($series $version): $*"; exit 1; }
fail_restore() { fail "state restore: $*"; }
fail_export() { fail "export: $*"; }
ardour_phase() { # phase, format, session folder, log
    VELTRANE_PHASE="$1" VELTRANE_FORMAT="$2" VELTRANE_SESSION_DIR="$3" VELTRANE_EXPORT_DIR="$work/exports/$2" \
        VELTRANE_EXPORT_PRESET="$export_preset" timeout 120 "$lua_session" "$here/ardour/session.lua" >>"$4" 2>&1 &&
        ! grep -q '^FAIL' "$4"
}
expect_line() { # log, pattern
    grep -qE "$2" "$1" || { grep '^ardour' "$1"; fail_restore "Ardour did not show: $2"; }
}

for format in LV2 VST3; do
    session="$work/$format"
    log="$work/$format.log"
    mkdir -p "$work/exports/$format"
    for phase in make reopen; do
        if ! ardour_phase "$phase" "$format" "$session" "$log"; then
            tail -n 30 "$log"
            if [ "$phase" = reopen ]; then fail_restore "$format: $series-lua could not reopen the session"; fi
            fail "$format: $series-lua could not make the session"
        fi
    done
    grep '^ardour' "$log"

    # What Ardour shows.
    if [ "$format" = LV2 ]; then
        expect_line "$log" "LV2 plug-in: Veltrane! by Veltrane, category Delay Plugin"
        expect_line "$log" "LV2 reopened: Delay Sync .* toggled true"
        expect_line "$log" "LV2 reopened: Key .* range 0\.\.11 toggled false integer true"
    else
        expect_line "$log" "VST3 plug-in: Veltrane! by Veltrane, category Fx\|Delay\|Reverb\|Pitch Shift\|Modulation"
        expect_line "$log" "VST3 reopened: Key +value 0\.8182" # item 9 of 0..11: A
        expect_line "$log" "VST3 reopened: Wet +value 0\.0000"
        expect_line "$log" "VST3 reopened: Cutoff +value 0\.3531" # 1500 Hz
        expect_line "$log" "VST3 reopened: Delay Sync .* toggled true"
    fi
    expect_line "$log" "$format reopened: bypass controls 1$"

    # The values the reopened plug-in holds (its state as Ardour saved it again).
    python3 "$here/ardour/ardour_check.py" values "$session" "$format" >"$work/$format.values"
    for expected in harmony.key=9 harmony.scale=8 delay.sync=1 delay.division=2 mix.killDry=0 mix.dry=0.7 filter.cutoff=1500 mix.wet=0; do
        grep -qx "$expected" "$work/$format.values" || fail_restore "$format: the plug-in holds $(grep "^${expected%%=*}=" "$work/$format.values"), expected $expected"
    done
    echo "$format: the reopened plug-in holds key A, Blues, synced 1/8 delay, dry 0.7, cutoff 1500 Hz, wet 0"

    # The export against the renderer on the same take.
    sox -M "$(find "$session/interchange" -name '*%L.wav')" "$(find "$session/interchange" -name '*%R.wav')" \
        -e floating-point -b 32 "$work/$format-take.wav"
    "$render" -q --preset "009 Lunar Blues" --set filter.cutoff=1500 --set mix.wet=0 --bpm 120 --block 1024 --tail 0 \
        "$work/$format-take.wav" "$work/$format-render.wav"
    # Ardour 7.3's headless export now and then corrupts its heap and aborts (it does so on a
    # session without any plug-in as well): an export that ends that way is run again.
    # Ardour 7 exports the session range with its last sample; Ardour 8 ends it a few samples
    # sooner (2 or 3 seen, depending on where the capture stopped). The two are compared over the
    # shorter.
    length="$(soxi -s "$work/$format-take.wav")"
    shortestExport=$((length - 16))
    complete() { [ -n "$exported" ] && [ "$(soxi -s "$exported")" -ge "$shortestExport" ] && [ "$(soxi -s "$exported")" -le "$length" ]; }
    for attempt in 1 2 3 4 5; do
        rm -f "$work/exports/$format"/*.wav
        ardour_phase export "$format" "$session" "$log.export" || echo "$format: the export ended abnormally (attempt $attempt)"
        exported="$(find "$work/exports/$format" -name '*.wav')"
        complete && break
        echo "$format: export attempt $attempt gave $([ -n "$exported" ] && soxi -s "$exported" 2>/dev/null || echo no file) of the take's $length samples"
    done
    complete || { tail -n 20 "$log.export"; fail_export "$format: no complete export"; }
    # The take starts at full level at once. In Ardour the plug-in has run over silence before it,
    # so its gate opens with its 2 ms attack; the renderer starts right after a reset, where the
    # gate follows its detector at once. From 10 ms on the two are the same.
    comparison="$(python3 "$here/ardour/ardour_check.py" compare "$exported" "$work/$format-render.wav" 0.01)"
    echo "$format export vs veltrane-render: $comparison"
    awk -v line="$comparison" 'BEGIN {
        split (line, word, " "); peak = word[2]; difference = word[6]
        exit !(peak > -30 && difference < -90) }' || fail_export "$format: the export differs from the renderer"
done
