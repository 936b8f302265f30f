/*
 * Turns the motion modulator's type into one value per block. Step and Random advance one shared
 * random curve by the block's cycles. Envelope carries its follower level across blocks, which
 * reset() clears. Its attack and release are derived from the rate given to prepare().
 */
#include "MotionSource.h"

#include "MotionModulator.h"

#include <algorithm>
#include <cmath>

float MotionSource::lfoShape (float phase, float shape) noexcept
{
    const auto sine = veltrane::motion::valueAt (phase, 1.0f);
    // Below this shape the exact sine is returned, so shape 0 matches valueAt.
    if (shape < 0.0005f)
        return sine;

    // Triangle and square in step with the sine: 0 at phase 0, +1 in the first half.
    const auto triangle = phase < 0.25f ? 4.0f * phase : (phase < 0.75f ? 2.0f - 4.0f * phase : 4.0f * phase - 4.0f);
    const auto square = phase < 0.5f ? 1.0f : -1.0f;
    const auto s = std::clamp (shape, 0.0f, 1.0f);
    // Shape 0.25 lies halfway from sine to triangle; shape 0.75 lies halfway from triangle to
    // square.
    if (s <= 0.5f)
        return sine + (triangle - sine) * (2.0f * s);
    return triangle + (square - triangle) * (2.0f * s - 1.0f);
}

void MotionSource::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
}

void MotionSource::reset() noexcept
{
    level = 0.0f;
    randomCurve.reset();
}

float MotionSource::followInput (const juce::AudioBuffer<float>& input, int numSamples, double rateHz) noexcept
{
    // Written as a negation so that a NaN rate also keeps the held level.
    if (! (sampleRate > 0.0) || numSamples <= 0 || input.getNumChannels() <= 0)
        return level;

    // Rises within a few ms; falls over one period of the rate (10 ms to 5 s).
    const auto releaseSeconds = std::clamp (rateHz > 0.0 ? 1.0 / rateHz : 5.0, 0.01, 5.0);
    // At 48 kHz this is 1 - exp(-1/240), about 0.0042 per sample.
    const auto attack = static_cast<float> (1.0 - std::exp (-1.0 / (static_cast<double> (envelopeAttackMs) * 0.001 * sampleRate)));
    const auto release = static_cast<float> (1.0 - std::exp (-1.0 / (releaseSeconds * sampleRate)));

    const auto* left = input.getReadPointer (0);
    // A mono buffer reads its one channel twice.
    const auto* right = input.getNumChannels() > 1 ? input.getReadPointer (1) : left;
    auto l = level;
    for (int i = 0; i < numSamples; ++i)
    {
        const auto peak = std::max (std::abs (left[i]), std::abs (right[i]));
        l += (peak > l ? attack : release) * (peak - l);
    }
    level = l;
    return l;
}

float MotionSource::blockValue (int type, float shape, float phase, double cycles, double rateHz, float depth, const juce::AudioBuffer<float>& input, int numSamples) noexcept
{
    switch (type)
    {
        case envelope:
        {
            const auto l = followInput (input, numSamples, rateHz);
            // In double: the float log10f's last bits differ between C library versions.
            const auto db = l > 0.0f ? static_cast<float> (20.0 * std::log10 (static_cast<double> (l))) : envelopeFloorDb;
            // A level of 0.1 is -20 dB, which maps to (-20 + 60) / 60, about 0.67 × depth.
            // Anything at or below -60 dB gives 0.
            return depth * std::clamp ((db - envelopeFloorDb) / -envelopeFloorDb, 0.0f, 1.0f);
        }
        case step:
            // Step and Random both move the same curve, so switching between them continues it.
            randomCurve.advance (cycles);
            return depth * randomCurve.point();
        case random:
            randomCurve.advance (cycles);
            return depth * randomCurve.value();
        case orbit:
            return veltrane::motion::valueAt (phase, depth);
        case lfo:
        default:
            if (shape < 0.0005f)
                return veltrane::motion::valueAt (phase, depth);
            return lfoShape (phase, shape) * depth;
    }
}
