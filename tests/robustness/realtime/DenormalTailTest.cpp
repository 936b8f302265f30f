// Tiny stimuli followed by long silences through the presets with the longest tails: the
// decaying delay lines, combs and filter states must never produce subnormal output, and never
// slow the block down the way subnormal arithmetic does.
//
// Speed is judged as a ratio, not a time: a twin processor with the same preset runs an
// ordinary signal in step with the one under test (in alternating order), both timed by the
// thread's own CPU clock, so preemption and the load of a shared machine cancel out. A moving
// median of the per-block ratio ignores single slow blocks; subnormal arithmetic slows every
// block of a tail, which the median does not hide.

#include "RealtimeChecks.h"

#include <gtest/gtest.h>

#include <time.h>

#include <algorithm>
#include <cfloat>
#include <iostream>

using namespace veltrane::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 1024;
constexpr int tailBlocks = 256;
constexpr int medianWindow = 15;
constexpr double maxSlowdown = 2.0;

struct TailStimulus
{
    const char* name;
    bool impulse;
    float level; // the DC level, or the impulse's height
};

const TailStimulus stimuli[] {
    { "impulse", true, 1.0f },
    { "DC 1e-27", false, 1.0e-27f },
    { "DC FLT_MIN", false, FLT_MIN },
    { "DC 1e-38", false, 1.0e-38f },
};

// The presets with the longest tails: the held reverb, the longest decays and a long delay.
const int longTailPrograms[] { 4, 7, 12, 16 };

double threadSeconds()
{
    timespec now {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double> (now.tv_sec) + 1.0e-9 * static_cast<double> (now.tv_nsec);
}

double timedProcess (VeltraneProcessor& processor, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    const auto start = threadSeconds();
    processor.processBlock (buffer, midi);
    return threadSeconds() - start;
}

double maxMovingMedian (const std::vector<double>& values, int window)
{
    auto worst = 0.0;
    std::vector<double> scratch;
    for (std::size_t end = static_cast<std::size_t> (window); end <= values.size(); ++end)
    {
        scratch.assign (values.begin() + static_cast<std::ptrdiff_t> (end) - window, values.begin() + static_cast<std::ptrdiff_t> (end));
        std::nth_element (scratch.begin(), scratch.begin() + window / 2, scratch.end());
        worst = std::max (worst, scratch[static_cast<std::size_t> (window / 2)]);
    }
    return worst;
}

void prepareTwin (VeltraneProcessor& processor, int program)
{
    processor.setCurrentProgram (program);
    processor.prepareToPlay (sampleRate, blockSize);
    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    juce::MidiBuffer midi;
    processor.processBlock (silence, midi); // the reset block that follows a program change
}
} // namespace

TEST (DenormalTail, TinyStimuliDecayWithoutSubnormalsOrSlowBlocks)
{
    const Stimulus ordinary (sampleRate);

    for (const auto program : longTailPrograms)
        for (const auto& stimulus : stimuli)
        {
            VeltraneProcessor underTest, twin;
            prepareTwin (underTest, program);
            prepareTwin (twin, program);
            const auto where = underTest.getProgramName (program).toStdString() + ", " + stimulus.name;

            juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
            std::size_t position = 0;
            RunTally tally;
            std::vector<double> ratios;

            for (int block = 0; block <= tailBlocks; ++block)
            {
                a.clear();
                if (block == 0)
                    for (int channel = 0; channel < 2; ++channel)
                    {
                        if (stimulus.impulse)
                            a.setSample (channel, 0, stimulus.level);
                        else
                            juce::FloatVectorOperations::fill (a.getWritePointer (channel), stimulus.level, blockSize);
                    }
                ordinary.fill (b, blockSize, position);

                const auto underTestFirst = block % 2 == 0;
                const auto t1 = underTestFirst ? timedProcess (underTest, a) : timedProcess (twin, b);
                const auto t2 = underTestFirst ? timedProcess (twin, b) : timedProcess (underTest, a);
                const auto tUnderTest = underTestFirst ? t1 : t2, tTwin = underTestFirst ? t2 : t1;
                if (block > 0)
                    ratios.push_back (tUnderTest / std::max (tTwin, 1.0e-7));

                OutputTally output;
                output.scan (a, blockSize, outputBound);
                tally.output += output;
                ++tally.blocks;
                tally.samples += blockSize;
            }

            const auto worst = maxMovingMedian (ratios, medianWindow);
            EXPECT_TRUE (tally.output.clean()) << where << ": " << tally.summary();
            EXPECT_LE (worst, maxSlowdown) << where << ": a stretch of the tail ran " << worst << " times as long as the ordinary signal";
            std::cout << "[ tail     ] " << where << ": worst moving median of the time ratio " << worst << std::endl;
        }
}
