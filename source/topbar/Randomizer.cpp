#include "Randomizer.h"

#include "processor/ParameterIds.h"

namespace
{
using veltrane::Param;

// Normalised value in, clamped, written as a complete gesture so hosts record the press; the
// framework snaps the stored value to the parameter's step.
void write (juce::AudioProcessorValueTreeState& parameters, Param p, float normalised)
{
    auto* parameter = parameters.getParameter (veltrane::parameterId (p));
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
    struct Sphere
    {
        Param x, y, z;
    };
    static constexpr Sphere spheres[] {
        { Param::dryX, Param::dryY, Param::dryZ },
        { Param::voiceAX, Param::voiceAY, Param::voiceAZ },
        { Param::voiceBX, Param::voiceBY, Param::voiceBZ },
        { Param::dualX, Param::dualY, Param::dualZ },
        { Param::delayX, Param::delayY, Param::delayZ },
        { Param::shimmerX, Param::shimmerY, Param::shimmerZ },
        { Param::coreX, Param::coreY, Param::coreZ },
    };

    for (const auto& sphere : spheres)
    {
        // Voice A keeps to the left of the field, voice B to the right.
        const auto r = rng.nextFloat();
        const auto x = sphere.x == Param::voiceAX   ? 0.4f * r
                       : sphere.x == Param::voiceBX ? 0.6f + 0.4f * r
                                                    : central (r);
        write (parameters, sphere.x, x);
        write (parameters, sphere.y, central (rng.nextFloat()));
        write (parameters, sphere.z, central (rng.nextFloat()));
    }

    struct Range
    {
        Param parameter;
        float offset, span;
    };
    static constexpr Range effects[] {
        { Param::spaceShimmer, 0.0f, 0.5f },
        { Param::spaceModDepth, 0.1f, 0.3f },
        { Param::delayFeedback, 0.0f, 0.5f },
        { Param::delayTone, 0.3f, 0.5f },
        { Param::delayWidth, 0.4f, 0.5f },
        { Param::dualDetune, 0.0f, 0.4f },
        { Param::dualWidth, 0.4f, 0.55f },
        { Param::dualDrift, 0.0f, 0.45f },
        { Param::harmonySpread, 0.4f, 0.5f },
        { Param::harmonyHumanize, 0.15f, 0.35f },
        { Param::harmonyFormant, 0.3f, 0.4f },
    };
    for (const auto& effect : effects)
        write (parameters, effect.parameter, effect.offset + effect.span * rng.nextFloat());

    // Last, so that a changed mode runs its macro over the feedback and tone drawn above.
    const auto item = delayModeItems[rng.nextInt (3)];
    write (parameters, Param::delayMode, static_cast<float> (item) / 4.0f);

    resetRequested.store (true);
}
