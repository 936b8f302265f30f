/*
 * Tests the three-band equaliser on its own and inside the processor. The parameterised test feeds
 * a two-channel sine through Equaliser in 512-sample blocks. It then measures the amplitude at the
 * input frequency over the last half second and checks it against the band gain within 0.5
 * percent. The processor test routes the dry signal as the only wet source, checks a -12 dB mid
 * cut at 2 kHz, and then checks that switching the equaliser off leaves the bus unscaled.
 */
#include "dsp/Equaliser.h"
#include "WetBusRig.h"

#include <gtest/gtest.h>

namespace
{
struct BandCase
{
    float lowDb, midDb, highDb;
    double frequency;
    double expectedGain; // +12 dB = 3.981, -12 dB = 0.2512
};

class EqualiserBands : public testing::TestWithParam<BandCase>
{
};
} // namespace

TEST_P (EqualiserBands, SettledSineComesOutAtTheBandGain)
{
    const auto& c = GetParam();
    constexpr double rate = 48000.0;
    constexpr int total = 48000, settled = 24000; // the last half second holds whole cycles

    Equaliser equaliser;
    equaliser.updateCoefficients (rate, c.lowDb, c.midDb, c.highDb);

    juce::AudioBuffer<float> bus (2, total);
    const auto input = wetbus::sine (total, c.frequency, rate, 0.2f);
    bus.copyFrom (0, 0, input.data(), total);
    bus.copyFrom (1, 0, input.data(), total);
    for (int start = 0; start < total; start += 512)
    {
        // The block borrows the bus's pointers at offset start, so processing writes in place.
        // 48000 / 512 leaves a final block of 384 samples.
        juce::AudioBuffer<float> block (bus.getArrayOfWritePointers(), 2, start, std::min (512, total - start));
        equaliser.process (block, block.getNumSamples());
    }

    for (int channel = 0; channel < 2; ++channel)
    {
        // Dividing by the 0.2 input amplitude turns the measured amplitude into a linear gain.
        const auto gain = wetbus::amplitudeAt (bus.getReadPointer (channel, total - settled), settled, c.frequency, rate) / 0.2;
        // The tolerance scales with the expected gain, for example ±0.0199 at 3.981 and ±0.005 at
        // 1.0.
        EXPECT_NEAR (gain, c.expectedGain, 0.005 * c.expectedGain) << "channel " << channel;
    }
    EXPECT_EQ (bus.getSample (0, total - 1), bus.getSample (1, total - 1)); // both sides alike
}

INSTANTIATE_TEST_SUITE_P (
    LowMidHigh,
    EqualiserBands,
    testing::Values (BandCase { 12.0f, 0.0f, 0.0f, 20.0, 3.981 }, // low shelf reaches its gain
                     BandCase { 12.0f, 0.0f, 0.0f, 20000.0, 1.0 },
                     BandCase { 0.0f, -12.0f, 0.0f, 2000.0, 0.2512 }, // peak centre
                     BandCase { 0.0f, 0.0f, 12.0f, 20000.0, 3.981 }, // high shelf near its top
                     BandCase { 0.0f, 0.0f, 12.0f, 20.0, 1.0 },
                     BandCase { 0.0f, 0.0f, 0.0f, 20.0, 1.0 }, // flat: transparent
                     BandCase { 0.0f, 0.0f, 0.0f, 2000.0, 1.0 },
                     BandCase { 0.0f, 0.0f, 0.0f, 20000.0, 1.0 }));

TEST (Equaliser, ProcessorFollowsTheGainParametersAndCanBeSwitchedOff)
{
    // Dry send at gain 1 (x 1.4 on assembly) is the wet bus; only the equaliser works on it.
    constexpr double rate = 48000.0;
    wetbus::ProcessorRig rig (rate, 480);
    rig.passDryThrough();
    rig.set (veltrane::Param::mixKillDry, 1.0f);
    rig.set (veltrane::Param::mixWet, 1.0f);
    rig.set (veltrane::Param::dryZ, 0.0f);
    rig.set (veltrane::Param::masterWidth, 0.0f); // equal sides stay equal either way
    rig.set (veltrane::Param::eqEnabled, 1.0f);
    rig.set (veltrane::Param::eqMidGain, -12.0f);

    const auto input = wetbus::sine (48000, 2000.0, rate, 0.25f);
    auto out = rig.render (input);
    // Expected amplitude is 0.25 × 1.4 × 0.2512 ≈ 0.0879, measured only over the second half once
    // the filter has settled.
    EXPECT_NEAR (wetbus::amplitudeAt (out.getReadPointer (0, 24000), 24000, 2000.0, rate), 0.25 * 1.4 * 0.2512, 0.002);

    rig.set (veltrane::Param::eqEnabled, 0.0f);
    out = rig.render (input);
    // A 1e-6 tolerance means the bypassed path may only apply the 1.4 scale, with no filtering at
    // all.
    EXPECT_NEAR (out.getSample (0, 1000), 1.4f * input[1000], 1e-6f); // bypassed: the bus untouched
}
