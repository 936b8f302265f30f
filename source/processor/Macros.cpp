#include "PlainValue.h"
#include "PluginProcessor.h"

#include <cmath>
#include <iterator>

namespace
{
int roundedChoiceIndex (float value, int lastIndex)
{
    // Halves away from zero, like std::lround; anything that is no number counts as item 0.
    const auto rounded = std::isfinite (value) ? std::lround (value) : 0L;
    return static_cast<int> (juce::jlimit (0L, static_cast<long> (lastIndex), rounded));
}
} // namespace

void VeltraneProcessor::parameterChanged (const juce::String& parameterID, float newValue)
{
    using veltrane::Param;

    struct EqRow
    {
        float low, mid, high, presence;
    };
    static constexpr EqRow presets[] {
        { 0.0f, 0.0f, 0.0f, 0.0f }, // Default
        { 3.0f, 1.5f, -2.0f, 0.5f }, // Warm Ruze
        { -1.5f, 2.0f, 4.5f, 3.0f }, // Bright Lead
        { 4.5f, -2.5f, -4.0f, -1.0f }, // Dark Rhythm
        { -2.0f, 0.0f, 3.5f, 5.0f }, // Air Lift
        { 2.5f, -1.0f, -2.0f, 1.5f }, // Tape Soft
        { 3.5f, 0.5f, 2.5f, 3.0f }, // Cinematic Wide
    };

    struct MasterRow
    {
        float saturate, glue, width;
    };
    static constexpr MasterRow masterStyles[] {
        { 0.0f, 0.0f, 1.0f }, // Clean
        { 0.30f, 0.20f, 1.05f }, // Soft Tube
        { 0.45f, 0.35f, 1.10f }, // Tape
        { 0.20f, 0.15f, 1.55f }, // Wide Cinema
        { 0.65f, 0.30f, 0.95f }, // Vintage Pedal
    };

    struct MotionRow
    {
        float rate, depth;
    };
    static constexpr MotionRow motionTypes[] {
        { 0.5f, 0.30f }, // LFO
        { 4.0f, 0.50f }, // Envelope
        { 2.0f, 0.45f }, // Step
        { 0.8f, 0.60f }, // Random
        { 0.3f, 0.40f }, // Orbit
    };

    struct DelayRow
    {
        float time, feedback, tone, ducking;
        bool pingPong;
    };
    static constexpr int reverseModeIndex = 3;
    static constexpr DelayRow delayModes[] {
        { 375.0f, 0.45f, 0.55f, 0.20f, false }, // Stereo
        { 420.0f, 0.55f, 0.50f, 0.15f, true }, // Ping Pong
        { 280.0f, 0.40f, 0.60f, 0.30f, false }, // Multi Tap
        { 650.0f, 0.65f, 0.45f, 0.10f, false }, // Reverse
        { 500.0f, 0.50f, 0.65f, 0.10f, false }, // Shimmer Echo
    };

    // Each write is a complete gesture of its own, so hosts and controls see it as one edit.
    const auto write = [this] (Param target, float plainValue)
    {
        const auto& id = veltrane::definition (target).id;
        if (auto* parameter = apvts.getParameter (juce::String (id.data(), id.size())))
            veltrane::writePlainValue (*parameter, plainValue);
    };

    // Step 1: only the four macro choices act; the parameters the macros write are none of
    // them, so the nested calls those writes cause return here and a macro never runs another.
    const auto macro = [&parameterID]() -> int
    {
        for (std::size_t i = 0; i < std::size (macroParameterIds); ++i)
            if (parameterID == macroParameterIds[i])
                return static_cast<int> (i);
        return -1;
    }();
    if (macro < 0)
        return;

    const auto index = roundedChoiceIndex (newValue, macro == 0 ? 6 : 4);

    // The index is noted even while macros are held off, so that re-selecting the current item
    // writes nothing: the framework also calls listeners on the first write after construction
    // when the value is unchanged, and that call must not look like a change.
    const auto previous = lastMacroIndex[static_cast<std::size_t> (macro)].exchange (index);
    if (macroHolds.load() > 0 || previous == index)
        return;

    switch (macro)
    {
        case 0:
        {
            const auto& row = presets[index];
            write (Param::eqLowGain, row.low);
            write (Param::eqMidGain, row.mid);
            write (Param::eqHighGain, row.high);
            write (Param::eqPresenceGain, row.presence);
            break;
        }
        case 1:
        {
            const auto& row = masterStyles[index];
            write (Param::masterSaturate, row.saturate);
            write (Param::masterGlue, row.glue);
            write (Param::masterWidth, row.width);
            break;
        }
        case 2:
        {
            const auto& row = motionTypes[index];
            write (Param::motionRate, row.rate);
            write (Param::motionDepth, row.depth);
            break;
        }
        default:
        {
            const auto& row = delayModes[index];
            write (Param::delayTime, row.time);
            write (Param::delayFeedback, row.feedback);
            write (Param::delayTone, row.tone);
            write (Param::delayDucking, row.ducking);
            write (Param::delayPingPong, row.pingPong ? 1.0f : 0.0f);
            // "Reverse" plays the echoes backwards; every other mode plays them forwards.
            write (Param::delayReverse, index == reverseModeIndex ? 1.0f : 0.0f);
            break;
        }
    }

    // A macro set off by an LV2 host's value runs where the wrapper does not listen.
    if (wrapperType == wrapperType_LV2)
        hostReportPending.store (true);
}
