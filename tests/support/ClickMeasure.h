#pragma once

#include "ChainScenarios.h"
#include "processor/PluginProcessor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

/** Measures what a listener hears as a click: a steady 220 Hz sine runs through the processor,
    one change is made between two blocks, and the output is high-passed at 8 kHz (far above
    every harmonic the chain makes of the sine). The residue's peak after the change, against
    its peak in the steady state just before, tells a clean transition from a click. */
namespace veltrane::test::clicks
{
inline constexpr double sampleRate = 48000.0;
inline constexpr double sineFrequency = 220.0;
inline constexpr double changeAtSeconds = 1.504; // off the sine's zero crossings at every block size
inline constexpr double steadyWindowSeconds = 0.2; // measured just before the change

using Action = std::function<void (VeltraneProcessor&)>;

using veltrane::scenarios::setPlainValue;

inline Action set (veltrane::Param p, float plainValue)
{
    return [p, plainValue] (VeltraneProcessor& processor)
    { setPlainValue (processor, p, plainValue); };
}

/** Settings whose steady state with a sine is free of high-frequency residue: voices at unison
    without wobble (their read heads never jump), no shimmer (its read head laps the ring), no
    motion, and the dry signal heard beside the wet one. Everything else keeps its default. */
inline void cleanBase (VeltraneProcessor& processor)
{
    using veltrane::Param;
    for (const auto& [p, v] : std::initializer_list<std::pair<Param, float>> {
             { Param::harmonyVoiceAInterval, 4.0f },
             { Param::harmonyVoiceBInterval, 4.0f },
             { Param::harmonyHumanize, 0.0f },
             { Param::voiceBY, 0.5f },
             { Param::spaceShimmer, 0.0f },
             { Param::coreZ, 0.0f },
             { Param::motionEnabled, 0.0f },
             { Param::mixKillDry, 0.0f },
             { Param::mixDry, 0.8f },
             { Param::eqLowGain, 4.0f },
             { Param::eqHighGain, -4.0f } })
        setPlainValue (processor, p, v);
}

/** Eighth-order Butterworth high-pass at 8 kHz, four sections in double precision. */
class HighPass8k
{
public:
    explicit HighPass8k (double rate)
    {
        constexpr double pi = 3.141592653589793;
        const auto k = std::tan (pi * 8000.0 / rate);
        for (std::size_t s = 0; s < sections.size(); ++s)
        {
            // Pole pairs of the analogue prototype at angles (2s + 1) pi / 16.
            const auto q = 1.0 / (2.0 * std::cos (pi * (2.0 * static_cast<double> (s) + 1.0) / 16.0));
            const auto norm = 1.0 / (1.0 + k / q + k * k);
            auto& c = sections[s];
            c.b0 = norm;
            c.b1 = -2.0 * norm;
            c.b2 = norm;
            c.a1 = 2.0 * (k * k - 1.0) * norm;
            c.a2 = (1.0 - k / q + k * k) * norm;
        }
    }

    double process (double x) noexcept
    {
        for (auto& c : sections)
        {
            const auto y = c.b0 * x + c.s1;
            c.s1 = c.b1 * x - c.a1 * y + c.s2;
            c.s2 = c.b2 * x - c.a2 * y;
            x = y;
        }
        return x;
    }

private:
    struct Section
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0, s1 = 0, s2 = 0;
    };
    std::array<Section, 4> sections;
};

struct Figures
{
    double steadyDb = -400.0; // residue peak in the steady state before the change
    double peakDb = -400.0; // residue peak within 50 ms of the change
    double laterDb = -400.0; // residue peak within 600 ms of it (first echoes, the voices' delay)
};

inline double toDb (double value) { return 20.0 * std::log10 (std::max (value, 1.0e-20)); }

struct Run
{
    Action base; // applied after cleanBase, before the first block
    Action change; // applied between two blocks at changeAtSeconds
    Action early; // applied at 0.5 s (e.g. switching a module off before it comes back on)
    float amplitude = 0.5f;
    bool leftOnly = false, rightOnly = false;
};

/** Runs the sine (faded in over 100 ms, so its start leaves no residue in the tails) through a
    processor in blocks of `blockSize` and measures the residue around the change. */
inline Figures measure (const Run& run, int blockSize, double rate = sampleRate)
{
    auto processor = std::make_unique<VeltraneProcessor>();
    cleanBase (*processor);
    if (run.base)
        run.base (*processor);
    processor->setRateAndBufferSizeDetails (rate, blockSize);
    processor->prepareToPlay (rate, blockSize);
    processor->getChain().resetRequested.store (false);

    const auto changeBlock = static_cast<int> (std::ceil (changeAtSeconds * rate / blockSize));
    const auto earlyBlock = static_cast<int> (std::ceil (0.5 * rate / blockSize));
    const auto changeSample = changeBlock * blockSize;
    const auto windowEnd = changeSample + static_cast<int> (0.05 * rate);
    const auto endSample = changeSample + static_cast<int> (0.6 * rate);
    const auto steadyStart = changeSample - static_cast<int> (steadyWindowSeconds * rate);

    HighPass8k highPassL (rate), highPassR (rate);
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    Figures figures;
    double steady = 0.0, peak = 0.0, later = 0.0;
    const auto fadeLength = 0.1 * rate;

    for (int block = 0; block * blockSize < endSample; ++block)
    {
        if (block == earlyBlock && run.early)
            run.early (*processor);
        if (block == changeBlock && run.change)
            run.change (*processor);

        for (int i = 0; i < blockSize; ++i)
        {
            const auto n = block * blockSize + i;
            const auto fade = n < fadeLength ? 0.5 - 0.5 * std::cos (3.141592653589793 * n / fadeLength) : 1.0;
            const auto value = static_cast<float> (static_cast<double> (run.amplitude) * fade * std::sin (2.0 * 3.141592653589793 * sineFrequency * n / rate));
            buffer.setSample (0, i, run.rightOnly ? 0.0f : value);
            buffer.setSample (1, i, run.leftOnly ? 0.0f : value);
        }
        processor->processBlock (buffer, midi);

        for (int i = 0; i < blockSize; ++i)
        {
            const auto n = block * blockSize + i;
            const auto residue = std::max (std::abs (highPassL.process (static_cast<double> (buffer.getSample (0, i)))), std::abs (highPassR.process (static_cast<double> (buffer.getSample (1, i)))));
            if (n >= steadyStart && n < changeSample)
                steady = std::max (steady, residue);
            if (n >= changeSample && n < windowEnd)
                peak = std::max (peak, residue);
            if (n >= changeSample && n < endSample)
                later = std::max (later, residue);
        }
    }

    figures.steadyDb = toDb (steady);
    figures.peakDb = toDb (peak);
    figures.laterDb = toDb (later);
    return figures;
}
} // namespace veltrane::test::clicks
