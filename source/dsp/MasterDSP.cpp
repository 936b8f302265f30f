#include "MasterDSP.h"

#include <cmath>

void MasterDSP::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    glueEnvelope = 0.0f;
}

void MasterDSP::reset() noexcept
{
    glueEnvelope = 0.0f;
    dryToneState = { 0.0f, 0.0f };
}

void MasterDSP::mix (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>& wet, int numSamples, const MixSettings& settings) noexcept
{
    const auto numChannels = main.getNumChannels();
    if (numChannels < 1 || numSamples < 1)
        return;

    // A balance control: the centre keeps both sides at full level.
    const auto p = 2.0f * (settings.panX - 0.5f);
    const std::array<float, 2> panGain { p <= 0.0f ? 1.0f : 1.0f - p, p >= 0.0f ? 1.0f : 1.0f + p };

    const auto t = 2.0f * (settings.tiltY - 0.5f);
    const auto amount = std::abs (t);

    for (int c = 0; c < std::min (numChannels, 2); ++c)
    {
        auto* samples = main.getWritePointer (c);
        const auto* wetSamples = wet.getReadPointer (std::min (c, wet.getNumChannels() - 1));
        const auto gain = panGain[static_cast<std::size_t> (c)] * settings.dryGain;
        auto& lp = dryToneState[static_cast<std::size_t> (c)];

        // The tilt filter runs even with the dry signal off, so its state stays current.
        for (int i = 0; i < numSamples; ++i)
        {
            const auto x = samples[i];
            lp += 0.15f * (x - lp);
            const auto y = t >= 0.0f ? x * (1.0f - amount) + lp * amount
                                     : x * (1.0f - amount) + (2.0f * x - lp) * amount;
            samples[i] = y * gain + wetSamples[i] * settings.wetGain;
        }
    }
}

float MasterDSP::widthFactor (float coreX, float width, int motionTarget, float motionValue) noexcept
{
    auto wf = (1.2f * coreX + 0.6f) * width;
    if (motionTarget == motionTargetWidth)
        wf *= 1.0f + 0.3f * motionValue;
    return wf;
}

void MasterDSP::applyWidth (juce::AudioBuffer<float>& main, int numSamples, float wf) noexcept
{
    if (main.getNumChannels() < 2 || numSamples < 1 || wf == 1.0f)
        return;

    auto* left = main.getWritePointer (0);
    auto* right = main.getWritePointer (1);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto mid = (left[i] + right[i]) * 0.5f;
        const auto side = (left[i] - right[i]) * 0.5f * wf;
        left[i] = mid + side;
        right[i] = mid - side;
    }
}

float MasterDSP::saturateSample (float y, int style, float s) noexcept
{
    if (s <= 0.001f)
        return y;

    const auto tanhCurve = [y] (float k)
    { return std::tanh (k * y) / k; };
    switch (style)
    {
        case softTube:
            return tanhCurve (1.0f + 3.0f * s);
        case tape:
        {
            // Not limited beyond its peak at k * y = 1: it folds back, as the style intends.
            const auto ky = (1.0f + s) * y;
            return ky - ky * ky * ky / 3.0f;
        }
        case wideCinema:
            return tanhCurve (1.0f + 1.5f * s);
        case vintagePedal:
            return tanhCurve (1.0f + 2.0f * s);
        default:
            return y;
    }
}

void MasterDSP::processMaster (juce::AudioBuffer<float>& main, int numSamples, float saturate, float glue, int style) noexcept
{
    const auto numChannels = main.getNumChannels();
    if (numChannels < 1 || numSamples < 1)
        return;

    const auto release = sampleRate > 0.0 ? static_cast<float> (std::exp (-1.0 / (0.05 * sampleRate))) : 0.0f;
    const auto glueOn = glue > 0.001f;
    const auto exponent = -0.4f * glue;
    const auto shapes = style != clean && saturate > 0.001f;
    auto* const* channels = main.getArrayOfWritePointers();

    for (int i = 0; i < numSamples; ++i)
    {
        auto gg = 1.0f;
        if (glueOn)
        {
            const auto a = std::abs (channels[0][i]);
            glueEnvelope = a > glueEnvelope ? a : glueEnvelope * release;
            if (glueEnvelope > glueThreshold)
                gg = std::pow (8.0f * glueEnvelope, exponent);
        }

        for (int c = 0; c < numChannels; ++c)
        {
            auto y = channels[c][i] * gg;
            if (shapes)
                y = saturateSample (y, style, saturate);
            channels[c][i] = y;
        }
    }
}
