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

    const auto glide = veltrane::LinearSmoother::samplesFor (glideSeconds, sampleRate);
    for (auto* smoother : { &logCutoff, &logResonance, &drive })
        smoother->setRampLength (glide);
    typeFade.setFadeLength (glide);

    reset();
}

void FilterDSP::reset() noexcept
{
    resetStates (lowPassStates);
    resetStates (highPassStates);
    resetStates (bandPassStates);
    resetStates (notchStates);
    envelope = 0.0f;
    snapPending = true;
}

float FilterDSP::modulatedCutoff (float cutoffHz, float motionValue, veltrane::MotionTarget motionTarget) noexcept
{
    if (motionTarget != veltrane::MotionTarget::filter)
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

void FilterDSP::resetType (int type) noexcept
{
    // A type that comes in starts from silence; the low-pass section the two low-pass types
    // share keeps running when one of them hands over to the other.
    const auto sharesFirstSection = fadingType == lowPass12 || fadingType == lowPass24;
    switch (type)
    {
        case lowPass12:
            if (! sharesFirstSection)
                for (auto& channel : lowPassStates[0])
                    channel.reset();
            break;
        case lowPass24:
            for (std::size_t section = sharesFirstSection ? 1 : 0; section < 2; ++section)
                for (auto& channel : lowPassStates[section])
                    channel.reset();
            break;
        case highPass:
            resetStates (highPassStates);
            break;
        case bandPass:
            resetStates (bandPassStates);
            break;
        case notch:
            resetStates (notchStates);
            break;
        default:
            break;
    }
}

void FilterDSP::runType (int type, float* left, float* right, int numSamples) noexcept
{
    switch (type)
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

void FilterDSP::applyDrive (juce::AudioBuffer<float>& buffer, int start, int numSamples, float amount) noexcept
{
    using veltrane::simd::Float4;
    const auto d = 1.0f + 8.0f * amount;
    const auto dv = Float4::broadcast (d);
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel) + start;
        int i = 0;
        for (; i + 4 <= numSamples; i += 4)
            (veltrane::fastmath::tanh (dv * Float4::load (samples + i)) / dv).store (samples + i);
        for (; i < numSamples; ++i)
            samples[i] = driveSample (samples[i], amount);
    }
}

void FilterDSP::process (juce::AudioBuffer<float>& buffer, int numSamples, const Settings& settings, const veltrane::MotionSpan& motion) noexcept
{
    if (! settings.enabled || sampleRate <= 0.0)
        return;

    if (snapPending)
    {
        logCutoff.snapTo (std::log2 (std::max (settings.cutoffHz, 1.0f)));
        logResonance.snapTo (std::log2 (limitedQ (settings.resonance)));
        drive.snapTo (settings.drive);
        activeType = fadingType = settings.type;
        typeFade.snap (true);
        snapPending = false;
    }
    else
    {
        logCutoff.setTarget (std::log2 (std::max (settings.cutoffHz, 1.0f)));
        logResonance.setTarget (std::log2 (limitedQ (settings.resonance)));
        drive.setTarget (settings.drive);

        // A new type fades in over the old one; a further change waits for the fade to end.
        if (settings.type != activeType && ! typeFade.isMoving())
        {
            fadingType = activeType;
            activeType = settings.type;
            resetType (activeType);
            typeFade.snap (false);
            typeFade.setOn (true);
        }
    }

    const auto steady = ! logCutoff.isRamping() && ! logResonance.isRamping() && ! drive.isRamping() && ! typeFade.isMoving()
                        && motion.isSteadyFor (veltrane::MotionTarget::filter);
    if (! steady)
    {
        processGliding (buffer, numSamples, settings, motion);
        return;
    }

    const auto fc = modulatedCutoff (settings.cutoffHz, motion.end.value, motion.end.target);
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
        applyDrive (buffer, 0, numSamples, settings.drive);

    runType (settings.type, left, right, numSamples);
}

