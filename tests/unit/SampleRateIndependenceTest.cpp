// The same settings sound the same at every sample rate: the reverb's decay and damping, the dry
// tilt's corner and the ducker's release, measured at 44.1, 96 and 192 kHz, stay within 5 % of
// what they measure at 48 kHz, the rate the chain's constants were voiced at. Reverb times are
// T20 in octave bands (the mid-band time the mean of the 500 Hz and 1 kHz octaves), taken from
// both channels' impulse responses.

#include "ReverbTime.h"
#include "dsp/DelayEngine.h"
#include "dsp/MasterDSP.h"
#include "dsp/SpaceEngine.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace
{
constexpr double pi = 3.141592653589793;

/** The reverb's answer to an impulse on both sides (each channel), with the product's defaults
    but the given Decay (0.3 s unless said) and no shimmer or modulation, so that the answer is a
    plain decay. */
std::array<std::vector<float>, 2> reverbImpulseResponses (double rate, float decay = 0.3f)
{
    SpaceEngine engine;
    engine.prepare (rate);
    SpaceEngine::Settings settings;
    settings.decay = decay;
    settings.size = 0.72f;
    settings.diffusion = 0.5f;
    settings.shimmer = 0.0f;
    settings.modDepth = 0.3f;
    settings.coreZ = 0.0f; // no shimmer, no modulation
    settings.shimmerX = 0.32f;
    settings.shimmerY = 0.82f;

    // Long enough for the energy to fall well past -25 dB.
    const auto length = static_cast<int> (std::max (4.0, 1.2 * static_cast<double> (decay)) * rate);
    std::vector<float> left (static_cast<std::size_t> (length), 0.0f), right (left);
    left[0] = right[0] = 1.0f;
    for (int start = 0; start < length; start += 512)
        engine.process (left.data() + start, right.data() + start, std::min (512, length - start), settings);
    return { left, right };
}

/** The reverb time in an octave band, the mean over both channels. */
double bandReverbTime (double rate, double centre, float decay = 0.3f)
{
    const auto responses = reverbImpulseResponses (rate, decay);
    return 0.5 * (veltrane::test::reverbTime (veltrane::test::band (responses[0], rate, centre), rate) + veltrane::test::reverbTime (veltrane::test::band (responses[1], rate, centre), rate));
}

/** The reverb time of everything below 16 kHz, the mean over both channels. */
double broadReverbTime (double rate, float decay)
{
    const auto responses = reverbImpulseResponses (rate, decay);
    const auto below16k = 16000.0 / std::sqrt (2.0);
    return 0.5 * (veltrane::test::reverbTime (veltrane::test::band (responses[0], rate, below16k, true), rate) + veltrane::test::reverbTime (veltrane::test::band (responses[1], rate, below16k, true), rate));
}

double midReverbTime (double rate) { return 0.5 * (bandReverbTime (rate, 500.0) + bandReverbTime (rate, 1000.0)); }

/** How much faster the highs die than the lows: RT60 in the 4 kHz octave over RT60 in the 500 Hz one. */
double dampingRatio (double rate) { return bandReverbTime (rate, 4000.0) / bandReverbTime (rate, 500.0); }

/** The gain of the dry tilt at its darkest (the one-pole low-pass alone) for a sine. */
double tiltGain (double rate, double frequency)
{
    MasterDSP master;
    master.prepare (rate);
    MasterDSP::MixSettings settings;
    settings.dryGain = 1.0f;
    settings.wetGain = 0.0f;
    settings.tiltY = 1.0f;

    const auto length = static_cast<int> (0.2 * rate);
    juce::AudioBuffer<float> main (2, length), wet (2, length);
    wet.clear();
    for (int i = 0; i < length; ++i)
        for (int channel = 0; channel < 2; ++channel)
            main.setSample (channel, i, static_cast<float> (std::sin (2.0 * pi * frequency * i / rate)));
    master.mix (main, wet, length, settings);

    // The amplitude over the last half, by projection onto sine and cosine.
    double s = 0, c = 0;
    const auto from = length / 2;
    for (int i = from; i < length; ++i)
    {
        s += static_cast<double> (main.getSample (0, i)) * std::sin (2.0 * pi * frequency * i / rate);
        c += static_cast<double> (main.getSample (0, i)) * std::cos (2.0 * pi * frequency * i / rate);
    }
    return 2.0 * std::sqrt (s * s + c * c) / (length - from);
}

/** The tilt's -3 dB corner, found by bisection on a log scale. */
double tiltCorner (double rate)
{
    double low = 100.0, high = 10000.0;
    for (int step = 0; step < 30; ++step)
    {
        const auto middle = std::sqrt (low * high);
        (tiltGain (rate, middle) > std::sqrt (0.5) ? low : high) = middle;
    }
    return std::sqrt (low * high);
}

/** How long the ducker's envelope takes to fall to 1/e once a loud input stops. */
double duckerRelease (double rate)
{
    DelayEngine engine;
    engine.prepare (rate);
    DelayEngine::Settings settings;
    settings.ducking = 1.0f;

    std::vector<float> left (64, 1.0f), right (64, 1.0f);
    engine.process (left.data(), right.data(), 64, settings);
    const auto start = engine.duckEnvelope;

    int samples = 0;
    std::vector<float> silenceL (1, 0.0f), silenceR (1, 0.0f);
    while (engine.duckEnvelope > start / std::exp (1.0f))
    {
        silenceL[0] = silenceR[0] = 0.0f;
        engine.process (silenceL.data(), silenceR.data(), 1, settings);
        ++samples;
    }
    return samples / rate;
}

struct Measure
{
    const char* name;
    std::function<double (double)> at;
};

const Measure measures[] {
    { "reverb RT60 at Decay 0.3", midReverbTime },
    { "reverb damping (RT60 4 kHz / 500 Hz)", dampingRatio },
    { "dry tilt corner", tiltCorner },
    { "ducker release", duckerRelease },
};

class SampleRates : public testing::TestWithParam<int>
{
};
} // namespace

