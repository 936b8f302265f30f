/*
 * Runs the signal through three band-pass sections in parallel and writes back their sum, each
 * section weighted by its gain. setTuning must design the sections before process, and every
 * section filters its own fresh copy of the input.
 */
#include "FormantFilter.h"

#include "BiquadDesigns.h"
#include <juce_dsp/juce_dsp.h>

#include <algorithm>

float FormantFilter::formantQ (float resonance) noexcept
{
    // For example, a resonance of 0.1 gives a Q of 2.15 and 18 gives 29; the clamp holds Q within
    // 2 to 29.
    return std::clamp (2.0f + 1.5f * resonance, 2.0f, 29.0f);
}

float FormantFilter::formantFrequency (int k, float tuningHz, double sampleRate) noexcept
{
    const auto f = tuningHz * ratios[static_cast<std::size_t> (k)];
    // At 44100 Hz the ceiling is 21609 Hz; a tuning of 1000 Hz puts formant 2 at 3340 Hz.
    return std::clamp (f, 20.0f, static_cast<float> (0.49 * sampleRate));
}

void FormantFilter::reset() noexcept
{
    for (auto& formant : states)
        for (auto& channel : formant[0])
            channel.reset();
}

void FormantFilter::setTuning (double sampleRate, float tuningHz, float resonance) noexcept
{
    const auto q = formantQ (resonance);
    for (int k = 0; k < numFormants; ++k)
        sections[static_cast<std::size_t> (k)][0] = veltrane::designs::bandPass (sampleRate, formantFrequency (k, tuningHz, sampleRate), q);
}

void FormantFilter::process (float* left, float* right, int numSamples) noexcept
{
    constexpr int chunk = 64;
    // Stack buffers of one chunk keep process free of allocation for any numSamples.
    alignas (16) float bandL[chunk], bandR[chunk], sumL[chunk], sumR[chunk];

    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto n = std::min (chunk, numSamples - start);
        std::fill_n (sumL, n, 0.0f);
        std::fill_n (sumR, n, 0.0f);

        for (std::size_t k = 0; k < numFormants; ++k)
        {
            std::copy_n (left + start, n, bandL);
            if (right != nullptr)
            {
                std::copy_n (right + start, n, bandR);
                veltrane::processStereoCascade (bandL, bandR, n, sections[k], states[k]);
            }
            else
            {
                // A mono signal uses only channel 0's state.
                veltrane::processMonoCascade (bandL, n, sections[k], states[k], 0);
            }

            for (int i = 0; i < n; ++i)
                sumL[i] += gains[k] * bandL[i];
            if (right != nullptr)
                for (int i = 0; i < n; ++i)
                    sumR[i] += gains[k] * bandR[i];
        }

        std::copy_n (sumL, n, left + start);
        if (right != nullptr)
            std::copy_n (sumR, n, right + start);
    }

    for (auto& formant : states)
        for (auto& channel : formant[0])
            channel.snapToZero();
}
