#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

/** The fundamental of a mono signal, by YIN (de Cheveigné and Kawahara's cumulative mean
    normalised difference) on a copy decimated to about 6 kHz (means of 7 to 8 samples at 44.1
    and 48 kHz, then a low-pass). Fundamentals from
    60 Hz to 1.5 kHz; one estimate per hop of 72 decimated samples (12 ms). Everything is sized
    in prepare: process allocates nothing. */
class PitchTracker
{
public:
    static constexpr float minFrequency = 60.0f, maxFrequency = 1500.0f;
    /** A normalised difference below this at the chosen lag counts as a pitch. */
    static constexpr float voicedThreshold = 0.15f;

    struct Estimate
    {
        float frequency = 0.0f; // Hz, 0 when there is no pitch
        /** 1 minus the normalised difference at the period: near 1 for a clean periodic
            signal, low for noise and chords; 0 for silence. */
        float confidence = 0.0f;
        /** Whether twice, three or four times the period matched much better in the decimated
            comparison: the frequency may be a strong harmonic's over a weak fundamental. */
        bool mayBeHarmonic = false;

        bool isVoiced() const noexcept { return frequency > 0.0f; }
        /** The pitch in MIDI note numbers with fractions (69 = A4 at 440 Hz). */
        float midiPitch() const noexcept { return 69.0f + 12.0f * std::log2 (frequency / 440.0f); }
    };

    void prepare (double sampleRate);
    void reset() noexcept;

    /** Feeds samples; calls onEstimate (const Estimate&, int sampleIndex) for each estimate made,
        with the index of the sample it was made after. */
    template <typename OnEstimate>
    void process (const float* samples, int numSamples, OnEstimate&& onEstimate) noexcept
    {
        // Each decimated sample is the mean of `decimation` input samples, smoothed once more at
        // the decimated rate.
        for (int i = 0; i < numSamples;)
        {
            const auto count = std::min (numSamples - i, decimation - decimationPhase);
            for (int k = 0; k < count; ++k)
                pendingSum += samples[i + k];
            i += count;
            decimationPhase += count;
            if (decimationPhase < decimation)
                continue;

            decimationPhase = 0;
            history[static_cast<std::size_t> (filled++)] = smooth (pendingSum * meanScale);
            pendingSum = 0.0f;
            if (filled < historyLength)
                continue;

            onEstimate (estimate(), i - 1);
            // Keep the newest samples for the next analysis.
            std::copy (history.begin() + hopLength, history.begin() + historyLength, history.begin());
            filled = historyLength - hopLength;
        }
    }

    /** An estimate's frequency refined on the input at its own rate (the decimated copy resolves
        high notes coarsely): the difference function over the lags within a decimation step of
        the estimate's period, followed downhill to its minimum. Where the estimate may be a
        harmonic's and that minimum matches only roughly, two, three and four times the period are
        tried too, and the first that matches far better is taken. `ring` holds the input, sample t at ring[t & mask]; `end` is one past the newest
        sample compared, and the 1/60 s before it and 1/60 s and a little more before those must
        be there too. */
    float refineFrequency (const float* ring, std::uint32_t mask, std::int64_t end, const Estimate& estimate) noexcept;

    /** Estimates below this frequency are left as the decimated comparison found them, unless
        they may be a harmonic's. */
    static constexpr float refineAbove = 300.0f;
    /** Squared difference at a period, as a fraction of the compared samples' energy, above which
        the refinement tries the period's multiples. */
    static constexpr float roughMatch = 0.02f;
    /** How much smaller a multiple's difference must be for the refinement to take it. */
    static constexpr float muchBetterMatch = 0.15f;

    static constexpr int hopLength = 72;

private:
    float smooth (float x) noexcept
    {
        // Transposed direct form II.
        const auto y = b0 * x + s1;
        s1 = b1 * x - a1 * y + s2;
        s2 = b2 * x - a2 * y;
        return y;
    }

    Estimate estimate() noexcept;

    struct Match
    {
        float period; // in input samples
        float error; // squared difference over the refinement window
    };
    /** The best match within a decimation step of a period, followed downhill, over the newest
        `window` samples (a multiple of four), which end refineNewest. */
    Match matchNear (const float* ring, std::uint32_t mask, std::int64_t end, int centre, int window) noexcept;
    /** The smaller squared difference at lags `lag` and `lag` + 1 (a period's whole samples either
        side), over the newest `window` samples (a multiple of four), which end refineNewest. */
    float differenceNear (const float* ring, std::uint32_t mask, std::int64_t end, int lag, int window) noexcept;

    double decimatedRate = 6000.0;
    int decimation = 8, decimationPhase = 0;
    int minLag = 4, maxLag = 101, windowLength = 64, historyLength = 0, filled = 0;
    float b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, s1 = 0, s2 = 0;
    float pendingSum = 0.0f, meanScale = 0.125f;
    std::vector<float> history, difference, correlationBuffer;
    // The refinement's copies of the input.
    std::vector<float> refineNewest, refineOlder;
    int refineWindow = 128, longestWindow = 800;
    double inputRate = 48000.0;
};
