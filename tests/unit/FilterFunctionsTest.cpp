#include "dsp/FilterDSP.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <vector>

namespace
{
constexpr double rate = 48000.0;
constexpr double pi = 3.14159265358979323846;

FilterDSP::Settings settingsFor (int type, float cutoff, float resonance)
{
    FilterDSP::Settings settings;
    settings.type = type;
    settings.cutoffHz = cutoff;
    settings.resonance = resonance;
    return settings;
}

/** The filter's response to an impulse on both channels, `length` samples long. */
std::vector<float> impulseResponse (FilterDSP& filter, const FilterDSP::Settings& settings, int length)
{
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    buffer.setSample (0, 0, 1.0f);
    buffer.setSample (1, 0, 1.0f);
    for (int start = 0; start < length; start += 512)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, std::min (512, length - start));
        filter.process (block, block.getNumSamples(), settings);
    }
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + length };
}

/** |H(f)| of an impulse response. */
double magnitudeAt (const std::vector<float>& response, double frequency)
{
    std::complex<double> sum;
    for (std::size_t n = 0; n < response.size(); ++n)
        sum += static_cast<double> (response[n]) * std::polar (1.0, -2.0 * pi * frequency * static_cast<double> (n) / rate);
    return std::abs (sum);
}

/** Runs a constant-amplitude sine through the filter for `seconds`; returns the last piece's
    design frequency. */
float frequencyAfter (FilterDSP& filter, const FilterDSP::Settings& settings, float amplitude, double seconds)
{
    const auto total = static_cast<int> (seconds * rate);
    juce::AudioBuffer<float> block (2, 256);
    static int sampleClock = 0;
    for (int done = 0; done < total; done += 256)
    {
        for (int i = 0; i < 256; ++i, ++sampleClock)
        {
            const auto value = amplitude * static_cast<float> (std::sin (2.0 * pi * 220.0 * sampleClock / rate));
            block.setSample (0, i, value);
            block.setSample (1, i, value);
        }
        filter.process (block, 256, settings);
    }
    return filter.lastFrequency();
}
} // namespace

TEST (FilterComb, RingsAtTheCutoffAndEveryMultipleOfIt)
{
    FilterDSP filter;
    filter.prepare (rate, 512);
    const auto settings = settingsFor (FilterDSP::comb, 1000.0f, 5.0f);
    const auto response = impulseResponse (filter, settings, 48000);

    // Feedback g from resonance 5: peaks sqrt (1 - g^2) / (1 - g), dips sqrt (1 - g^2) / (1 + g).
    const auto g = static_cast<double> (CombFilter::feedbackFor (5.0f));
    const auto peak = std::sqrt (1.0 - g * g) / (1.0 - g), dip = std::sqrt (1.0 - g * g) / (1.0 + g);
    for (int k = 1; k <= 5; ++k)
    {
        EXPECT_NEAR (magnitudeAt (response, 1000.0 * k), peak, 0.02 * peak) << "resonance " << k;
        EXPECT_NEAR (magnitudeAt (response, 1000.0 * (k + 0.5)), dip, 0.02 * peak) << "between " << k << " and " << k + 1;
    }
    EXPECT_GT (peak / dip, 8.0);
}

TEST (FilterComb, MoreResonanceMeansMoreFeedbackButNeverAnUnstableLoop)
{
    EXPECT_NEAR (CombFilter::feedbackFor (0.7f), 0.95f * 0.7f / 1.7f, 1e-6f);
    EXPECT_LT (CombFilter::feedbackFor (1.0f), CombFilter::feedbackFor (4.0f));
    EXPECT_LE (CombFilter::feedbackFor (18.0f), CombFilter::maxFeedback);
    EXPECT_LT (CombFilter::maxFeedback, 1.0f);
}

TEST (FilterFormant, ItsFormantsMoveWithTheCutoff)
{
    for (const auto cutoffHz : { 400.0f, 800.0f, 1600.0f })
    {
        FilterDSP filter;
        filter.prepare (rate, 512);
        const auto response = impulseResponse (filter, settingsFor (FilterDSP::formant, cutoffHz, 4.0f), 24000);
        const auto cutoff = static_cast<double> (cutoffHz);

        // The strongest frequency on a fine grid is the first formant, at the cutoff.
        auto best = 0.0, bestMagnitude = 0.0;
        for (double f = 100.0; f < 8000.0; f *= 1.01)
            if (const auto m = magnitudeAt (response, f); m > bestMagnitude)
                bestMagnitude = m, best = f;
        EXPECT_NEAR (best, cutoff, 0.03 * cutoff);

        // The second formant stands out above the valley between the two.
        const auto second = magnitudeAt (response, 1.49 * cutoff), valley = magnitudeAt (response, 1.22 * cutoff);
        EXPECT_GT (second, valley) << cutoff;
    }
}

