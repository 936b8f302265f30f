#include "FilterDSP.h"

#include "FastMath.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>

namespace
{
using Designs = juce::dsp::IIR::ArrayCoefficients<float>;
using veltrane::BiquadCoefficients;

template <std::size_t N>
void resetStates (std::array<FilterDSP::SectionState, N>& states) noexcept
{
    for (auto& section : states)
        for (auto& channel : section)
            channel.reset();
}

/** Runs sections in series over channels 0 and 1 (or 0 alone); the states are then flushed
    near zero as the framework's filters flush them after every block. */
template <std::size_t N>
void runSections (float* left, float* right, int numSamples, const std::array<BiquadCoefficients, N>& coefficients, std::array<FilterDSP::SectionState, N>& states) noexcept
{
    if (right != nullptr)
        veltrane::processStereoCascade (left, right, numSamples, coefficients, states);
    else
        veltrane::processMonoCascade (left, numSamples, coefficients, states, 0);

    for (auto& section : states)
    {
        section[0].snapToZero();
        if (right != nullptr)
            section[1].snapToZero();
    }
}
} // namespace

FilterDSP::FilterDSP()
{
    // Sections must exist before the first block even if a host skips preparation.
    prepare (sampleRate, blockSize);
}

void FilterDSP::prepare (double newSampleRate, int newBlockSize)
{
    sampleRate = newSampleRate;
    blockSize = newBlockSize;
    channelCount = 2;

    // Every section starts from a 1 kHz low-pass until its type first plays.
    const auto initial = BiquadCoefficients::fromDesign (Designs::makeLowPass (sampleRate > 0.0 ? sampleRate : 44100.0, 1000.0f, 0.7071f));
    for (auto* coefficients : { &lowPassCoefficients, &highPassCoefficients, &bandPassCoefficients, &notchCoefficients })
        (*coefficients)[0] = initial;

    reset();
}

void FilterDSP::reset() noexcept
{
    resetStates (lowPassStates);
    resetStates (highPassStates);
    resetStates (bandPassStates);
    resetStates (notchStates);
    envelope = 0.0f;
}

float FilterDSP::modulatedCutoff (float cutoffHz, float motionValue, int motionTarget) noexcept
{
    if (motionTarget != 0)
        return cutoffHz;

    const auto fc = cutoffHz * (1.0f + 0.4f * motionValue);
    if (fc < 80.0f)
        return 80.0f;
    return fc > 18000.0f ? 18000.0f : fc;
}

float FilterDSP::designFrequency (float cutoffHz, double sampleRate) noexcept
{
    if (cutoffHz < 20.0f)
        return 20.0f;
    return juce::jmin (cutoffHz, static_cast<float> (0.49 * sampleRate));
}

float FilterDSP::limitedQ (float resonance) noexcept
{
    if (resonance < 0.1f)
        return 0.1f;
    return juce::jmin (resonance, 18.0f);
}

float FilterDSP::driveSample (float sample, float drive) noexcept
{
    const auto d = 1.0f + 8.0f * drive;
    return std::tanh (d * sample) / d;
}

void FilterDSP::updateCoefficients (int type, float frequency, float q) noexcept
{
    // Only the coefficients change: the section states carry on, so a cutoff sweep does not
    // click.
    switch (type)
    {
        case lowPass12:
        case lowPass24:
            lowPassCoefficients[0] = BiquadCoefficients::fromDesign (Designs::makeLowPass (sampleRate, frequency, q));
            break;
        case highPass:
            highPassCoefficients[0] = BiquadCoefficients::fromDesign (Designs::makeHighPass (sampleRate, frequency, q));
            break;
        case bandPass:
            bandPassCoefficients[0] = BiquadCoefficients::fromDesign (Designs::makeBandPass (sampleRate, frequency, q));
            break;
        case notch:
            notchCoefficients[0] = BiquadCoefficients::fromDesign (Designs::makeNotch (sampleRate, frequency, q));
            break;
        default:
            break;
    }
}

void FilterDSP::process (juce::AudioBuffer<float>& buffer, int numSamples, const Settings& settings, float motionValue, int motionTarget) noexcept
{
    if (! settings.enabled || sampleRate <= 0.0)
        return;

    const auto fc = modulatedCutoff (settings.cutoffHz, motionValue, motionTarget);
    const auto frequency = designFrequency (fc, sampleRate);
    const auto q = limitedQ (settings.resonance);
    updateCoefficients (settings.type, frequency, q);

    const auto numChannels = buffer.getNumChannels();
    if (numSamples <= 0 || numChannels <= 0)
        return;

    // The sections hold states for the two prepared channels; any further channel is silent
    // by the time it gets here.
    auto* left = buffer.getWritePointer (0);
    auto* right = juce::jmin (numChannels, channelCount) > 1 ? buffer.getWritePointer (1) : nullptr;

    if (settings.drive > 0.001f)
    {
        using veltrane::simd::Float4;
        const auto d = 1.0f + 8.0f * settings.drive;
        const auto dv = Float4::broadcast (d);
        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);
            int i = 0;
            for (; i + 4 <= numSamples; i += 4)
                (veltrane::fastmath::tanh (dv * Float4::load (samples + i)) / dv).store (samples + i);
            for (; i < numSamples; ++i)
                samples[i] = driveSample (samples[i], settings.drive);
        }
    }

    switch (settings.type)
    {
        case lowPass12:
        {
            // The first low-pass section alone.
            std::array<SectionState, 1> first { lowPassStates[0] };
            runSections (left, right, numSamples, lowPassCoefficients, first);
            lowPassStates[0] = first[0];
            break;
        }
        case lowPass24:
        {
            const std::array<veltrane::BiquadCoefficients, 2> both { lowPassCoefficients[0], lowPassCoefficients[0] };
            runSections (left, right, numSamples, both, lowPassStates);
            break;
        }
        case highPass:
            runSections (left, right, numSamples, highPassCoefficients, highPassStates);
            break;
        case bandPass:
            runSections (left, right, numSamples, bandPassCoefficients, bandPassStates);
            break;
        case notch:
            runSections (left, right, numSamples, notchCoefficients, notchStates);
            break;
        default:
            break; // comb and formant: the drive is the whole effect
    }
}