TEST_P (SampleRates, MeasureWithinFivePercentOfWhatTheyMeasureAt48kHz)
{
    const auto& measure = measures[GetParam()];
    const auto reference = measure.at (48000.0);
    for (const auto rate : { 44100.0, 96000.0, 192000.0 })
    {
        const auto value = measure.at (rate);
        if (std::getenv ("VELTRANE_PRINT_RATES") != nullptr)
            std::printf ("[ rates ] %-40s %6.0f Hz: %.4g (48 kHz: %.4g, %+.1f %%)\n", measure.name, rate, value, reference, 100.0 * (value / reference - 1.0));
        EXPECT_NEAR (value / reference, 1.0, 0.05) << measure.name << " at " << rate << " Hz";
    }
}

namespace
{
std::string measureName (const testing::TestParamInfo<int>& param)
{
    std::string name = measures[param.param].name;
    for (auto& ch : name)
        if (! std::isalnum (static_cast<unsigned char> (ch)))
            ch = '_';
    return name;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (ReverbTiltAndDucker, SampleRates, testing::Range (0, static_cast<int> (std::size (measures))), measureName);

TEST (ReverbDecay, DecayIsTheReverbTimeFromAThirdOfASecondToTwentySeconds)
{
    // At the default SIZE and DIFFUSION: the time of everything below 16 kHz and the mid-band
    // time (the 500 Hz and 1 kHz octaves) within 20 % of DECAY, and rising with it.
    double lastBroad = 0.0;
    for (const auto decay : { 0.3f, 1.0f, 3.5f, 10.0f, 20.0f })
    {
        const auto broad = broadReverbTime (48000.0, decay);
        const auto mid = 0.5 * (bandReverbTime (48000.0, 500.0, decay) + bandReverbTime (48000.0, 1000.0, decay));
        if (std::getenv ("VELTRANE_PRINT_RATES") != nullptr)
            std::printf ("[ decay ] DECAY %5.1f s: below 16 kHz %.3f s, mid-band %.3f s\n", static_cast<double> (decay), broad, mid);
        EXPECT_NEAR (broad / static_cast<double> (decay), 1.0, 0.2) << decay;
        EXPECT_NEAR (mid / static_cast<double> (decay), 1.0, 0.2) << decay;
        EXPECT_GT (broad, lastBroad) << decay;
        lastBroad = broad;
    }
}
