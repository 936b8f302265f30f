#include "Macros.h"

#include "PlainValue.h"

#include <algorithm>
#include <cmath>

namespace
{
int roundedChoiceIndex (float value, int lastIndex)
{
    // Halves away from zero, like std::lround; anything that is no number counts as item 0.
    const auto rounded = std::isfinite (value) ? std::lround (value) : 0L;
    return static_cast<int> (juce::jlimit (0L, static_cast<long> (lastIndex), rounded));
}

struct EqRow
{
    float low, mid, high, presence;
};
constexpr EqRow eqPresets[] {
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
constexpr MasterRow masterStyles[] {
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
constexpr MotionRow motionTypes[] {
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
constexpr int reverseModeIndex = 3;
constexpr DelayRow delayModes[] {
    { 375.0f, 0.45f, 0.55f, 0.20f, false }, // Stereo
    { 420.0f, 0.55f, 0.50f, 0.15f, true }, // Ping Pong
    { 280.0f, 0.40f, 0.60f, 0.30f, false }, // Multi Tap
    { 650.0f, 0.65f, 0.45f, 0.10f, false }, // Reverse
    { 500.0f, 0.50f, 0.65f, 0.10f, false }, // Shimmer Echo
};
/** Without a lock (the framework's existsAndIsCurrentThread takes one): this runs on a host's
    audio thread. */
bool onMessageThread() noexcept
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->getCurrentMessageThread() == juce::Thread::getCurrentThreadId();
}
} // namespace

bool Macros::isMacroChoice (std::string_view parameterId) noexcept
{
    return std::find (parameterIds.begin(), parameterIds.end(), parameterId) != parameterIds.end();
}

Macros::Macros (juce::AudioProcessorValueTreeState& state)
{
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
    {
        const auto& id = veltrane::parameterTable[i].id;
        parameters[i] = state.getParameter (juce::String (id.data(), id.size()));
        jassert (parameters[i] != nullptr);
    }

    const veltrane::Param choiceParams[] { veltrane::Param::eqPreset, veltrane::Param::masterStyle, veltrane::Param::motionType, veltrane::Param::delayMode };
    for (std::size_t macro = 0; macro < parameterIds.size(); ++macro)
    {
        lastItem[macro].store (static_cast<int> (veltrane::definition (choiceParams[macro]).defaultValue));
        deferredItem[macro].store (noChoice);
        choices[macro] = parameters[veltrane::index (choiceParams[macro])];
        choices[macro]->addListener (this);
    }

    // A host's automation of a choice waits at most this long for its macro.
    startTimer (20);
}

Macros::~Macros()
{
    stopTimer();
    for (auto* choice : choices)
        choice->removeListener (this);
}

void Macros::parameterValueChanged (int parameterIndex, float newValue)
{
    for (auto* choice : choices)
        if (choice->getParameterIndex() == parameterIndex)
            choiceChanged (choice->getParameterID(), choice->convertFrom0to1 (newValue));
}

void Macros::choiceChanged (const juce::String& parameterId, float newValue)
{
    // Only the four choices are listened to; the parameters the macros write are none of them,
    // so a macro never runs another.
    std::size_t macro = 0;
    while (macro < parameterIds.size() && parameterId != juce::StringRef (parameterIds[macro].data()))
        ++macro;
    if (macro == parameterIds.size())
        return;

    const auto item = roundedChoiceIndex (newValue, macro == 0 ? 6 : 4);

    // The item is noted even while macros are held, so that re-selecting the current item
    // writes nothing: the framework also calls listeners on the first write after construction
    // when the value is unchanged, and that call must not look like a change.
    const auto previous = lastItem[macro].exchange (item);
    if (holds.load() > 0 || previous == item)
    {
        deferredItem[macro].store (noChoice);
        return;
    }

    if (onMessageThread())
    {
        deferredItem[macro].store (noChoice);
        apply (macro, item);
        if (onMacroApplied != nullptr)
            onMacroApplied();
    }
    else
    {
        deferredItem[macro].store (item);
    }
}

void Macros::runDeferredMacros()
{
    auto appliedAny = false;
    for (std::size_t macro = 0; macro < parameterIds.size(); ++macro)
    {
        const auto item = deferredItem[macro].exchange (noChoice);
        // A choice changed again, or a value restored under a hold, since it was noted: that
        // later state stands.
        if (item == noChoice || item != lastItem[macro].load() || holds.load() > 0)
            continue;
        const juce::ScopedValueSetter<bool> carryingOut (carryingOutDeferred, true);
        apply (macro, item);
        appliedAny = true;
    }
    if (appliedAny && onMacroApplied != nullptr)
        onMacroApplied();
}

void Macros::write (veltrane::Param target, float plainValue)
{
    if (auto* parameter = parameters[veltrane::index (target)])
        veltrane::writePlainValue (*parameter, plainValue);
}

void Macros::apply (std::size_t macro, int item)
{
    using veltrane::Param;
    const auto index = static_cast<std::size_t> (item);
    switch (macro)
    {
        case 0:
        {
            const auto& row = eqPresets[index];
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
            write (Param::delayReverse, item == reverseModeIndex ? 1.0f : 0.0f);
            break;
        }
    }
}