TEST (FilterEnvelope, TheCutoffFollowsALevelStepUpAndBackDown)
{
    FilterDSP filter;
    filter.prepare (rate, 256);
    auto settings = settingsFor (FilterDSP::lowPass24, 500.0f, 0.7071f);
    settings.envAmount = 1.0f;

    // The sweep in octaves above 500 Hz. A peak follower on a sine sits a little below the
    // sine's peak (it sags between peaks), so a full-scale sine sweeps by a little under four.
    const auto octaves = [&] (float amplitude, double seconds)
    { return std::log2 (frequencyAfter (filter, settings, amplitude, seconds) / 500.0f); };

    // Quiet input (-60 dBFS): the cutoff hardly moves (0.001 x 4 octaves).
    EXPECT_NEAR (octaves (0.001f, 0.2), 0.0f, 0.005f);
    // A full-scale step: most of the way up within 16 ms, then close to four octaves.
    EXPECT_GT (octaves (1.0f, 0.016), 3.0f);
    const auto full = octaves (1.0f, 0.2);
    EXPECT_GT (full, 3.6f);
    EXPECT_LE (full, 4.0f);
    // Half level (-6 dBFS): half the sweep, about two octaves.
    const auto half = octaves (0.5f, 1.0);
    EXPECT_GT (half, 1.7f);
    EXPECT_LE (half, 2.0f);
    // The level falls away over about 150 ms: after 1.5 s of near silence the cutoff is back.
    EXPECT_GT (octaves (0.0001f, 0.1), 0.5f); // still on its way down after 100 ms
    EXPECT_NEAR (octaves (0.0001f, 1.4), 0.0f, 0.01f);

    // A negative amount sweeps down by as much.
    settings.envAmount = -1.0f;
    const auto down = octaves (1.0f, 0.2);
    EXPECT_LT (down, -3.6f);
    EXPECT_GE (down, -4.0f);

    EXPECT_FLOAT_EQ (FilterDSP::envelopeCutoff (1000.0f, 0.5f, 1.0f), 4000.0f);
    EXPECT_FLOAT_EQ (FilterDSP::envelopeCutoff (1000.0f, 0.0f, 1.0f), 1000.0f);
}

TEST (FilterEnvelope, AtAmountZeroTheFilterIsExactlyTheUnsweptOne)
{
    FilterDSP swept, plain;
    swept.prepare (rate, 512);
    plain.prepare (rate, 512);
    auto settings = settingsFor (FilterDSP::bandPass, 1200.0f, 2.0f);
    settings.drive = 0.3f;
    auto zero = settings;
    zero.envAmount = 0.0f;

    juce::AudioBuffer<float> a (2, 512), b (2, 512);
    for (int block = 0; block < 8; ++block)
    {
        for (int i = 0; i < 512; ++i)
            for (int channel = 0; channel < 2; ++channel)
                a.setSample (channel, i, 0.7f * static_cast<float> (std::sin (0.013 * (block * 512 + i) + channel)));
        b.makeCopyOf (a);
        swept.process (a, 512, zero, veltrane::MotionState { veltrane::MotionTarget::filter, 0.1f });
        plain.process (b, 512, settings, veltrane::MotionState { veltrane::MotionTarget::filter, 0.1f });
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (a.getSample (channel, i), b.getSample (channel, i));
    }
}

TEST (FilterSeries, TheWetBusPassesThroughTheSameFilterOnlyWhenSeriesIsOn)
{
    FilterDSP filter;
    filter.prepare (rate, 512);
    auto settings = settingsFor (FilterDSP::lowPass24, 500.0f, 0.7071f);

    const auto runBlocks = [&filter] (const FilterDSP::Settings& s, juce::AudioBuffer<float>& wet)
    {
        juce::AudioBuffer<float> dry (2, 512);
        for (int start = 0; start < wet.getNumSamples(); start += 512)
        {
            dry.clear();
            filter.process (dry, 512, s);
            juce::AudioBuffer<float> block (wet.getArrayOfWritePointers(), 2, start, 512);
            filter.processSeries (block, 512);
        }
    };
    const auto wetSine = []
    {
        juce::AudioBuffer<float> wet (2, 94 * 512);
        for (int i = 0; i < wet.getNumSamples(); ++i)
            for (int channel = 0; channel < 2; ++channel)
                wet.setSample (channel, i, 0.5f * static_cast<float> (std::sin (2.0 * pi * 4000.0 * i / rate)));
        return wet;
    };

    // Off: the wet bus is not touched.
    auto untouched = wetSine();
    const auto original = wetSine();
    runBlocks (settings, untouched);
    for (int i = 0; i < original.getNumSamples(); i += 97)
        ASSERT_EQ (untouched.getSample (0, i), original.getSample (0, i));

    // On: a 4 kHz sine, three octaves above a 24 dB low-pass at 500 Hz, drops by about 72 dB.
    settings.series = true;
    auto filtered = wetSine();
    runBlocks (settings, filtered);
    EXPECT_LT (filtered.getMagnitude (0, 24000, 24000), 0.5f * 0.001f);
    EXPECT_LT (filtered.getMagnitude (1, 24000, 24000), 0.5f * 0.001f);
}
