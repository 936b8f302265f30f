#include "FilterDSP.h"

#include <cmath>

namespace
{
using Designs = juce::dsp::IIR::ArrayCoefficients<float>;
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

    // A second-order design before the per-channel states are built, so the states are sized
    // for it and changing coefficients later never reallocates.
    const auto initial = Designs::makeLowPass (sampleRate > 0.0 ? sampleRate : 44100.0, 1000.0f, 0.7071f);
    for (auto* section : { &lowPassChain.get<0>(), &lowPassChain.get<1>(), &highPassSection, &bandPassSection, &notchSection })
        *section->state = initial;

    const juce::dsp::ProcessSpec spec { sampleRate, static_cast<juce::uint32> (juce::jmax (1, blockSize)), static_cast<juce::uint32> (channelCount) };
    lowPassChain.prepare (spec);
    highPassSection.prepare (spec);
    bandPassSection.prepare (spec);
    notchSection.prepare (spec);
    envelope = 0.0f;
}

void FilterDSP::reset() noexcept
{
    lowPassChain.reset();
    highPassSection.reset();
    bandPassSection.reset();
    notchSection.reset();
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
    // Coefficients are written into the existing objects: the section states carry on, so a
    // cutoff sweep does not click.
    switch (type)
    {
        case lowPass12:
        case lowPass24:
        {
            const auto design = Designs::makeLowPass (sampleRate, frequency, q);
            *lowPassChain.get<0>().state = design;
            *lowPassChain.get<1>().state = design;
            break;
        }
        case highPass:
            *highPassSection.state = Designs::makeHighPass (sampleRate, frequency, q);
            break;
        case bandPass:
            *bandPassSection.state = Designs::makeBandPass (sampleRate, frequency, q);
            break;
        case notch:
            *notchSection.state = Designs::makeNotch (sampleRate, frequency, q);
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

    if (settings.drive > 0.001f)
        for (int channel = 0; channel < numChannels; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel);
            for (int i = 0; i < numSamples; ++i)
                samples[i] = driveSample (samples[i], settings.drive);
        }

    // The sections hold states for the two prepared channels; any further channel is silent
    // by the time it gets here.
    auto block = juce::dsp::AudioBlock<float> (buffer)
                     .getSubsetChannelBlock (0, static_cast<size_t> (juce::jmin (numChannels, channelCount)))
                     .getSubBlock (0, static_cast<size_t> (numSamples));
    const juce::dsp::ProcessContextReplacing<float> context (block);

    switch (settings.type)
    {
        case lowPass12:
            lowPassChain.get<0>().process (context);
            break;
        case lowPass24:
            lowPassChain.process (context);
            break;
        case highPass:
            highPassSection.process (context);
            break;
        case bandPass:
            bandPassSection.process (context);
            break;
        case notch:
            notchSection.process (context);
            break;
        default:
            break; // comb and formant: the drive is the whole effect
    }
}
