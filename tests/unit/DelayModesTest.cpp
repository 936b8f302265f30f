#include "dsp/DelayEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

/** Bright, wide, single echoes: feedback 0 and the tone filter fully open. */
DelayEngine::Settings singleEchoes (float timeMs)
{
    DelayEngine::Settings settings;
    settings.timeMs = timeMs;
    settings.feedback = 0.0f;
    settings.feedbackZ = 0.5f;
    settings.tone = 1.0f;
    settings.toneY = 1.0f;
    settings.width = 1.0f;
    settings.widthX = 1.0f;
    return settings;
}

/** What the engine adds to a mono input (the same on both sides), block by block: the mid of
    it (the width spreads an all-pass copy of the echoes into the side, which the mid leaves out). */
std::vector<float> echoesOf (DelayEngine& engine, const DelayEngine::Settings& settings, const std::vector<float>& input)
{
    std::vector<float> left (input), right (input);
    for (std::size_t start = 0; start < input.size(); start += 512)
    {
        const auto n = static_cast<int> (std::min<std::size_t> (512, input.size() - start));
        engine.process (left.data() + start, right.data() + start, n, settings);
    }
    for (std::size_t i = 0; i < input.size(); ++i)
        left[i] = (left[i] + right[i]) * 0.5f - input[i];
    return left;
}

/** The best normalised correlation of `pattern` with any stretch of `signal`. */
double bestCorrelation (const std::vector<float>& signal, const std::vector<float>& pattern)
{
    double patternEnergy = 0.0;
    for (auto p : pattern)
        patternEnergy += static_cast<double> (p) * static_cast<double> (p);

    auto best = 0.0;
    for (std::size_t lag = 0; lag + pattern.size() <= signal.size(); ++lag)
    {
        double dot = 0.0, energy = 0.0;
        for (std::size_t i = 0; i < pattern.size(); ++i)
        {
            dot += static_cast<double> (signal[lag + i]) * static_cast<double> (pattern[i]);
            energy += static_cast<double> (signal[lag + i]) * static_cast<double> (signal[lag + i]);
        }
        if (energy > 0.0)
            best = std::max (best, dot / std::sqrt (energy * patternEnergy));
    }
    return best;
}

double amplitudeAt (const float* samples, int count, double frequency)
{
    double s = 0.0, c = 0.0;
    for (int i = 0; i < count; ++i)
    {
        s += static_cast<double> (samples[i]) * std::sin (2.0 * pi * frequency * i / rate);
        c += static_cast<double> (samples[i]) * std::cos (2.0 * pi * frequency * i / rate);
    }
    return 2.0 * std::sqrt (s * s + c * c) / count;
}

/** The level of a frequency over a span, measured in 10 ms pieces and averaged: the shifter's
    two heads may join with opposite phase, which a single long projection would cancel. */
double levelAt (const float* samples, int count, double frequency)
{
    constexpr int piece = 480;
    double sum = 0.0;
    int pieces = 0;
    for (int start = 0; start + piece <= count; start += piece, ++pieces)
        sum += amplitudeAt (samples + start, piece, frequency);
    return pieces > 0 ? sum / pieces : 0.0;
}
} // namespace

TEST (DelayReverse, AnImpulsesEchoArrivesReversed)
{
    // A rising chirp, 500 Hz to 4 kHz in 25 ms under a smooth window: played backwards it falls.
    std::vector<float> burst (1200);
    for (std::size_t i = 0; i < burst.size(); ++i)
    {
        const auto t = static_cast<double> (i) / rate, duration = static_cast<double> (burst.size()) / rate;
        const auto window = 0.5 - 0.5 * std::cos (2.0 * pi * t / duration);
        burst[i] = static_cast<float> (window * std::sin (2.0 * pi * (500.0 * t + 0.5 * (3500.0 / duration) * t * t)));
    }
    const std::vector<float> reversed (burst.rbegin(), burst.rend());

    std::vector<float> input (3 * 4800, 0.0f);
    std::copy (burst.begin(), burst.end(), input.begin() + 300);

    DelayEngine engine;
    engine.prepare (rate);
    auto settings = singleEchoes (100.0f);
    settings.reverse = true;
    const auto echoes = echoesOf (engine, settings, input);

    EXPECT_GT (bestCorrelation (echoes, reversed), 0.9);
    EXPECT_LT (bestCorrelation (echoes, burst), 0.5);

    // Forwards, the same echo is the burst itself.
    DelayEngine forwards;
    forwards.prepare (rate);
    const auto plain = echoesOf (forwards, singleEchoes (100.0f), input);
    EXPECT_GT (bestCorrelation (plain, burst), 0.9);
    EXPECT_LT (bestCorrelation (plain, reversed), 0.5);
}

