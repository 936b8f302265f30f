#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

/** Raises a stereo signal by an octave: two read heads run through a short ring at twice the
    speed of the writes, half a window apart, each faded in and out with a triangle so that the
    jump of a head back to the start of its window is never heard. About 25 ms of latency. */
class OctaveShifter
{
public:
    static constexpr double windowSeconds = 0.05;

    void prepare (double sampleRate)
    {
        window = std::max (8, static_cast<int> (windowSeconds * (sampleRate > 0.0 ? sampleRate : 44100.0)) / 2 * 2);
        for (auto& ring : rings)
            ring.assign (static_cast<std::size_t> (window + 1), 0.0f);
        reset();
    }

    void reset() noexcept
    {
        for (auto& ring : rings)
            std::fill (ring.begin(), ring.end(), 0.0f);
        writeIndex = 0;
        counter = 0;
    }

    /** In place over numSamples of two channels. */
    void process (float* left, float* right, int numSamples) noexcept
    {
        const auto length = static_cast<int> (rings[0].size());
        if (length < 2)
            return;

        const auto half = window / 2;
        const auto scale = 2.0f / static_cast<float> (window);
        for (int i = 0; i < numSamples; ++i)
        {
            rings[0][static_cast<std::size_t> (writeIndex)] = left[i];
            rings[1][static_cast<std::size_t> (writeIndex)] = right[i];

            // Head a is `window - counter` behind the write and closes in by one sample per
            // sample, so it reads two input samples per output sample.
            const auto counterB = counter + half < window ? counter + half : counter + half - window;
            const auto gainA = 1.0f - std::abs (scale * static_cast<float> (counter) - 1.0f);
            const auto gainB = 1.0f - gainA;
            auto readA = writeIndex - (window - counter);
            if (readA < 0)
                readA += length;
            auto readB = writeIndex - (window - counterB);
            if (readB < 0)
                readB += length;

            for (std::size_t c = 0; c < rings.size(); ++c)
            {
                const auto& ring = rings[c];
                const auto out = gainA * ring[static_cast<std::size_t> (readA)] + gainB * ring[static_cast<std::size_t> (readB)];
                (c == 0 ? left : right)[i] = out;
            }

            if (++writeIndex >= length)
                writeIndex = 0;
            if (++counter >= window)
                counter = 0;
        }
    }

private:
    std::array<std::vector<float>, 2> rings;
    int window = 8, writeIndex = 0, counter = 0;
};
