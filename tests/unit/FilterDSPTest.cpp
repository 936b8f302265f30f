#include "dsp/FilterDSP.h"

#include "PitchAndLevel.h"

#include <gtest/gtest.h>

#include <complex>

namespace
{
constexpr double sampleRate = 48000.0;

// Magnitude of the second-order low-pass at frequency, from its bilinear design:
// k = tan(pi f / fs), n = 1/k, b0 = b2 = 1/(1 + n/Q + n^2), b1 = 2 b0,
// a1 = 2 b0 (1 - n^2), a2 = b0 (1 - n/Q + n^2).
double lowPassMagnitude (double cutoff, double q, double frequency)
{
    const auto n = 1.0 / std::tan (3.141592653589793 * cutoff / sampleRate);
    const auto b0 = 1.0 / (1.0 + n / q + n * n);
    const auto a1 = 2.0 * b0 * (1.0 - n * n);
    const auto a2 = b0 * (1.0 - n / q + n * n);
    const auto z1 = std::polar (1.0, -2.0 * 3.141592653589793 * frequency / sampleRate);
    const auto z2 = z1 * z1;
    return std::abs ((b0 + 2.0 * b0 * z1 + b0 * z2) / (1.0 + a1 * z1 + a2 * z2));
}

// Steady-state gain of the filter on a sine, measured over the second half of two seconds.
double measuredGain (FilterDSP& filter, const FilterDSP::Settings& settings, double frequency)
{
    constexpr int length = 96000;
    const auto input = testsignals::sine (frequency, sampleRate, length, 0.25f);
    juce::AudioBuffer<float> buffer (2, length);
    buffer.copyFrom (0, 0, input.data(), length);
    buffer.copyFrom (1, 0, input.data(), length);

    filter.reset();
    for (int start = 0; start < length; start += 480)
    {
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, start, 480);
        filter.process (block, 480, settings, veltrane::MotionState { veltrane::MotionTarget::delayFeedback, 0.0f });
    }

    const auto out = testsignals::rms (buffer.getReadPointer (1), length / 2, length);
    return out / testsignals::rms (input.data(), length / 2, length);
}

FilterDSP::Settings settingsFor (int type, float cutoff, float resonance)
{
    FilterDSP::Settings settings;
    settings.type = type;
    settings.cutoffHz = cutoff;
    settings.resonance = resonance;
    return settings;
}
} // namespace

TEST (FilterDSP, CutoffIsModulatedThenLimited)
{
    EXPECT_FLOAT_EQ (FilterDSP::modulatedCutoff (20000.0f, 0.0f, veltrane::MotionTarget::filter), 18000.0f);
    EXPECT_FLOAT_EQ (FilterDSP::modulatedCutoff (6000.0f, 0.3f, veltrane::MotionTarget::filter), 6720.0f);
    EXPECT_FLOAT_EQ (FilterDSP::modulatedCutoff (50.0f, 0.0f, veltrane::MotionTarget::filter), 80.0f); // motion off reads as target 0
    EXPECT_FLOAT_EQ (FilterDSP::modulatedCutoff (50.0f, 0.3f, veltrane::MotionTarget::delayFeedback), 50.0f); // another target: untouched
    EXPECT_FLOAT_EQ (FilterDSP::modulatedCutoff (20000.0f, 0.5f, veltrane::MotionTarget::width), 20000.0f);

    EXPECT_FLOAT_EQ (FilterDSP::designFrequency (18000.0f, 44100.0), 18000.0f);
    EXPECT_FLOAT_EQ (FilterDSP::designFrequency (18000.0f, 32000.0), 15680.0f);
    EXPECT_FLOAT_EQ (FilterDSP::designFrequency (10.0f, 48000.0), 20.0f);

    EXPECT_FLOAT_EQ (FilterDSP::limitedQ (0.05f), 0.1f);
    EXPECT_FLOAT_EQ (FilterDSP::limitedQ (0.7f), 0.7f);
    EXPECT_FLOAT_EQ (FilterDSP::limitedQ (30.0f), 18.0f);
}

TEST (FilterDSP, LowPass24IsTheSquareOfLowPass12)
{
    FilterDSP filter;
    filter.prepare (sampleRate, 480);

    for (const auto frequency : { 250.0, 1000.0, 2000.0, 4000.0, 8000.0 })
    {
        const auto expected12 = lowPassMagnitude (1000.0, 0.7071, frequency);
        const auto gain12 = measuredGain (filter, settingsFor (FilterDSP::lowPass12, 1000.0f, 0.7071f), frequency);
        const auto gain24 = measuredGain (filter, settingsFor (FilterDSP::lowPass24, 1000.0f, 0.7071f), frequency);

        EXPECT_NEAR (juce::Decibels::gainToDecibels (gain12), juce::Decibels::gainToDecibels (expected12), 0.05) << frequency;
        EXPECT_NEAR (juce::Decibels::gainToDecibels (gain24), 2.0 * juce::Decibels::gainToDecibels (expected12), 0.1) << frequency;
    }

    // Butterworth at the cutoff: -3 dB per section.
    EXPECT_NEAR (juce::Decibels::gainToDecibels (lowPassMagnitude (1000.0, 0.7071, 1000.0)), -3.01, 0.01);
}

