#include "FilterDSP.h"

#include "FastMath.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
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

    for (auto& lane : lanes)
        lane.combFilter.prepare (sampleRate);
    follower.prepare (sampleRate);
    frames.assign (static_cast<std::size_t> (std::max (1, newBlockSize) / sweepPiece + 2), Frame { 0, 0.0f });
    frameCount = 0;

    reset();
}

void FilterDSP::Lane::reset() noexcept
{
    resetStates (lowPass);
    resetStates (highPass);
    resetStates (bandPass);
    resetStates (notch);
    combFilter.reset();
    formantFilter.reset();
}

void FilterDSP::reset() noexcept
{
    for (auto& lane : lanes)
        lane.reset();
    follower.reset();
    envelope = 0.0f;
    seriesRan = false;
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

float FilterDSP::envelopeCutoff (float cutoffHz, float envAmount, float normalisedLevel) noexcept
{
    return cutoffHz * std::exp2 (sweepOctaves * std::clamp (envAmount, -1.0f, 1.0f) * std::clamp (normalisedLevel, 0.0f, 1.0f));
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

void FilterDSP::process (juce::AudioBuffer<float>& buffer, int numSamples, const Settings& settings, float motionValue, int motionTarget) noexcept
{
    if (! settings.enabled || sampleRate <= 0.0)
    {
        seriesThisBlock = false;
        seriesRan = false;
        return;
    }

    blockType = settings.type;
    blockQ = limitedQ (settings.resonance);
    blockResonance = settings.resonance;
    blockDrive = settings.drive;
    seriesThisBlock = settings.series;
    if (! seriesThisBlock)
        seriesRan = false;

    const auto fc = modulatedCutoff (settings.cutoffHz, motionValue, motionTarget);
    const auto numChannels = buffer.getNumChannels();
    frameCount = 0;

    if (std::abs (settings.envAmount) < 0.0005f)
    {
        // No sweep: one cutoff for the whole block, and the follower rests.
        follower.reset();
        envelope = 0.0f;
        const auto frequency = designFrequency (fc, sampleRate);
        frames[0] = { std::max (0, numSamples), frequency };
        frameCount = 1;
        if (numSamples > 0 && numChannels > 0)
            runPiece (lanes[0], buffer, numChannels, 0, numSamples, frequency);
        else
            setCoefficients (frequency);
        return;
    }

    if (numSamples <= 0 || numChannels <= 0)
        return;

    // The follower listens to the filter's input, before the drive; each piece gets the cutoff
    // of the level reached by its end.
    const auto maxFrames = static_cast<int> (frames.size());
    auto piece = std::max (sweepPiece, (numSamples + maxFrames - 1) / maxFrames);
    piece = (piece + 3) / 4 * 4;
    const auto* left = buffer.getReadPointer (0);
    const auto* right = numChannels > 1 ? buffer.getReadPointer (1) : nullptr;

    for (int start = 0; start < numSamples && frameCount < maxFrames; start += piece)
    {
        const auto n = std::min (piece, numSamples - start);
        const auto level = follower.process (left + start, right != nullptr ? right + start : nullptr, n);
        const auto frequency = designFrequency (envelopeCutoff (fc, settings.envAmount, EnvelopeFollower::normalised (level)), sampleRate);
        frames[static_cast<std::size_t> (frameCount++)] = { n, frequency };
        runPiece (lanes[0], buffer, numChannels, start, n, frequency);
    }
    envelope = follower.getLevel();
}

void FilterDSP::processSeries (juce::AudioBuffer<float>& bus, int numSamples) noexcept
{
    if (! seriesThisBlock || frameCount == 0 || numSamples <= 0 || bus.getNumChannels() <= 0)
        return;

    // Coming into series: the wet path starts without the memory of its last time.
    if (! seriesRan)
        lanes[1].reset();
    seriesRan = true;

    const auto channels = std::min (2, bus.getNumChannels());
    int start = 0;
    for (int k = 0; k < frameCount && start < numSamples; ++k)
    {
        const auto& frame = frames[static_cast<std::size_t> (k)];
        const auto n = std::min (frame.length, numSamples - start);
        runPiece (lanes[1], bus, channels, start, n, frame.frequency);
        start += n;
    }
}

void FilterDSP::setCoefficients (float frequency) noexcept
{
    // Only the coefficients change: the section states carry on, so a cutoff sweep does not
    // click.
    switch (blockType)
    {
        case lowPass12:
        case lowPass24:
            lowPassCoefficients[0] = BiquadCoefficients::fromDesign (Designs::makeLowPass (sampleRate, frequency, blockQ));
            break;
        case highPass:
            highPassCoefficients[0] = BiquadCoefficients::fromDesign (Designs::makeHighPass (sampleRate, frequency, blockQ));
            break;
        case bandPass:
            bandPassCoefficients[0] = BiquadCoefficients::fromDesign (Designs::makeBandPass (sampleRate, frequency, blockQ));
            break;
        case notch:
            notchCoefficients[0] = BiquadCoefficients::fromDesign (Designs::makeNotch (sampleRate, frequency, blockQ));
            break;
        default:
            break;
    }
}

void FilterDSP::runPiece (Lane& lane, juce::AudioBuffer<float>& buffer, int channels, int start, int length, float frequency) noexcept
{
    setCoefficients (frequency);
    if (blockType == formant)
        lane.formantFilter.setTuning (sampleRate, frequency, blockResonance);

    // The sections hold states for the two prepared channels; any further channel is silent
    // by the time it gets here.
    auto* left = buffer.getWritePointer (0) + start;
    auto* right = juce::jmin (channels, channelCount) > 1 ? buffer.getWritePointer (1) + start : nullptr;

    if (blockDrive > 0.001f)
    {
        using veltrane::simd::Float4;
        const auto d = 1.0f + 8.0f * blockDrive;
        const auto dv = Float4::broadcast (d);
        for (int channel = 0; channel < channels; ++channel)
        {
            auto* samples = buffer.getWritePointer (channel) + start;
            int i = 0;
            for (; i + 4 <= length; i += 4)
                (veltrane::fastmath::tanh (dv * Float4::load (samples + i)) / dv).store (samples + i);
            for (; i < length; ++i)
                samples[i] = driveSample (samples[i], blockDrive);
        }
    }

    switch (blockType)
    {
        case lowPass12:
        {
            // The first low-pass section alone.
            std::array<SectionState, 1> first { lane.lowPass[0] };
            runSections (left, right, length, lowPassCoefficients, first);
            lane.lowPass[0] = first[0];
            break;
        }
        case lowPass24:
        {
            const std::array<veltrane::BiquadCoefficients, 2> both { lowPassCoefficients[0], lowPassCoefficients[0] };
            runSections (left, right, length, both, lane.lowPass);
            break;
        }
        case highPass:
            runSections (left, right, length, highPassCoefficients, lane.highPass);
            break;
        case bandPass:
            runSections (left, right, length, bandPassCoefficients, lane.bandPass);
            break;
        case notch:
            runSections (left, right, length, notchCoefficients, lane.notch);
            break;
        case comb:
            lane.combFilter.process (left, right, length, frequency, CombFilter::feedbackFor (blockResonance));
            break;
        case formant:
            lane.formantFilter.process (left, right, length);
            break;
        default:
            break; // an unknown type: the drive alone
    }
}