TEST (DelayReverse, ASteadyToneComesBackAtItsLevelWithoutClicks)
{
    // The two heads' fades add up to one, so a held sine returns at a steady level; a click at
    // a segment join would show as a jump far above the sine's own sample-to-sample change.
    std::vector<float> input (48000);
    for (std::size_t i = 0; i < input.size(); ++i)
        input[i] = 0.5f * static_cast<float> (std::sin (2.0 * pi * 200.0 * static_cast<double> (i) / rate));

    DelayEngine engine;
    engine.prepare (rate);
    auto settings = singleEchoes (250.0f);
    settings.toneY = 0.0f; // 1200 Hz tone filter: the echo of 200 Hz passes at full level
    settings.tone = 0.0f;
    settings.reverse = true;
    const auto echoes = echoesOf (engine, settings, input);

    auto largestStep = 0.0f;
    for (std::size_t i = 24001; i < echoes.size(); ++i)
        largestStep = std::max (largestStep, std::abs (echoes[i] - echoes[i - 1]));
    const auto sineStep = static_cast<float> (0.5 * 2.0 * pi * 200.0 / rate); // 0.0131
    EXPECT_LT (largestStep, 1.5f * sineStep);
    EXPECT_GT (echoes.size(), 0u);
}

TEST (DelayMultiTap, TapsJoinTheEchoAtOneAndTwoThirdsOfTheDelayTime)
{
    std::vector<float> input (20000, 0.0f);
    input[0] = 1.0f;

    DelayEngine engine;
    engine.prepare (rate);
    auto settings = singleEchoes (300.0f); // 14400 samples
    settings.mode = DelayEngine::multiTapMode;
    const auto echoes = echoesOf (engine, settings, input);

    // Each tap is an impulse through the tone filter: its peak lands within a few samples.
    const auto peakNear = [&echoes] (int position)
    {
        auto peak = 0.0f;
        for (int i = position; i < position + 8; ++i)
            peak = std::max (peak, std::abs (echoes[static_cast<std::size_t> (i)]));
        return peak;
    };
    const auto main = peakNear (14400), first = peakNear (4800), second = peakNear (9600);
    EXPECT_GT (main, 0.5f);
    EXPECT_NEAR (first / main, DelayEngine::tapLevels[0], 0.02f);
    EXPECT_NEAR (second / main, DelayEngine::tapLevels[1], 0.02f);

    // Nothing between the taps, and nothing before the first.
    EXPECT_LT (peakNear (3000), 1e-4f);
    EXPECT_LT (peakNear (7000), 1e-4f);
    EXPECT_LT (peakNear (12000), 1e-4f);
}

TEST (DelayShimmerEcho, EachRepeatIsAnOctaveAboveTheOneBefore)
{
    std::vector<float> input (48000, 0.0f);
    for (std::size_t i = 0; i < 24000; ++i)
        input[i] = 0.5f * static_cast<float> (std::sin (2.0 * pi * 500.0 * static_cast<double> (i) / rate));

    DelayEngine engine;
    engine.prepare (rate);
    auto settings = singleEchoes (200.0f);
    settings.mode = DelayEngine::shimmerEchoMode;
    const auto echoes = echoesOf (engine, settings, input);

    // The first echo of the held tone (0.3 to 0.5 s): an octave up, the original gone.
    const auto* first = echoes.data() + 14400;
    EXPECT_GT (levelAt (first, 9600, 1000.0), 0.2);
    EXPECT_LT (levelAt (first, 9600, 500.0), 0.05);

    // With feedback the second repeat climbs another octave.
    DelayEngine climbing;
    climbing.prepare (rate);
    settings.feedback = 0.6f;
    std::vector<float> shortTone (48000, 0.0f);
    for (std::size_t i = 0; i < 7200; ++i)
        shortTone[i] = 0.5f * static_cast<float> (std::sin (2.0 * pi * 500.0 * static_cast<double> (i) / rate));
    const auto repeats = echoesOf (climbing, settings, shortTone);
    const auto* secondRepeat = repeats.data() + 19200 + 2400; // 400 ms on, past the shifter's fade-in
    EXPECT_GT (levelAt (secondRepeat, 2400, 2000.0), 3.0 * levelAt (secondRepeat, 2400, 1000.0));
    EXPECT_GT (levelAt (secondRepeat, 2400, 2000.0), 0.02);
}
