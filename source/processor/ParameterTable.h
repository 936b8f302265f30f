/*
 * Holds the plugin's single parameter list and derives both the Param handles and a table of
 * definitions from it at compile time, in the same order, so a handle's numeric value is its index
 * into the table. The X-macro VELTRANE_PARAMETERS is expanded twice with different row macros:
 * once into enumerator names and once into ParameterDefinition rows. Because both come from one
 * list, they cannot drift apart. The layout code reads a row through definition() and looks one up
 * by its ID string through findParameterIndex. It builds host parameters and their text from each
 * row's kind, range, step, skew, default and items.
 */
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace veltrane
{
// Decides which host parameter type a row becomes. makeParameter builds an AudioParameterFloat for
// floating, an AudioParameterBool for toggle and an AudioParameterChoice for choice. Only floating
// rows get the custom double-precision range from rangeFor.
enum class ParameterKind
{
    // A continuous plain value whose host position comes from rangeFor. With skew 0.5,
    // delay.time's default of 375 in 20 to 2000 sits at √(355/1980) ≈ 0.423. The same skew puts
    // motion.rate's default of 1 in 0.01 to 10 at √(0.99/9.99) ≈ 0.315.
    floating,
    // Becomes a bool that is on by default when the row's default exceeds 0.5. Its text and
    // parsing still go through the plain values 0 and 1.
    toggle,
    // Becomes an indexed list built from the row's items. The default is truncated to an int
    // index, and the item count, not minimum or maximum, sets how many values the host sees. Every
    // choice row keeps maximum equal to the item count minus one; filter.type, for example, has
    // seven items and maximum 6.
    choice
};

// One row of the table, kept as constexpr data. The string_views refer to the macro's string
// literals, so rows need no allocation and can be compared at compile time.
struct ParameterDefinition
{
    // The key findParameterIndex matches, turned into a juce::ParameterID with version hint 0.
    // parameterId spells the stored state with this same string, so renaming a row leaves values
    // saved under the old string unmatched.
    std::string_view id;
    // Passed to the host as the display name. No shown lookup uses it, so it can change without
    // touching ID matching.
    std::string_view name;
    // Must agree with the row's case in valueStyle. parseValue reads choice text as item names
    // only for handles listed as item there, and reads on/off words only for handles listed as
    // onOff.
    ParameterKind kind;
    // The plain-value range and grid of floating rows. decimalStep turns step into a decimal grid,
    // so 0.001f snaps as 0.001. skew is the exponent that maps a linear fraction p of the range to
    // the position p^skew: 1 is linear, and below 1 gives the low end more travel. For
    // filter.cutoff (20 to 20000, skew 0.4), the default 6000 gives p = 5980/19980 ≈ 0.2993 and a
    // position of 0.2993^0.4 ≈ 0.617. Toggle rows hold 0 and 1 here, choice rows hold indices, and
    // makeParameter reads only defaultValue from either.
    float minimum, maximum, step, skew, defaultValue;
    // Split at every '|', so an item can never contain that character. Item order is index order,
    // so reordering the items changes which item a stored index selects. Rows other than choice
    // leave this empty.
    std::string_view choices; // '|'-separated items, choice parameters only
};

// The one list of parameters: handle, ID, display name, kind, range, step, skew, default and
// choice items. Its order is the host-visible index order and is part of the stored format.
#define VELTRANE_PARAMETERS(X)                                                                                                                                              \
    X (inputGain, "input.gain", "Input Gain", floating, -24, 24, 0.1f, 1, 0, "")                                                                                            \
    X (filterEnabled, "filter.enabled", "Filter On", toggle, 0, 1, 1, 1, 1, "")                                                                                             \
    X (filterType, "filter.type", "Filter Type", choice, 0, 6, 1, 1, 1, "Low Pass 12dB|Low Pass 24dB|High Pass|Band Pass|Notch|Comb|Formant")                               \
    X (filterCutoff, "filter.cutoff", "Cutoff", floating, 20, 20000, 1, 0.4f, 6000, "")                                                                                     \
    X (filterResonance, "filter.resonance", "Resonance", floating, 0.1f, 18, 0.01f, 1, 0.7f, "")                                                                            \
    X (filterDrive, "filter.drive", "Drive", floating, 0, 1, 0.001f, 1, 0, "")                                                                                              \
    X (filterEnvAmount, "filter.envAmount", "Env Amount", floating, -1, 1, 0.001f, 1, 0, "")                                                                                \
    X (filterSeries, "filter.series", "Filter Series", toggle, 0, 1, 1, 1, 0, "")                                                                                           \
    X (harmonyEnabled, "harmony.enabled", "Harmony On", toggle, 0, 1, 1, 1, 1, "")                                                                                          \
    X (harmonyKey, "harmony.key", "Key", choice, 0, 11, 1, 1, 0, "C|C#|D|D#|E|F|F#|G|G#|A|A#|B")                                                                            \
    X (harmonyScale, "harmony.scale", "Scale", choice, 0, 9, 1, 1, 0, "Major|Natural Minor|Harmonic Minor|Melodic Minor|Dorian|Phrygian|Lydian|Mixolydian|Blues|Chromatic") \
    X (harmonyVoiceAInterval, "harmony.voiceA.interval", "Voice A Interval", choice, 0, 9, 1, 1, 5, "-12|-7|-5|-3|Unison|+3|+4|+5|+7|+12")                                  \
    X (harmonyVoiceALevel, "harmony.voiceA.level", "Voice A Level", floating, 0, 1, 0.001f, 1, 0.8f, "")                                                                    \
    X (harmonyVoiceBInterval, "harmony.voiceB.interval", "Voice B Interval", choice, 0, 9, 1, 1, 8, "-12|-7|-5|-3|Unison|+3|+4|+5|+7|+12")                                  \
    X (harmonyVoiceBLevel, "harmony.voiceB.level", "Voice B Level", floating, 0, 1, 0.001f, 1, 0.5f, "")                                                                    \
    X (harmonySpread, "harmony.spread", "Spread", floating, 0, 1, 0.001f, 1, 0.6f, "")                                                                                      \
    X (harmonyHumanize, "harmony.humanize", "Humanize", floating, 0, 1, 0.001f, 1, 0.2f, "")                                                                                \
    X (harmonyFormant, "harmony.formant", "Formant", floating, 0, 1, 0.001f, 1, 0.5f, "")                                                                                   \
    X (harmonyTrackingMode, "harmony.trackingMode", "Tracking", choice, 0, 3, 1, 1, 1, "Fast|Smooth|Solo|Chord-Safe")                                                       \
    X (dryX, "zurovorez.dry.x", "zurovorez.dry X", floating, 0, 1, 0.001f, 1, 0.5f, "")                                                                                     \
    X (dryY, "zurovorez.dry.y", "zurovorez.dry Y", floating, 0, 1, 0.001f, 1, 0.15f, "")                                                                                    \
    X (dryZ, "zurovorez.dry.z", "zurovorez.dry Z", floating, 0, 1, 0.001f, 1, 0.5f, "")                                                                                     \
    X (voiceAX, "zurovorez.voiceA.x", "zurovorez.voiceA X", floating, 0, 1, 0.001f, 1, 0.22f, "")                                                                           \
    X (voiceAY, "zurovorez.voiceA.y", "zurovorez.voiceA Y", floating, 0, 1, 0.001f, 1, 0.55f, "")                                                                           \
    X (voiceAZ, "zurovorez.voiceA.z", "zurovorez.voiceA Z", floating, 0, 1, 0.001f, 1, 0.5f, "")                                                                            \
    X (voiceBX, "zurovorez.voiceB.x", "zurovorez.voiceB X", floating, 0, 1, 0.001f, 1, 0.78f, "")                                                                           \
    X (voiceBY, "zurovorez.voiceB.y", "zurovorez.voiceB Y", floating, 0, 1, 0.001f, 1, 0.55f, "")                                                                           \
    X (voiceBZ, "zurovorez.voiceB.z", "zurovorez.voiceB Z", floating, 0, 1, 0.001f, 1, 0.5f, "")                                                                            \
    X (dualX, "zurovorez.dual.x", "zurovorez.dual X", floating, 0, 1, 0.001f, 1, 0.5f, "")                                                                                  \
    X (dualY, "zurovorez.dual.y", "zurovorez.dual Y", floating, 0, 1, 0.001f, 1, 0.35f, "")                                                                                 \
    X (dualZ, "zurovorez.dual.z", "zurovorez.dual Z", floating, 0, 1, 0.001f, 1, 0.5f, "")                                                                                  \
    X (delayX, "zurovorez.delay.x", "zurovorez.delay X", floating, 0, 1, 0.001f, 1, 0.68f, "")                                                                              \
    X (delayY, "zurovorez.delay.y", "zurovorez.delay Y", floating, 0, 1, 0.001f, 1, 0.72f, "")                                                                              \
    X (delayZ, "zurovorez.delay.z", "zurovorez.delay Z", floating, 0, 1, 0.001f, 1, 0.5f, "")                                                                               \
    X (shimmerX, "zurovorez.shimmer.x", "zurovorez.shimmer X", floating, 0, 1, 0.001f, 1, 0.32f, "")                                                                        \
    X (shimmerY, "zurovorez.shimmer.y", "zurovorez.shimmer Y", floating, 0, 1, 0.001f, 1, 0.82f, "")                                                                        \
    X (shimmerZ, "zurovorez.shimmer.z", "zurovorez.shimmer Z", floating, 0, 1, 0.001f, 1, 0.5f, "")                                                                         \
    X (coreX, "zurovorez.core.x", "zurovorez.core X", floating, 0, 1, 0.001f, 1, 0.5f, "")                                                                                  \
    X (coreY, "zurovorez.core.y", "zurovorez.core Y", floating, 0, 1, 0.001f, 1, 0.5f, "")                                                                                  \
    X (coreZ, "zurovorez.core.z", "zurovorez.core Z", floating, 0, 1, 0.001f, 1, 0.5f, "")                                                                                  \
    X (motionAmount, "zurovorez.motionAmount", "Motion Amount", floating, 0, 1, 0.001f, 1, 0, "")                                                                           \
    X (orbitSpeed, "zurovorez.orbitSpeed", "Orbit Speed", floating, 0, 1, 0.001f, 1, 0.3f, "")                                                                              \
    X (mixWet, "mix.wet", "Wet", floating, 0, 1, 0.001f, 1, 1, "")                                                                                                          \
    X (mixDry, "mix.dry", "Dry", floating, 0, 1, 0.001f, 1, 0, "")                                                                                                          \
    X (mixHarmony, "mix.harmony", "Harmony Mix", floating, 0, 1, 0.001f, 1, 0.8f, "")                                                                                       \
    X (mixSpace, "mix.space", "Space Mix", floating, 0, 1, 0.001f, 1, 0.65f, "")                                                                                            \
    X (mixKillDry, "mix.killDry", "Kill Dry", toggle, 0, 1, 1, 1, 1, "")                                                                                                    \
    X (eqEnabled, "eq.enabled", "EQ On", toggle, 0, 1, 1, 1, 1, "")                                                                                                         \
    X (eqPreset, "eq.preset", "EQ Preset", choice, 0, 6, 1, 1, 0, "Default|Warm Ruze|Bright Lead|Dark Rhythm|Air Lift|Tape Soft|Cinematic Wide")                            \
    X (eqLowGain, "eq.lowGain", "EQ Low", floating, -12, 12, 0.1f, 1, 0, "")                                                                                                \
    X (eqMidGain, "eq.midGain", "EQ Mid", floating, -12, 12, 0.1f, 1, 0, "")                                                                                                \
    X (eqHighGain, "eq.highGain", "EQ High", floating, -12, 12, 0.1f, 1, 0, "")                                                                                             \
    X (eqPresenceGain, "eq.presenceGain", "Presence", floating, -12, 12, 0.1f, 1, 0, "")                                                                                    \
    X (delayEnabled, "delay.enabled", "Delay On", toggle, 0, 1, 1, 1, 1, "")                                                                                                \
    X (delayMode, "delay.mode", "Delay Mode", choice, 0, 4, 1, 1, 0, "Stereo|Ping Pong|Multi Tap|Reverse|Shimmer Echo")                                                     \
    X (delayTime, "delay.time", "Delay Time", floating, 20, 2000, 1, 0.5f, 375, "")                                                                                         \
    X (delaySync, "delay.sync", "Delay Sync", toggle, 0, 1, 1, 1, 0, "")                                                                                                    \
    X (delayDivision, "delay.division", "Delay Div", choice, 0, 9, 1, 1, 5, "1/32|1/16|1/8|1/8T|1/8D|1/4|1/4T|1/4D|1/2|1/1")                                                \
    X (delayFeedback, "delay.feedback", "Delay Feedback", floating, 0, 0.95f, 0.001f, 1, 0.45f, "")                                                                         \
    X (delayPingPong, "delay.pingPong", "Ping Pong", toggle, 0, 1, 1, 1, 0, "")                                                                                             \
    X (delayReverse, "delay.reverse", "Reverse Delay", toggle, 0, 1, 1, 1, 0, "")                                                                                           \
    X (delayDucking, "delay.ducking", "Delay Ducking", floating, 0, 1, 0.001f, 1, 0, "")                                                                                    \
    X (delayTone, "delay.tone", "Delay Tone", floating, 0, 1, 0.001f, 1, 0.5f, "")                                                                                          \
    X (delayWidth, "delay.width", "Delay Width", floating, 0, 1, 0.001f, 1, 0.7f, "")                                                                                       \
    X (dualEnabled, "dual.enabled", "Dual On", toggle, 0, 1, 1, 1, 1, "")                                                                                                   \
    X (dualDetune, "dual.detune", "Detune", floating, 0, 50, 0.1f, 1, 8, "")                                                                                                \
    X (dualDrift, "dual.drift", "Drift", floating, 0, 1, 0.001f, 1, 0.2f, "")                                                                                               \
    X (dualDelayMs, "dual.delayMs", "Dual Delay", floating, 0, 30, 0.1f, 1, 6, "")                                                                                          \
    X (dualHumanize, "dual.humanize", "Dual Humanize", floating, 0, 1, 0.001f, 1, 0.2f, "")                                                                                 \
    X (dualWidth, "dual.width", "Dual Width", floating, 0, 1, 0.001f, 1, 0.8f, "")                                                                                          \
    X (dualToneOffset, "dual.toneOffset", "Tone Offset", floating, -1, 1, 0.001f, 1, 0, "")                                                                                 \
    X (motionEnabled, "motion.enabled", "Motion On", toggle, 0, 1, 1, 1, 1, "")                                                                                             \
    X (motionType, "motion.type", "Motion Type", choice, 0, 4, 1, 1, 0, "LFO|Envelope|Step|Random|Orbit")                                                                   \
    X (motionRate, "motion.rate", "Motion Rate", floating, 0.01f, 10, 0.01f, 0.5f, 1, "")                                                                                   \
    X (motionDepth, "motion.depth", "Motion Depth", floating, 0, 1, 0.001f, 1, 0.3f, "")                                                                                    \
    X (motionShape, "motion.shape", "Motion Shape", floating, 0, 1, 0.001f, 1, 0, "")                                                                                       \
    X (motionTarget, "motion.target", "Motion Target", choice, 0, 5, 1, 1, 2, "Filter|Harmony Pan|Delay Feedback|Space Depth|Shimmer|Width")                                \
    X (motionSync, "motion.sync", "Motion Sync", toggle, 0, 1, 1, 1, 0, "")                                                                                                 \
    X (gateThreshold, "dynamics.gateThreshold", "Gate", floating, -80, 0, 0.1f, 1, -60, "")                                                                                 \
    X (dynamicsEnabled, "dynamics.enabled", "Dynamics On", toggle, 0, 1, 1, 1, 1, "")                                                                                       \
    X (compThreshold, "dynamics.compThreshold", "Threshold", floating, -60, 0, 0.1f, 1, -24, "")                                                                            \
    X (compRatio, "dynamics.ratio", "Ratio", floating, 1, 20, 0.1f, 1, 2.5f, "")                                                                                            \
    X (compAttack, "dynamics.attack", "Attack", floating, 0.1f, 200, 0.1f, 1, 10, "")                                                                                       \
    X (compRelease, "dynamics.release", "Release", floating, 10, 1000, 1, 1, 120, "")                                                                                       \
    X (compMakeup, "dynamics.makeup", "Makeup", floating, 0, 24, 0.1f, 1, 0, "")                                                                                            \
    X (spaceEnabled, "space.enabled", "Space On", toggle, 0, 1, 1, 1, 1, "")                                                                                                \
    X (spaceDecay, "space.decay", "Decay", floating, 0.1f, 20, 0.01f, 0.4f, 3.5f, "")                                                                                       \
    X (spaceSize, "space.size", "Size", floating, 0, 1, 0.001f, 1, 0.72f, "")                                                                                               \
    X (spaceDiffusion, "space.diffusion", "Diffusion", floating, 0, 1, 0.001f, 1, 0.5f, "")                                                                                 \
    X (spaceShimmer, "space.shimmer", "Shimmer", floating, 0, 1, 0.001f, 1, 0.45f, "")                                                                                      \
    X (spaceFreeze, "space.freeze", "Freeze", toggle, 0, 1, 1, 1, 0, "")                                                                                                    \
    X (spaceModDepth, "space.modDepth", "Space Mod", floating, 0, 1, 0.001f, 1, 0.3f, "")                                                                                   \
    X (masterEnabled, "master.enabled", "Master On", toggle, 0, 1, 1, 1, 1, "")                                                                                             \
    X (masterSaturate, "master.saturate", "Saturate", floating, 0, 1, 0.001f, 1, 0.4f, "")                                                                                  \
    X (masterGlue, "master.glue", "Glue", floating, 0, 1, 0.001f, 1, 0, "")                                                                                                 \
    X (masterWidth, "master.width", "Width", floating, 0, 2, 0.001f, 1, 1, "")                                                                                              \
    X (masterDepth, "master.depth", "Depth", floating, 0, 1, 0.001f, 1, 0.5f, "")                                                                                           \
    X (masterStyle, "master.style", "Style", choice, 0, 4, 1, 1, 1, "Clean|Soft Tube|Tape|Wide Cinema|Vintage Pedal")                                                       \
    X (outputGain, "output.gain", "Output Gain", floating, -24, 12, 0.1f, 1, -3.2f, "")                                                                                     \
    X (outputLimiter, "output.limiter", "Limiter", toggle, 0, 1, 1, 1, 0, "")                                                                                               \
    X (outputWidth, "output.width", "Out Width", floating, 0, 2, 0.001f, 1, 1, "")                                                                                          \
    X (bypass, "bypass", "Bypass", toggle, 0, 1, 1, 1, 0, "")

/** Typed handle of a parameter: its index in the host-visible parameter list. */
enum class Param : std::size_t
{
// Each row expands to its handle followed by a comma, so enumerators count from 0 in row order.
// inputGain is 0, and bypass, the last row, is 101.
#define VELTRANE_PARAM_ENUM(handle, id, name, kind, lo, hi, step, skew, def, items) handle,
    // Appending a row at the end keeps every earlier handle's value. Inserting or moving a row
    // renumbers every handle after it, and with them the host indices.
    VELTRANE_PARAMETERS (VELTRANE_PARAM_ENUM)
#undef VELTRANE_PARAM_ENUM
};

// The same list expanded into ParameterDefinition rows, so entry i always describes the handle
// whose value is i. std::array deduces its element type and size from the initializers, which the
// row macro keeps uniform. Each number goes through float(...) because rows mix integer literals
// such as 6000 with float literals such as 0.7f. The kind column is pasted after ParameterKind::,
// so it must name one of the three enumerators.
inline constexpr std::array parameterTable {
#define VELTRANE_PARAM_SPEC(handle, id, name, kind, lo, hi, step, skew, def, items) \
    ParameterDefinition { id, name, ParameterKind::kind, float (lo), float (hi), float (step), float (skew), float (def), items },
    VELTRANE_PARAMETERS (VELTRANE_PARAM_SPEC)
#undef VELTRANE_PARAM_SPEC
};

// Derived from the table rather than counted by hand. The layout loop and the choiceItems cache
// both run over exactly this many handles.
inline constexpr std::size_t numParameters = parameterTable.size();
// The build fails whenever a row is added or removed without this count also changing. A change to
// the host-visible list therefore has to be made on purpose.
static_assert (numParameters == 102);

// Indexes the table with no bounds check, so p must be one of the enumerators and not an integer
// cast beyond numParameters - 1. Because it is constexpr, it can also be used in compile-time
// checks on table data.
constexpr const ParameterDefinition& definition (Param p) noexcept { return parameterTable[static_cast<std::size_t> (p)]; }
// A handle's position in the table and the host list, used to index per-parameter arrays such as
// the cached choice items.
constexpr std::size_t index (Param p) noexcept { return static_cast<std::size_t> (p); }

/** Index of the parameter with this ID, or -1. */
constexpr int findParameterIndex (std::string_view id) noexcept
{
    // Scans in table order and compares whole IDs, exactly and case-sensitively. If two rows ever
    // shared an ID, the earlier row would win.
    for (std::size_t i = 0; i < numParameters; ++i)
        if (parameterTable[i].id == id)
            return static_cast<int> (i);
    // Returned for any ID that no row carries. Callers must test for it before using the result as
    // an index.
    return -1;
}
} // namespace veltrane
