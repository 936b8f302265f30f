#include "Randomizer.h"

namespace
{
// Normalised value in, clamped, written as a complete gesture so hosts record the press; the
// framework snaps the stored value to the parameter's step.
void write (juce::AudioProcessorValueTreeState& parameters, const juce::String& id, float normalised)
{
    auto* parameter = parameters.getParameter (id);
    if (parameter == nullptr)
        return;

    const auto value = juce::jlimit (0.0f, 1.0f, normalised);
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (value);
    parameter->endChangeGesture();
}

// 0.15 to 0.85: away from the edges of the field.
float central (float r) { return 0.5f + 0.35f * (2.0f * r - 1.0f); }
} // namespace

void Randomizer::randomize (juce::AudioProcessorValueTreeState& parameters, std::atomic<bool>& resetRequested)
{
    static constexpr const char* nodes[] { "zurovorez.dry", "zurovorez.voiceA", "zurovorez.voiceB", "zurovorez.dual", "zurovorez.delay", "zurovorez.shimmer", "zurovorez.core" };

    for (const juce::String node : nodes)
    {
        // Voice A keeps to the left of the field, voice B to the right.
        const auto r = rng.nextFloat();
        const auto x = node == "zurovorez.voiceA"   ? 0.4f * r
                       : node == "zurovorez.voiceB" ? 0.6f + 0.4f * r
                                                    : central (r);
        write (parameters, node + ".x", x);
        write (parameters, node + ".y", central (rng.nextFloat()));
        write (parameters, node + ".z", central (rng.nextFloat()));
    }

    struct Range
    {
        const char* id;
        float offset, span;
    };
    static constexpr Range effects[] {
        { "space.shimmer", 0.0f, 0.5f },
        { "space.modDepth", 0.1f, 0.3f },
        { "delay.feedback", 0.0f, 0.5f },
        { "delay.tone", 0.3f, 0.5f },
        { "delay.width", 0.4f, 0.5f },
        { "dual.detune", 0.0f, 0.4f },
        { "dual.width", 0.4f, 0.55f },
        { "dual.drift", 0.0f, 0.45f },
        { "harmony.spread", 0.4f, 0.5f },
        { "harmony.humanize", 0.15f, 0.35f },
        { "harmony.formant", 0.3f, 0.4f },
    };
    for (const auto& effect : effects)
        write (parameters, effect.id, effect.offset + effect.span * rng.nextFloat());

    // Last, so that a changed mode runs its macro over the feedback and tone drawn above.
    const auto item = delayModeItems[rng.nextInt (3)];
    write (parameters, "delay.mode", static_cast<float> (item) / 4.0f);

    resetRequested.store (true);
}
