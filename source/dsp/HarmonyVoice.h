#pragma once

#include <cstdint>
#include <vector>

/** One harmony voice: the input history in a ring, played back at `ratio` times its speed, so a
    ratio of 2^(s/12) sounds s semitones above the input.

    Two read heads take turns: every `grainHop` samples a new grain starts on a fresh head and
    fades in over one hop while the previous one fades out, the fades being the Hann window
    normalised to sum to one. Each new grain is placed where it lines up best with the head it takes over from
    (a short least-squares search, coarse on box-averaged samples, then refined to a fraction of
    a sample), so the two heads carry the same waveform through the fade and neither cancel nor
    click. Every grain is placed relative to the write position, at the delay that puts its
    middle `latency` samples behind the input, so the voice stays at the same distance behind
    the input however long it runs.

    Positions are 32.32 fixed point: the integer part is the absolute sample index modulo 2^32,
    which the ring's power-of-two length divides, so the counters may wrap. */
struct HarmonyVoice
{
    // Sizes at rates up to 48 kHz; at 88.2 and 96 kHz they double, at 176.4 and 192 kHz they
    // quadruple (`rateScale`), so a grain and the latency last as long at every rate.
    static constexpr int ringSize = 8192;
    static constexpr int windowSize = 1024;
    static constexpr int hop = windowSize / 2;
    /** The delay of a grain at its middle, where its window peaks: the voice's latency. */
    static constexpr int readLatency = 900;
    /** Input is written this many samples at a time ahead of the reads. */
    static constexpr int maxChunk = 256;
    /** Read heads stay this many samples behind the newest input. */
    static constexpr int minDelay = 2;

    /** 1, 2 or 4: the power of two nearest the sample rate / 48 kHz. */
    static int rateScaleFor (double sampleRate) noexcept;

    /** Sizes the ring and the tables and sets the search span for the sample rate. */
    void prepare (double sampleRate);
    /** Silence in the ring, counters at zero; the heads start again with the next block. */
    void reset() noexcept;

    /** Sets the speed ratio for the coming block. The heads carry on from where they are, at the
        new speed while that keeps them inside the ring, else at unit speed until their grain ends. */
    void setRatio (float newRatio) noexcept;

    /** Writes m into the ring and returns the voice's sample for it. */
    float process (float m) noexcept;

    /** process() for each of `count` samples: out[i] = process (in[i]). */
    void process (const float* in, float* out, int count) noexcept;

    /** Delay behind the input of the voice's next output sample: the heads' delays weighted by
        their fades. */
    double currentDelay() const noexcept;

    struct Head
    {
        std::uint64_t position = 0; // 32.32 fixed point, read position of the next output sample
        std::uint64_t step = 0; // added per output sample: the speed, 32.32
    };

    std::vector<float> ringBuffer; // ringLength samples and a guard repeating the first
    std::vector<float> searchBuffer; // linear copies of the stretches a grain search compares
    std::vector<float> windowTable; // Hann: 0.5 - 0.5 cos (2 pi i / 1023), 1024 entries
    /** The newer head's share over a hop: w[i] / (w[i] + w[i + hop]), the window stretched by
        rateScale. */
    std::vector<float> fadeTable;
    std::int64_t writeCounter = 0;
    float ratio = 1.0f;

    Head older, newer;
    int grainPhase = 0; // samples since the newer head started, 0 .. grainHop
    bool started = false;

    // Sizes for the prepared rate.
    int rateScale = 1;
    int ringLength = ringSize; // a power of two
    std::uint32_t ringMask = ringSize - 1;
    int grainHop = hop;
    int latency = readLatency;
    int maxDelay = ringSize - maxChunk - 4; // inside what the ring keeps

    // The search span, set from the sample rate: lags of +-searchRange samples around the
    // nominal place, compared over searchLength samples, first every coarseStep samples.
    int searchRange = 192;
    int searchLength = 256;
    int coarseStep = 8;

private:
    void start() noexcept;
    void startGrain (std::int64_t t) noexcept;
    double delayOf (const Head& head, std::int64_t t) const noexcept;
    std::uint64_t stepWithinRing (const Head& head, int remaining) const noexcept;
    double bestShift (std::int64_t referenceStart, std::int64_t candidateCentre) noexcept;
    void readRun (float* out, int count) noexcept;
};