TEST (FilterDSP, OtherModesShapeTheirBands)
{
    FilterDSP filter;
    filter.prepare (sampleRate, 480);

    struct Case
    {
        int type;
        double frequency, minGain, maxGain;
    };
    const Case cases[] {
        { FilterDSP::highPass, 8000.0, 0.97, 1.03 }, // well above the cutoff
        { FilterDSP::highPass, 125.0, 0.0, 0.02 }, // three octaves below: about -36 dB
        { FilterDSP::bandPass, 1000.0, 0.98, 1.02 }, // unity at the centre
        { FilterDSP::bandPass, 8000.0, 0.0, 0.2 },
        { FilterDSP::notch, 1000.0, 0.0, 0.01 }, // null at the centre
        { FilterDSP::notch, 8000.0, 0.97, 1.03 },
    };
    for (const auto& c : cases)
    {
        const auto gain = measuredGain (filter, settingsFor (c.type, 1000.0f, 0.7071f), c.frequency);
        EXPECT_GE (gain, c.minGain) << c.type << " " << c.frequency;
        EXPECT_LE (gain, c.maxGain) << c.type << " " << c.frequency;
    }
}

TEST (FilterDSP, DriveIsATanhCurveScaledBackByItsGain)
{
    EXPECT_NEAR (FilterDSP::driveSample (1.0f, 1.0f), std::tanh (9.0f) / 9.0f, 1e-7f);
    EXPECT_NEAR (FilterDSP::driveSample (1.0f, 1.0f), 0.11111f, 1e-5f);
    EXPECT_NEAR (FilterDSP::driveSample (0.001f, 1.0f), 0.001f, 1e-7f); // small signals keep unity gain
    EXPECT_NEAR (FilterDSP::driveSample (-0.5f, 0.5f), -std::tanh (2.5f) / 5.0f, 1e-7f);

    // The drive also runs before the comb: its first samples (before the first echo, 48
    // samples later at 1 kHz) are the driven input at the comb's output gain; at drive 0.001
    // or less the input reaches the comb untouched.
    FilterDSP filter;
    filter.prepare (sampleRate, 4);
    juce::AudioBuffer<float> buffer (2, 4);
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 4; ++i)
            buffer.setSample (channel, i, 0.25f * static_cast<float> (i + 1) * (channel == 0 ? 1.0f : -1.0f));

    const auto g = CombFilter::feedbackFor (0.7f);
    const auto combGain = std::sqrt (1.0f - g * g);
    auto undriven = buffer;
    auto settings = settingsFor (FilterDSP::comb, 1000.0f, 0.7f);
    settings.drive = 0.001f;
    filter.process (undriven, 4, settings);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (undriven.getSample (0, i), buffer.getSample (0, i) * combGain);

    // Drive and type glide while the music plays; after a reset they apply from the first sample.
    filter.reset();
    settings.drive = 1.0f;
    filter.process (buffer, 4, settings);
    EXPECT_NEAR (buffer.getSample (0, 3), std::tanh (9.0f) / 9.0f * combGain, 1e-6f);
    EXPECT_NEAR (buffer.getSample (1, 1), -std::tanh (4.5f) / 9.0f * combGain, 1e-6f);
}

TEST (FilterDSP, StatesHoldStillWhileOffAndResetClearsThem)
{
    FilterDSP filter;
    filter.prepare (sampleRate, 64);
    const auto settings = settingsFor (FilterDSP::lowPass12, 1000.0f, 0.7071f);

    juce::AudioBuffer<float> impulse (2, 64);
    impulse.clear();
    impulse.setSample (0, 0, 1.0f);
    impulse.setSample (1, 0, 1.0f);
    filter.process (impulse, 64, settings);

    // Off: the block passes untouched and the ringing state waits.
    auto off = settings;
    off.enabled = false;
    juce::AudioBuffer<float> silence (2, 64);
    silence.clear();
    filter.process (silence, 64, off);
    EXPECT_EQ (silence.getMagnitude (0, 64), 0.0f);

    // On again: the tail continues from where it stopped.
    juce::AudioBuffer<float> continued (2, 64);
    continued.clear();
    filter.process (continued, 64, settings);
    EXPECT_GT (continued.getMagnitude (0, 64), 1e-4f);

    filter.reset();
    continued.clear();
    filter.process (continued, 64, settings);
    EXPECT_EQ (continued.getMagnitude (0, 64), 0.0f);
    EXPECT_EQ (filter.envelope, 0.0f);
}
