/*
 * Checks the seventeen factory programs against factoryTable, each preset's file values, which
 * plainValueOf turns into plain values. Expected states start from a fresh processor's defaults,
 * then any delay or motion macro a listed choice runs, then the table rows, and are compared with
 * a snapshot after setCurrentProgram. Further tests check that a load prints one stderr line, sets
 * the chain's resetRequested flag, clamps the index, forgets earlier loads, and that failed
 * documents change nothing. The audio tests rely on the block after a load fading out and
 * resetting the engines, so each program renders finite output and plays as it does alone.
 */
#include "MacroTables.h"
#include "ParameterTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using veltrane::Param;
using namespace testhelpers;

namespace
{
// Program names in program order: index 0 is "001 ...", so program n prints and reports
// listNames[n], and the tests use the entries both as expected text and as trace labels.
const char* const listNames[] {
    "001 Moonlit Fifths",
    "002 Dual Orbit Lead",
    "003 Angelic Thirds",
    "004 Reverse Ruze Delay",
    "005 Infinite Freeze",
    "006 Desert Night Solo",
    "007 Dark Matter Rhythm",
    "008 Shimmer Cathedral",
    "009 Lunar Blues",
    "010 Cosmic Slide",
    "011 Velvet Doubler",
    "012 Neon Phrygian",
    "013 Aurora Lead",
    "014 Sunrise Lead",
    "015 Twilight Solo",
    "016 Eclipse Rhythm",
    "017 Stardust Shimmer"
};

// How a file value of the factory table becomes a plain value.
enum class T
{
    frac, // the value itself
    lin, // lo + (hi - lo) x v
    cut, // v x 17920 + 80
    sw, // 1 above one half, else 0
    idx // the choice index itself
};

// One field of the preset files: the parameter it sets, how its file value becomes a plain value,
// the range a lin field spans, and its file value in each of the 17 presets, indexed from 0 like
// the program numbers.
struct FieldRow
{
    const char* key;
    Param target;
    T transform;
    // Only read for T::lin; the other transforms ignore them, so rows of those kinds carry 0 and
    // 1.
    float lo, hi;
    const char* values[17]; // file values of presets 1 to 17; "" where the file does not list it
};

using P = Param;

// The factory presets' file values, field by field.
const FieldRow factoryTable[] {
    { "harmony.enabled", P::harmonyEnabled, T::sw, 0.0f, 1.0f, { "1", "0", "1", "0", "1", "0", "0", "1", "1", "1", "0", "1", "0", "0", "0", "0", "1" } },
    { "dual.enabled", P::dualEnabled, T::sw, 0.0f, 1.0f, { "1", "1", "1", "0", "0", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1" } },
    { "delay.enabled", P::delayEnabled, T::sw, 0.0f, 1.0f, { "1", "1", "1", "1", "1", "0", "1", "1", "1", "1", "0", "1", "1", "1", "1", "1", "1" } },
    { "space.enabled", P::spaceEnabled, T::sw, 0.0f, 1.0f, { "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1" } },
    { "motion.enabled", P::motionEnabled, T::sw, 0.0f, 1.0f, { "0", "0", "0", "0", "0", "0", "0", "0", "0", "1", "0", "0", "0", "0", "0", "0", "0" } },
    { "dynamics.enabled", P::dynamicsEnabled, T::sw, 0.0f, 1.0f, { "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1" } },
    { "eq.enabled", P::eqEnabled, T::sw, 0.0f, 1.0f, { "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1" } },
    { "master.enabled", P::masterEnabled, T::sw, 0.0f, 1.0f, { "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1", "1" } },
    { "mix.wet", P::mixWet, T::frac, 0.0f, 1.0f, { "0.65", "0.65", "0.7", "0.7", "0.75", "0.45", "0.45", "0.78", "0.65", "0.7", "0.6", "0.72", "0.72", "0.6", "0.7", "0.5", "0.8" } },
    { "mix.dry", P::mixDry, T::frac, 0.0f, 1.0f, { "0.75", "0.7", "0.65", "0.65", "0.55", "0.8", "0.85", "0.55", "0.7", "0.6", "0.8", "0.6", "0.65", "0.75", "0.65", "0.85", "0.55" } },
    { "output.gain", P::outputGain, T::lin, -24.0f, 24.0f, { "0.585", "0.5", "0.602", "0.523", "0.642", "0.702", "0.75", "0.615", "0.598", "0.598", "0.571", "0.579", "0.502", "0.504", "0.515", "0.75", "0.613" } },
    { "mix.kill_dry", P::mixKillDry, T::sw, 0.0f, 1.0f, { "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0", "0" } },
    { "mix.harmony", P::mixHarmony, T::frac, 0.0f, 1.0f, { "0.45", "0", "0.55", "0", "0.45", "0", "0", "0.42", "0.4", "0.4", "0", "0.48", "0", "0", "0", "0", "0.45" } },
    { "mix.space", P::mixSpace, T::frac, 0.0f, 1.0f, { "0.22", "0.2", "0.3", "0.25", "0.42", "0.18", "0.1", "0.42", "0.22", "0.28", "0.15", "0.25", "0.28", "0.18", "0.28", "0.08", "0.45" } },
    { "harmony.key", P::harmonyKey, T::idx, 0.0f, 1.0f, { "0", "", "", "", "", "", "", "", "9", "", "", "4", "", "", "", "", "" } },
    { "harmony.scale", P::harmonyScale, T::idx, 0.0f, 1.0f, { "0", "", "", "", "", "", "", "", "8", "", "", "5", "", "", "", "", "" } },
    { "harmony.voiceA.interval", P::harmonyVoiceAInterval, T::idx, 0.0f, 1.0f, { "7", "", "5", "", "7", "", "", "9", "7", "7", "", "6", "", "", "", "", "9" } },
    { "harmony.voiceA.level", P::harmonyVoiceALevel, T::frac, 0.0f, 1.0f, { "0.55", "", "0.55", "", "0.42", "", "", "0.45", "0.5", "0.45", "", "0.55", "", "", "", "", "0.42" } },
    { "harmony.voiceB.interval", P::harmonyVoiceBInterval, T::idx, 0.0f, 1.0f, { "9", "", "9", "", "9", "", "", "7", "5", "5", "", "2", "", "", "", "", "7" } },
    { "harmony.voiceB.level", P::harmonyVoiceBLevel, T::frac, 0.0f, 1.0f, { "0.35", "", "0.35", "", "0.3", "", "", "0.32", "0.3", "0.3", "", "0.4", "", "", "", "", "0.3" } },
    { "harmony.spread", P::harmonySpread, T::frac, 0.0f, 1.0f, { "0.45", "", "0.55", "", "0.65", "", "", "0.75", "0.45", "0.5", "", "0.5", "", "", "", "", "0.7" } },
    { "harmony.humanize", P::harmonyHumanize, T::frac, 0.0f, 1.0f, { "0.18", "", "0.25", "", "0.22", "", "", "0.22", "0.28", "0.22", "", "0.35", "", "", "", "", "0.22" } },
    { "harmony.formant", P::harmonyFormant, T::frac, 0.0f, 1.0f, { "0.55", "", "0.55", "", "0.6", "", "", "", "", "", "", "0.42", "", "", "", "", "" } },
    { "dual.detune", P::dualDetune, T::lin, 0.0f, 50.0f, { "0.06", "0.16", "0.07", "", "", "0.04", "0.06", "0.06", "0.07", "0.06", "0.07", "0.08", "0.06", "0.04", "0.07", "0.07", "0.06" } },
    { "dual.width", P::dualWidth, T::frac, 0.0f, 1.0f, { "0.35", "0.88", "0.4", "", "", "0.25", "0.4", "0.65", "0.4", "0.5", "0.65", "0.45", "0.5", "0.35", "0.5", "0.45", "0.65" } },
    { "dual.delay", P::dualDelayMs, T::lin, 0.0f, 30.0f, { "0.18", "0.42", "0.2", "", "", "0.12", "0.15", "0.25", "0.22", "0.22", "0.32", "0.2", "0.22", "0.16", "0.25", "0.14", "0.25" } },
    { "delay.mode", P::delayMode, T::idx, 0.0f, 1.0f, { "0", "0", "0", "3", "0", "", "0", "0", "0", "0", "", "1", "0", "0", "0", "0", "0" } },
    { "delay.time", P::delayTime, T::lin, 20.0f, 2000.0f, { "0.14", "0.05", "0.14", "0.26", "0.28", "", "0.04", "0.22", "0.13", "0.15", "", "0.08", "0.21", "0.14", "0.16", "0.05", "0.22" } },
    { "delay.feedback", P::delayFeedback, T::lin, 0.0f, 0.95f, { "0.25", "0.18", "0.25", "0.35", "0.15", "", "0.08", "0.22", "0.28", "0.28", "", "0.3", "0.36", "0.38", "0.3", "0.05", "0.22" } },
    { "delay.tone", P::delayTone, T::frac, 0.0f, 1.0f, { "0.6", "0.65", "0.6", "0.55", "0.5", "", "0.5", "0.6", "0.55", "0.6", "", "0.35", "0.65", "0.75", "0.45", "0.55", "0.6" } },
    { "delay.width", P::delayWidth, T::frac, 0.0f, 1.0f, { "0.45", "0.6", "0.5", "0.7", "0.6", "", "0.35", "0.75", "0.5", "0.65", "", "0.6", "0.72", "0.5", "0.6", "0.3", "0.75" } },
    { "space.decay_time", P::spaceDecay, T::lin, 0.5f, 12.0f, { "0.085", "0.05", "0.105", "0.06", "1", "0.03", "0.01", "0.2", "0.06", "0.1", "0.02", "0.075", "0.17", "0.04", "0.1", "0.01", "0.235" } },
    { "space.size", P::spaceSize, T::frac, 0.0f, 1.0f, { "0.45", "0.4", "0.55", "0.5", "0.75", "0.3", "0.28", "0.75", "0.5", "0.55", "0.3", "0.55", "0.65", "0.4", "0.55", "0.25", "0.78" } },
    { "space.diffusion", P::spaceDiffusion, T::frac, 0.0f, 1.0f, { "0.55", "", "0.65", "0.6", "0.72", "", "0.45", "0.72", "", "", "", "", "0.65", "", "", "", "0.75" } },
    { "space.shimmer_height", P::spaceShimmer, T::frac, 0.0f, 1.0f, { "0.1", "0.05", "0.12", "0.08", "0.1", "0", "0", "0.22", "0.08", "0.12", "0", "0.1", "0.18", "0.05", "0.12", "0", "0.3" } },
    { "space.modDepth", P::spaceModDepth, T::frac, 0.0f, 1.0f, { "0.15", "0.12", "0.2", "0.18", "0.12", "0.08", "0.05", "0.15", "0.15", "0.2", "0.05", "0.2", "0.18", "0.1", "0.18", "0.04", "0.15" } },
    { "eq.low", P::eqLowGain, T::lin, -12.0f, 12.0f, { "0.5", "0.5", "0.55", "0.5", "0.5", "0.55", "0.55", "0.45", "0.5", "0.5", "0.55", "0.55", "0.45", "0.45", "0.55", "0.55", "0.45" } },
    { "eq.mid", P::eqMidGain, T::lin, -12.0f, 12.0f, { "0.5", "0.5", "0.55", "0.5", "0.5", "0.55", "0.6", "0.5", "0.62", "0.55", "0.55", "0.55", "0.55", "0.5", "0.55", "0.55", "0.5" } },
    { "eq.high", P::eqHighGain, T::lin, -12.0f, 12.0f, { "0.55", "0.55", "0.55", "0.5", "0.5", "0.5", "0.45", "0.55", "0.5", "0.55", "0.5", "0.4", "0.6", "0.65", "0.5", "0.5", "0.6" } },
    { "eq.presence", P::eqPresenceGain, T::lin, -12.0f, 12.0f, { "0.55", "0.55", "0.55", "0.55", "0.5", "0.55", "0.55", "0.55", "0.6", "0.55", "0.55", "0.55", "0.65", "0.65", "0.55", "0.55", "0.55" } },
    { "master.saturate", P::masterSaturate, T::frac, 0.0f, 1.0f, { "0.18", "0.22", "0.25", "0.28", "0.18", "0.15", "0.4", "0.22", "0.35", "0.22", "0.12", "0.52", "0.28", "0.12", "0.35", "0.3", "0.22" } },
    { "master.width", P::masterWidth, T::frac, 0.0f, 1.0f, { "0.55", "0.72", "0.65", "0.65", "0.7", "0.5", "0.5", "0.78", "0.55", "0.65", "0.65", "0.65", "0.7", "0.55", "0.6", "0.5", "0.78" } },
    { "zurovorez.dry.x", P::dryX, T::frac, 0.0f, 1.0f, { "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5" } },
    { "zurovorez.dry.y", P::dryY, T::frac, 0.0f, 1.0f, { "0.15", "0.5", "0.15", "0.5", "0.15", "0.15", "0.15", "0.15", "0.15", "0.15", "0.15", "0.15", "0.5", "0.5", "0.5", "0.15", "0.15" } },
    { "zurovorez.dry.z", P::dryZ, T::frac, 0.0f, 1.0f, { "0.5", "0", "0.5", "0", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0", "0", "0", "0.5", "0.5" } },
    { "zurovorez.voiceA.x", P::voiceAX, T::frac, 0.0f, 1.0f, { "0.22", "0.22", "0.22", "0.22", "0.22", "0.22", "0.22", "0.22", "0.22", "0.22", "0.22", "0.22", "0.22", "0.22", "0.22", "0.22", "0.22" } },
    { "zurovorez.voiceA.y", P::voiceAY, T::frac, 0.0f, 1.0f, { "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55" } },
    { "zurovorez.voiceA.z", P::voiceAZ, T::frac, 0.0f, 1.0f, { "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5" } },
    { "zurovorez.voiceB.x", P::voiceBX, T::frac, 0.0f, 1.0f, { "0.78", "0.78", "0.78", "0.78", "0.78", "0.78", "0.78", "0.78", "0.78", "0.78", "0.78", "0.78", "0.78", "0.78", "0.78", "0.78", "0.78" } },
    { "zurovorez.voiceB.y", P::voiceBY, T::frac, 0.0f, 1.0f, { "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55", "0.55" } },
    { "zurovorez.voiceB.z", P::voiceBZ, T::frac, 0.0f, 1.0f, { "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5" } },
    { "zurovorez.dual.x", P::dualX, T::frac, 0.0f, 1.0f, { "0.5", "0.8", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.75", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5" } },
    { "zurovorez.dual.y", P::dualY, T::frac, 0.0f, 1.0f, { "0.35", "0.55", "0.35", "0.35", "0.35", "0.35", "0.35", "0.35", "0.35", "0.35", "0.55", "0.35", "0.35", "0.35", "0.35", "0.35", "0.35" } },
    { "zurovorez.dual.z", P::dualZ, T::frac, 0.0f, 1.0f, { "0.5", "0.55", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.55", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5" } },
    { "zurovorez.delay.x", P::delayX, T::frac, 0.0f, 1.0f, { "0.68", "0.68", "0.68", "0.68", "0.68", "0.68", "0.68", "0.68", "0.68", "0.68", "0.68", "0.68", "0.55", "0.68", "0.68", "0.68", "0.68" } },
    { "zurovorez.delay.y", P::delayY, T::frac, 0.0f, 1.0f, { "0.72", "0.72", "0.72", "0.72", "0.72", "0.72", "0.72", "0.72", "0.72", "0.72", "0.72", "0.72", "0.55", "0.72", "0.72", "0.72", "0.72" } },
    { "zurovorez.delay.z", P::delayZ, T::frac, 0.0f, 1.0f, { "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.55", "0.5", "0.5", "0.5", "0.5" } },
    { "zurovorez.shimmer.x", P::shimmerX, T::frac, 0.0f, 1.0f, { "0.32", "0.32", "0.32", "0.32", "0.32", "0.32", "0.32", "0.32", "0.32", "0.32", "0.32", "0.32", "0.32", "0.32", "0.32", "0.32", "0.55" } },
    { "zurovorez.shimmer.y", P::shimmerY, T::frac, 0.0f, 1.0f, { "0.82", "0.82", "0.82", "0.82", "0.82", "0.82", "0.82", "0.82", "0.82", "0.82", "0.82", "0.82", "0.82", "0.82", "0.82", "0.82", "0.55" } },
    { "zurovorez.shimmer.z", P::shimmerZ, T::frac, 0.0f, 1.0f, { "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.55" } },
    { "zurovorez.core.x", P::coreX, T::frac, 0.0f, 1.0f, { "0.5", "0.5", "0.5", "0.5", "0.55", "0.5", "0.5", "0.55", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.55" } },
    { "zurovorez.core.y", P::coreY, T::frac, 0.0f, 1.0f, { "0.5", "0.5", "0.5", "0.5", "0.6", "0.5", "0.5", "0.6", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.6" } },
    { "zurovorez.core.z", P::coreZ, T::frac, 0.0f, 1.0f, { "0.5", "0.5", "0.5", "0.5", "0.55", "0.5", "0.5", "0.55", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.5", "0.55" } },
    { "dual.drift", P::dualDrift, T::frac, 0.0f, 1.0f, { "", "0.2", "", "", "", "", "0.1", "0.1", "", "0.1", "0.1", "", "0.08", "0.08", "0.12", "0.1", "0.1" } },
    { "dual.humanize", P::dualHumanize, T::frac, 0.0f, 1.0f, { "", "0.18", "", "", "", "", "", "", "", "", "0.15", "", "", "", "", "", "" } },
    { "delay.reverse", P::delayReverse, T::sw, 0.0f, 1.0f, { "", "", "", "1", "", "", "", "", "", "", "", "", "", "", "", "", "" } },
    { "delay.duck", P::delayDucking, T::frac, 0.0f, 1.0f, { "", "", "", "0.3", "0.4", "", "0.55", "0.32", "", "", "", "", "0.25", "", "", "0.55", "0.3" } },
    { "space.freeze", P::spaceFreeze, T::sw, 0.0f, 1.0f, { "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "" } },
    { "dynamics.threshold", P::compThreshold, T::lin, -60.0f, 0.0f, { "", "", "", "", "", "0.4", "0.3", "", "", "", "", "", "", "", "", "0.35", "" } },
    { "dynamics.ratio", P::compRatio, T::lin, 1.0f, 20.0f, { "", "", "", "", "", "0.15", "0.3", "", "", "", "", "", "", "", "", "0.25", "" } },
    { "dynamics.attack", P::compAttack, T::lin, 0.1f, 200.0f, { "", "", "", "", "", "0.2", "0.1", "", "", "", "", "", "", "", "", "0.1", "" } },
    { "dynamics.release", P::compRelease, T::lin, 10.0f, 1000.0f, { "", "", "", "", "", "0.45", "0.35", "", "", "", "", "", "", "", "", "0.4", "" } },
    { "dynamics.makeup", P::compMakeup, T::lin, 0.0f, 24.0f, { "", "", "", "", "", "0.18", "0.346", "", "", "", "", "", "", "", "", "0.225", "" } },
    { "delay.sync", P::delaySync, T::sw, 0.0f, 1.0f, { "", "", "", "", "", "", "", "", "1", "", "", "", "1", "1", "", "", "" } },
    { "delay.division", P::delayDivision, T::idx, 0.0f, 1.0f, { "", "", "", "", "", "", "", "", "2", "", "", "", "4", "2", "", "", "" } },
    { "filter.type", P::filterType, T::idx, 0.0f, 1.0f, { "", "", "", "", "", "", "", "", "", "2", "", "0", "", "", "", "", "" } },
    { "filter.cutoff", P::filterCutoff, T::cut, 0.0f, 1.0f, { "", "", "", "", "", "", "", "", "", "0.004", "", "0.45", "", "", "", "", "" } },
    { "filter.resonance", P::filterResonance, T::lin, 0.1f, 18.0f, { "", "", "", "", "", "", "", "", "", "0.2", "", "0.4", "", "", "", "", "" } },
    { "filter.drive", P::filterDrive, T::frac, 0.0f, 1.0f, { "", "", "", "", "", "", "", "", "", "0", "", "0.32", "", "", "", "", "" } },
    { "filter.env", P::filterEnvAmount, T::lin, -1.0f, 1.0f, { "", "", "", "", "", "", "", "", "", "0.15", "", "", "", "", "", "", "" } },
    { "motion.type", P::motionType, T::idx, 0.0f, 1.0f, { "", "", "", "", "", "", "", "", "", "0", "", "", "", "", "", "", "" } },
    { "motion.rate", P::motionRate, T::lin, 0.01f, 10.0f, { "", "", "", "", "", "", "", "", "", "0.15", "", "", "", "", "", "", "" } },
    { "motion.depth", P::motionDepth, T::frac, 0.0f, 1.0f, { "", "", "", "", "", "", "", "", "", "0.3", "", "", "", "", "", "", "" } },
    { "motion.target", P::motionTarget, T::idx, 0.0f, 1.0f, { "", "", "", "", "", "", "", "", "", "5", "", "", "", "", "", "", "" } },
};

// Turns a file value into the plain value the parameter should hold. For example, output.gain at
// 0.585 is lin over -24..24, giving -24 + 48 x 0.585 = 4.08; filter.cutoff at 0.45 gives 0.45 x
// 17920 + 80 = 8144; a switch at exactly 0.5 gives 0, since only values strictly above one half
// count as on.
float plainValueOf (const FieldRow& row, float v)
{
    switch (row.transform)
    {
        case T::lin:
            return row.lo + (row.hi - row.lo) * v;
        case T::cut:
            return v * 17920.0f + 80.0f;
        case T::sw:
            return v > 0.5f ? 1.0f : 0.0f;
        case T::frac:
        case T::idx:
            break;
    }
    // frac and idx values pass through unchanged, so an idx row's "9" stays the item index 9.
    return v;
}

// Finds the row of a choice parameter that the given preset lists, or returns null when that
// preset's entry is empty, in which case the test expects no macro for it. The first matching row
// wins.
const FieldRow* listedChoice (Param choice, int preset)
{
    for (const auto& row : factoryTable)
        if (row.target == choice && row.values[preset][0] != '\0')
            return &row;
    return nullptr;
}

// Fills every channel with the same sine of amplitude 0.5 and runs one block with empty MIDI. The
// phase counts from blockIndex x block length + i, so consecutive block indices join without a
// jump.
void processSine (VeltraneProcessor& processor, juce::AudioBuffer<float>& buffer, int blockIndex)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (channel, i, 0.5f * std::sin (0.0576f * static_cast<float> (blockIndex * buffer.getNumSamples() + i)));
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
}
} // namespace

TEST (FactoryPresets, EveryProgramLoadsTheValuesOfItsTable)
{
    VeltraneProcessor fresh;
    // The defaults come from an untouched processor because the one under test is moved away from
    // them before each load.
    const auto defaults = snapshot (fresh);

    for (int preset = 0; preset < 17; ++preset)
    {
        SCOPED_TRACE (listNames[preset]);
        VeltraneProcessor processor;

        // Start from every parameter away from its default (each macro choice on an item of its
        // own): a preset starts from the defaults for all it does not set, whatever came before,
        // and leaves the bypass alone.
        setAllToNonDefaults (processor);
        auto expected = defaults;
        // The bypass is left alone by a load, so its expected value is whatever
        // setAllToNonDefaults put there, not its default.
        expected[veltrane::index (Param::bypass)] = plain (processor, Param::bypass);

        // A choice the file sets to another item than the default runs its macro; the fields
        // after it must still win.
        for (const auto choice : { Param::delayMode, Param::motionType })
            if (const auto* row = listedChoice (choice, preset))
                if (const auto item = std::stoi (row->values[preset]); item != static_cast<int> (veltrane::definition (choice).defaultValue))
                    for (const auto& [target, value] : macroRow (choice, item).writes)
                        expected[veltrane::index (target)] = stored (processor, target, value);

        // The table rows are written after the macro writes, so a field the file lists overrides
        // the macro: 004 lists delay.mode 3, and when that differs from the default its macro
        // runs, yet its own delay.duck of 0.3 must still hold.
        for (const auto& row : factoryTable)
            if (row.values[preset][0] != '\0')
                expected[veltrane::index (row.target)] = stored (processor, row.target, plainValueOf (row, std::stof (row.values[preset])));

        // Clearing the flag first means the check after the load can only pass if this load itself
        // requested the reset.
        processor.getChain().resetRequested.store (false);
        // Capture starts just before the load, so only the load's own output is compared.
        testing::internal::CaptureStderr();
        processor.setCurrentProgram (preset);
        EXPECT_EQ (testing::internal::GetCapturedStderr(), std::string ("Preset loaded: ") + listNames[preset] + "\n");
        EXPECT_TRUE (processor.getChain().resetRequested.load());
        EXPECT_EQ (processor.getCurrentProgram(), preset);

        const auto actual = snapshot (processor);
        // The tolerance is 1e-4 relative with a floor of 1e-4 absolute: an expected delay time of
        // 297 allows 0.0297, a mix level of 0.65 allows 0.0001. The message names the id of any
        // parameter that misses.
        for (std::size_t i = 0; i < veltrane::numParameters; ++i)
            EXPECT_NEAR (actual[i], expected[i], 1.0e-4f * std::max (1.0f, std::abs (expected[i]))) << veltrane::parameterTable[i].id;
    }
}

TEST (FactoryPresets, APresetSoundsTheSameWhateverWasLoadedBefore)
{
    // Every program after every other one holds exactly the values it holds on a fresh
    // processor: a freeze switched on by hand is not left behind, nor 010's high-pass.
    std::vector<Snapshot> alone;
    // Reference snapshots: each program loaded on its own fresh processor.
    for (int preset = 0; preset < 17; ++preset)
    {
        VeltraneProcessor processor;
        testing::internal::CaptureStderr();
        processor.setCurrentProgram (preset);
        testing::internal::GetCapturedStderr();
        alone.push_back (snapshot (processor));
    }

    for (int before = 0; before < 17; ++before)
    {
        VeltraneProcessor processor;
        // Stderr is captured around the whole inner loop to keep the 35 load lines of each pass
        // out of the test log.
        testing::internal::CaptureStderr();
        processor.setCurrentProgram (before);
        for (int preset = 0; preset < 17; ++preset)
        {
            // Reloading before each time makes every one of the 17 x 17 = 289 pairs a real "before
            // then preset" sequence rather than a chain of the previous iteration's presets;
            // ASSERT stops at the first mismatch.
            processor.setCurrentProgram (before);
            processor.setCurrentProgram (preset);
            ASSERT_EQ (snapshot (processor), alone[static_cast<std::size_t> (preset)]) << listNames[before] << " then " << listNames[preset];
        }
        testing::internal::GetCapturedStderr();
    }

    VeltraneProcessor processor;
    testing::internal::CaptureStderr();
    // Program 4 is "005 Infinite Freeze". No preset lists space.freeze, so only the load's return
    // to defaults can switch the hand-set freeze off again.
    processor.setCurrentProgram (4);
    processor.apvts.getParameter ("space.freeze")->setValueNotifyingHost (1.0f); // frozen by hand
    ASSERT_EQ (plain (processor, Param::spaceFreeze), 1.0f);
    processor.setCurrentProgram (0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ (plain (processor, Param::spaceFreeze), 0.0f);
}

TEST (FactoryPresets, MoonlitFifthsWorkedExample)
{
    VeltraneProcessor processor;
    testing::internal::CaptureStderr();
    // Program 0 is "001 Moonlit Fifths"; the expected values below trace its table rows through
    // plainValueOf.
    processor.setCurrentProgram (0);
    testing::internal::GetCapturedStderr();

    // The exact match with 297 rather than the raw 297.2 expects the loaded delay time to land on
    // a whole number; the decay is likewise expected at 1.48 rather than 1.4775, within 1e-5.
    EXPECT_EQ (plain (processor, Param::delayTime), 297.0f); // 20 + 1980 x 0.14 = 297.2
    EXPECT_NEAR (plain (processor, Param::spaceDecay), 1.48f, 1.0e-5f); // 0.5 + 11.5 x 0.085 = 1.4775
    EXPECT_NEAR (plain (processor, Param::eqHighGain), 1.2f, 1.0e-5f); // -12 + 24 x 0.55
    EXPECT_EQ (parameter (processor, Param::harmonyVoiceAInterval).getCurrentValueAsText(), "+5");
    EXPECT_NEAR (plain (processor, Param::dualDetune), 3.0f, 1.0e-5f); // 50 x 0.06
    // mix.kill_dry is a switch listed as "0" in every preset, so it must read 0.
    EXPECT_EQ (plain (processor, Param::mixKillDry), 0.0f);
    // The mode is unchanged (Stereo), so the delay macro has not run: ducking keeps its default.
    EXPECT_EQ (plain (processor, Param::delayDucking), 0.0f);
}

TEST (FactoryPresets, ADelayModeSetBeforeIsForgotten)
{
    // "001" keeps the default mode ("Stereo"): after "Ping Pong" it ends as it does alone, with
    // ping-pong off and the ducking at its default, not at the values the Stereo macro writes.
    VeltraneProcessor processor;
    // setPlain on the mode runs its macro, so the assert confirms the ping-pong switch really
    // changed before the load.
    setPlain (processor, Param::delayMode, 1.0f); // Ping Pong: ping-pong on, ducking 0.15
    ASSERT_EQ (plain (processor, Param::delayPingPong), 1.0f);

    testing::internal::CaptureStderr();
    // Program 0 lists delay.mode "0", which the check below expects to be the default, so no macro
    // runs and the return to defaults alone must undo the Ping Pong writes.
    processor.setCurrentProgram (0);
    testing::internal::GetCapturedStderr();

    EXPECT_EQ (plain (processor, Param::delayMode), 0.0f);
    EXPECT_EQ (plain (processor, Param::delayPingPong), 0.0f);
    EXPECT_EQ (plain (processor, Param::delayDucking), 0.0f);
    EXPECT_EQ (plain (processor, Param::delayTime), 297.0f);
}

TEST (FactoryPresets, ProgramIndicesAreClamped)
{
    struct Case
    {
        int requested, loaded;
        float mixWet; // that preset's mix.wet
    };
    // Out-of-range requests load the nearest end: -5 loads 0 and 40 loads 16, while 16 and 0 load
    // as they are. mixWet is the loaded preset's table value (0.65 for 001, 0.8 for 017), so the
    // parameters must move and not only the reported index.
    const Case cases[] { { -5, 0, 0.65f }, { 40, 16, 0.8f }, { 16, 16, 0.8f }, { 0, 0, 0.65f } };

    for (const auto& c : cases)
    {
        VeltraneProcessor processor;
        testing::internal::CaptureStderr();
        // The printed name, the reported index and a parameter value must all agree with the
        // clamped program.
        processor.setCurrentProgram (c.requested);
        EXPECT_EQ (testing::internal::GetCapturedStderr(), std::string ("Preset loaded: ") + listNames[c.loaded] + "\n");
        EXPECT_EQ (processor.getCurrentProgram(), c.loaded);
        EXPECT_NEAR (plain (processor, Param::mixWet), c.mixWet, 1.0e-6f);
    }
}

TEST (FactoryPresets, LoadingPrintsExactlyOneLine)
{
    VeltraneProcessor processor;
    testing::internal::CaptureStderr();
    // Index 12 is the thirteenth program, so the line names "013 Aurora Lead"; one load prints
    // this one line with its newline and nothing else.
    processor.setCurrentProgram (12);
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "Preset loaded: 013 Aurora Lead\n");
}

TEST (FactoryPresets, ProgramNamesAndDocuments)
{
    VeltraneProcessor processor;
    ASSERT_EQ (processor.getNumPrograms(), 17);
    for (int i = 0; i < 17; ++i)
    {
        EXPECT_EQ (processor.getProgramName (i), listNames[i]);
        // Every program in range has an embedded document starting with an XML declaration;
        // indices -1 and 17 give an empty name and an empty document.
        EXPECT_TRUE (PresetManager::getEmbeddedPresetXml (i).startsWith ("<?xml")) << i;
    }
    EXPECT_EQ (processor.getProgramName (-1), "");
    EXPECT_EQ (processor.getProgramName (17), "");
    EXPECT_EQ (PresetManager::getEmbeddedPresetXml (-1), "");
    EXPECT_EQ (PresetManager::getEmbeddedPresetXml (17), "");

    // A new processor reports program 0 but holds the defaults, not that preset.
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // mix.wet reads 1.0, a value no preset lists, so construction applies no program even though
    // program 0 is reported.
    EXPECT_EQ (plain (processor, Param::mixWet), 1.0f);
}

TEST (FactoryPresets, FailedDocumentsChangeNothingPrintNothingAndRequestNoReset)
{
    // Documents that must fail: empty text, text that is not XML, a preset with no params, and
    // params whose ids ("mix.volume", "foo") name no field of factoryTable.
    const char* const documents[] {
        "",
        "not xml at all",
        "<VELTRANEFXP><preset name=\"x\"/></VELTRANEFXP>",
        "<VELTRANEFXP><preset name=\"x\"><param id=\"mix.volume\" value=\"0.3\"/><param id=\"foo\" value=\"1\"/></preset></VELTRANEFXP>",
    };

    for (const auto* text : documents)
    {
        VeltraneProcessor processor;
        const auto before = snapshot (processor);
        testing::internal::CaptureStderr();
        // Each failure must return false and leave stderr, the reset flag and every parameter
        // exactly as they were.
        EXPECT_FALSE (processor.getPresets().loadFactoryPresetText (text, "Broken"));
        EXPECT_EQ (testing::internal::GetCapturedStderr(), "") << text;
        EXPECT_FALSE (processor.getChain().resetRequested.load()) << text;
        EXPECT_EQ (snapshot (processor), before) << text;
    }
}

TEST (FactoryPresets, EveryProgramRendersFiniteOutput)
{
    for (int preset = 0; preset < 17; ++preset)
    {
        VeltraneProcessor processor;
        // At 48 kHz the 5 ms fade is 240 samples, so a 256-sample block leaves 16 samples after
        // it.
        processor.prepareToPlay (48000.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        // A block processed before the load gives the engines some state for the reset to clear.
        processSine (processor, buffer, 0);

        testing::internal::CaptureStderr();
        processor.setCurrentProgram (preset);
        testing::internal::GetCapturedStderr();

        // The block after a load fades the sound out over 5 ms (240 samples), then the engines
        // are reset: the rest of the block is silent.
        processSine (processor, buffer, 1);
        // getMagnitude over samples 240 to 255 must be exactly zero on each channel.
        EXPECT_EQ (buffer.getMagnitude (0, 240, 16), 0.0f) << listNames[preset];
        EXPECT_EQ (buffer.getMagnitude (1, 240, 16), 0.0f) << listNames[preset];

        // Eight more blocks must give only finite samples; ASSERT stops at the first NaN or
        // infinity.
        for (int block = 2; block < 10; ++block)
        {
            processSine (processor, buffer, block);
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i))) << listNames[preset] << " block " << block;
        }
    }
}

namespace
{
/** Renders `blocks` blocks of 512 of a plucked line (or silence), returning the output. */
juce::AudioBuffer<float> renderLine (VeltraneProcessor& processor, int blocks, bool silent, int firstBlock = 0)
{
    juce::AudioBuffer<float> out (2, 512 * blocks);
    juce::AudioBuffer<float> block (2, 512);
    juce::MidiBuffer midi;
    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 512; ++i)
        {
            // t is the absolute time of the sample at 48 kHz counting from block firstBlock, so
            // two renders with the same firstBlock feed identical input whatever was rendered
            // before.
            const auto t = static_cast<double> (512 * (firstBlock + b) + i) / 48000.0;
            // The note steps every 0.3 s through 0 to 4 semitones above 220 Hz and then repeats:
            // at t = 0.65 the step is 2, about 246.9 Hz.
            const auto note = 220.0 * std::pow (2.0, static_cast<int> (t / 0.3) % 5 / 12.0);
            // Each note starts at 0.4 and decays by exp(-5 x time into the note), to about 0.089
            // just before the next one; silent gives zeros.
            const auto value = silent ? 0.0f : static_cast<float> (0.4 * std::exp (-5.0 * std::fmod (t, 0.3)) * std::sin (6.283185307179586 * note * t));
            block.setSample (0, i, value);
            block.setSample (1, i, value);
        }
        // The block is processed in place, so its output is then copied into out at offset 512 x
        // b.
        processor.processBlock (block, midi);
        for (int channel = 0; channel < 2; ++channel)
            out.copyFrom (channel, 512 * b, block, channel, 0, 512);
    }
    return out;
}
} // namespace

TEST (FactoryPresets, AProgramLoadedAfterAnotherPlaysExactlyAsItDoesAlone)
{
    // The load clears the engines after a short fade; from there on the program plays, sample for
    // sample, what it plays when it is the first one loaded.
    const std::pair<int, int> orders[] { { 4, 0 }, { 9, 0 }, { 0, 10 }, { 4, 13 } }; // 005 then 001, ...
    // Each pair plays about a second of before, loads after, and compares what follows with after
    // played on a processor that never loaded anything else.
    for (const auto& [before, after] : orders)
    {
        VeltraneProcessor played;
        testing::internal::CaptureStderr();
        played.setCurrentProgram (before);
        played.prepareToPlay (48000.0, 512);
        // Cleared after prepareToPlay so the first program's opening block is not spent on a fade.
        played.getChain().resetRequested.store (false);
        // 94 blocks of 512 at 48 kHz is about 1.003 s.
        renderLine (played, 94, false); // a second of the first program
        played.setCurrentProgram (after);
        renderLine (played, 1, true); // its fade out and the reset
        // The silent block after the load must have consumed the reset request.
        ASSERT_FALSE (played.getChain().resetRequested.load());
        renderLine (played, 10, true); // a pause
        // firstBlock 11 matches the render of the alone processor below, so both hear the same
        // line from the same point after ten silent blocks.
        const auto heard = renderLine (played, 200, false, 11);

        VeltraneProcessor alone;
        alone.setCurrentProgram (after);
        alone.prepareToPlay (48000.0, 512);
        // Cleared so that, as on the played processor after its reset, no fade is pending when the
        // silent blocks start.
        alone.getChain().resetRequested.store (false);
        renderLine (alone, 10, true);
        const auto expected = renderLine (alone, 200, false, 11);
        testing::internal::GetCapturedStderr();

        // Requires audible output, so an all-silent result cannot match trivially.
        EXPECT_GT (expected.getMagnitude (0, 0, expected.getNumSamples()), 0.01f);
        int differences = 0;
        // Samples are compared with != and no tolerance: all 2 x 102400 must be bit-identical.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < expected.getNumSamples(); ++i)
                differences += heard.getSample (channel, i) != expected.getSample (channel, i) ? 1 : 0;
        EXPECT_EQ (differences, 0) << listNames[before] << " then " << listNames[after];
    }
}
