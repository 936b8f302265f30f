#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

/** A feedback comb for up to two channels: y[n] = x[n] + g y[n - D], with D = sample rate /
    tuning (fractional, read with linear interpolation), so it rings at the tuning and at every
    multiple of it. The output is scaled by sqrt (1 - g^2), which keeps the level of a broadband
    input about where it was. */
class CombFilter
{
public:
    static constexpr float lowestTuningHz = 20.0f;
    static constexpr float maxFeedback = 0.95f;

    /** Feedback from the filter's resonance (0.1 to 18): 0.7 gives about 0.39, 18 about 0.90. */
    static float feedbackFor (float resonance) noexcept
    {
        const auto q = std::max (resonance, 0.0f);
        return std::min (maxFeedback, maxFeedback * q / (q + 1.0f));
    }

    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate > 0.0 ? newSampleRate : 44100.0;
        const auto length = static_cast<std::size_t> (std::ceil (sampleRate / static_cast<double> (lowestTuningHz))) + 3;
        for (auto& line : lines)
            line.assign (length, 0.0f);
        writeIndex = 0;
    }

    void reset() noexcept
    {
        for (auto& line : lines)
            std::fill (line.begin(), line.end(), 0.0f);
        writeIndex = 0;
    }

    /** In place over numSamples of one or two channels (`right` may be null). */
    void process (float* left, float* right, int numSamples, float tuningHz, float feedback) noexcept
    {
        const auto length = static_cast<int> (lines[0].size());
        if (length < 4 || numSamples <= 0)
            return;

        const auto delay = std::clamp (static_cast<float> (sampleRate / static_cast<double> (std::max (tuningHz, lowestTuningHz))), 1.0f, static_cast<float> (length - 2));
        const auto whole = static_cast<int> (delay);
        const auto fraction = delay - static_cast<float> (whole);
        const auto g = std::clamp (feedback, 0.0f, maxFeedback);
        const auto outputGain = std::sqrt (1.0f - g * g);
        auto& lineL = lines[0];
        auto& lineR = lines[1];

        for (int i = 0; i < numSamples; ++i)
        {
            // y[n - D] lies between the samples whole and whole + 1 behind.
            auto i0 = writeIndex - whole;
            if (i0 < 0)
                i0 += length;
            auto i1 = i0 - 1;
            if (i1 < 0)
                i1 += length;

            const auto index = static_cast<std::size_t> (writeIndex);
            const auto delayedL = lineL[static_cast<std::size_t> (i0)] * (1.0f - fraction) + lineL[static_cast<std::size_t> (i1)] * fraction;
            const auto yL = left[i] + g * delayedL;
            lineL[index] = yL;
            left[i] = yL * outputGain;

            if (right != nullptr)
            {
                const auto delayedR = lineR[static_cast<std::size_t> (i0)] * (1.0f - fraction) + lineR[static_cast<std::size_t> (i1)] * fraction;
                const auto yR = right[i] + g * delayedR;
                lineR[index] = yR;
                right[i] = yR * outputGain;
            }

            if (++writeIndex >= length)
                writeIndex = 0;
        }
    }

private:
    double sampleRate = 44100.0;
    std::array<std::vector<float>, 2> lines;
    int writeIndex = 0;
};