void FilterDSP::processGliding (juce::AudioBuffer<float>& buffer, int numSamples, const Settings& settings, const veltrane::MotionSpan& motion) noexcept
{
    const auto numChannels = buffer.getNumChannels();
    if (numSamples <= 0 || numChannels <= 0)
        return;

    auto* left = buffer.getWritePointer (0);
    auto* right = juce::jmin (numChannels, channelCount) > 1 ? buffer.getWritePointer (1) : nullptr;
    const auto lowPassHandOver = (fadingType == lowPass12 || fadingType == lowPass24) && (activeType == lowPass12 || activeType == lowPass24);

    for (int done = 0; done < numSamples;)
    {
        const auto length = std::min (controlStep, numSamples - done);

        // The coefficients of a step are those of its last sample.
        logCutoff.skip (length);
        logResonance.skip (length);
        const auto cutoff = logCutoff.isRamping() ? std::exp2 (logCutoff.getCurrent()) : settings.cutoffHz;
        const auto m = motion.at (veltrane::MotionTarget::filter, static_cast<float> (done + length) / static_cast<float> (numSamples));
        const auto frequency = designFrequency (modulatedCutoff (cutoff, m.value, m.target), sampleRate);
        const auto q = logResonance.isRamping() ? std::exp2 (logResonance.getCurrent()) : limitedQ (settings.resonance);
        updateCoefficients (activeType, frequency, q);
        if (typeFade.isMoving())
            updateCoefficients (fadingType, frequency, q);

        // The drive glides sample by sample; between 0.001 and 0.002 it fades from the untouched
        // signal into its curve, which at 0.001 does not start from the untouched signal.
        if (drive.isRamping())
        {
            drive.fill (driveValues.data(), length);
            for (int channel = 0; channel < numChannels; ++channel)
            {
                auto* samples = buffer.getWritePointer (channel) + done;
                for (int i = 0; i < length; ++i)
                {
                    const auto amount = driveValues[static_cast<std::size_t> (i)];
                    const auto weight = juce::jlimit (0.0f, 1.0f, (amount - 0.001f) * 1000.0f);
                    if (weight > 0.0f)
                        samples[i] += weight * (driveSample (samples[i], amount) - samples[i]);
                }
            }
        }
        else if (settings.drive > 0.001f)
        {
            applyDrive (buffer, done, length, settings.drive);
        }

        auto* l = left + done;
        auto* r = right != nullptr ? right + done : nullptr;
        if (! typeFade.isMoving())
        {
            runType (activeType, l, r, length);
        }
        else
        {
            // The old type's output, the new type's output, and the new one faded in over it.
            std::copy_n (l, length, oldLeft.data());
            if (r != nullptr)
                std::copy_n (r, length, oldRight.data());
            auto* oldR = r != nullptr ? oldRight.data() : nullptr;

            if (lowPassHandOver)
            {
                // One pass: the first section's output is the 12 dB response, the second's the 24.
                std::array<SectionState, 1> first { lowPassStates[0] }, second { lowPassStates[1] };
                runSections (oldLeft.data(), oldR, length, lowPassCoefficients, first);
                std::copy_n (oldLeft.data(), length, l);
                if (r != nullptr)
                    std::copy_n (oldRight.data(), length, r);
                runSections (l, r, length, lowPassCoefficients, second);
                lowPassStates[0] = first[0];
                lowPassStates[1] = second[0];
                if (activeType == lowPass12)
                {
                    // The 12 dB response is the one coming in: swap the roles.
                    for (int i = 0; i < length; ++i)
                        std::swap (l[i], oldLeft[static_cast<std::size_t> (i)]);
                    if (r != nullptr)
                        for (int i = 0; i < length; ++i)
                            std::swap (r[i], oldRight[static_cast<std::size_t> (i)]);
                }
            }
            else
            {
                runType (fadingType, oldLeft.data(), oldR, length);
                runType (activeType, l, r, length);
            }

            typeFade.fill (fadeGains.data(), length);
            for (int i = 0; i < length; ++i)
            {
                const auto g = fadeGains[static_cast<std::size_t> (i)];
                l[i] = oldLeft[static_cast<std::size_t> (i)] + g * (l[i] - oldLeft[static_cast<std::size_t> (i)]);
                if (r != nullptr)
                    r[i] = oldRight[static_cast<std::size_t> (i)] + g * (r[i] - oldRight[static_cast<std::size_t> (i)]);
            }
        }

        done += length;
    }
}
