/*
 * Tests the motion modulator's sine: the beat length of each delay division, how the phase
 * advances once per block and wraps, the rate in Hz taken from the free rate or from the host
 * tempo and division, and how the processor reads the host tempo in each block. The helpers set
 * parameters by plain value through the host path and render one 480-sample block at 48 kHz. At 1
 * Hz the phase then advances 0.01 cycle per block, so the expected motion values are sines of
 * multiples of 0.01.
 */
#include "dsp/MotionModulator.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
constexpr double twoPi = 6.283185307179586;

class FixedTempoPlayHead : public juce::AudioPlayHead
{
public:
    // An empty tempo stands for a host that reports a position but no bpm.
    explicit FixedTempoPlayHead (juce::Optional<double> tempo)
        : bpm (tempo) {}

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (bpm);
        return info;
    }

private:
    juce::Optional<double> bpm;
};

void setParameter (VeltraneProcessor& processor, veltrane::Param p, float value)
{
    const auto& id = veltrane::definition (p).id;
    auto* parameter = processor.apvts.getParameter (juce::String (id.data(), id.size()));
    // convertTo0to1 turns the plain value into the normalised position that setValueNotifyingHost
    // expects.
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

float motionAfterOneBlock (VeltraneProcessor& processor)
{
    juce::AudioBuffer<float> buffer (2, 480);
    buffer.clear();
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    // Read after the block, so it reflects the phase this block advanced.
    return processor.getChain().getMotionValue();
}
} // namespace

TEST (MotionModulator, DivisionsAreInLabelOrder)
{
    // Beats per division in the choice order of delay.division, for example "1/4" at index 5 is
    // one beat and "1/8T" at index 3 is a third of a beat.
    const std::array<float, 10> beats { 0.125f, 0.25f, 0.5f, 0.33333334f, 0.75f, 1.0f, 0.6666667f, 1.5f, 2.0f, 4.0f };
    for (std::size_t i = 0; i < beats.size(); ++i)
        EXPECT_FLOAT_EQ (veltrane::divFactors[i], beats[i]) << i;
}

TEST (MotionModulator, PhaseAdvancesOncePerBlockAndWraps)
{
    // 1 Hz at 48 kHz in blocks of 480: 0.01 cycle per block.
    const auto phase = veltrane::motion::advancePhase (0.0f, 480, 1.0, 48000.0);
    EXPECT_FLOAT_EQ (phase, 0.01f);
    // The depth scales the sine: sin(2π · 0.01) · 0.3.
    EXPECT_FLOAT_EQ (veltrane::motion::valueAt (phase, 0.3f), static_cast<float> (std::sin (twoPi * 0.01) * 0.3));

    // 0.995 + 0.01 = 1.005, which wraps to 0.005.
    EXPECT_NEAR (veltrane::motion::advancePhase (0.995f, 480, 1.0, 48000.0), 0.005f, 1e-6f);
    // A whole second at 2.5 Hz adds 2.5 cycles: 0.25 + 2.5 = 2.75, which wraps to 0.75.
    EXPECT_NEAR (veltrane::motion::advancePhase (0.25f, 48000, 2.5, 48000.0), 0.75f, 1e-6f);
}

TEST (MotionModulator, SyncedRatesFollowTempoAndDivision)
{
    struct Case
    {
        double bpm;
        int division;
        double rate;
    };
    // The rate is bpm / 60 divided by the division's beats. At 120 bpm, division 4 has 0.75 beat,
    // so the rate is 2 / 0.75 = 8/3 Hz.
    const Case cases[] {
        { 120.0, 5, 2.0 }, // "1/4": 0.5 s
        { 120.0, 4, 8.0 / 3.0 }, // "1/8D": 0.375 s
        { 120.0, 9, 0.5 }, // "1/1": 2 s
        { 90.0, 3, 4.5 }, // "1/8T": 0.2222 s
        { 60.0, 0, 8.0 }, // "1/32": 0.125 s
        { 120.0, 14, 0.5 }, // beyond the table: the last division
    };
    for (const auto& c : cases)
        EXPECT_NEAR (veltrane::motion::rateHz (1.0f, true, c.bpm, c.division), c.rate, 1e-5 * c.rate) << c.bpm << " " << c.division;

    // No tempo, a zero tempo or sync off: the free rate.
    EXPECT_DOUBLE_EQ (veltrane::motion::rateHz (1.5f, true, std::nullopt, 5), 1.5);
    EXPECT_DOUBLE_EQ (veltrane::motion::rateHz (1.5f, true, 0.0, 5), 1.5);
    EXPECT_DOUBLE_EQ (veltrane::motion::rateHz (1.5f, false, 120.0, 5), 1.5);
}

TEST (MotionModulator, ProcessorReadsTheHostTempoOncePerBlock)
{
    VeltraneProcessor processor;
    processor.prepareToPlay (48000.0, 480);
    // A rate of 1 Hz and a depth of 1 make the motion value a bare sine of the phase.
    setParameter (processor, veltrane::Param::motionRate, 1.0f);
    setParameter (processor, veltrane::Param::motionDepth, 1.0f);
    setParameter (processor, veltrane::Param::motionTarget, 0.0f);

    // Free-running without a play head, even with sync on.
    setParameter (processor, veltrane::Param::motionSync, 1.0f);
    // Sync is on, but with no play head there is no tempo, so 1 Hz gives phase 0.01 after one
    // block.
    EXPECT_NEAR (motionAfterOneBlock (processor), std::sin (twoPi * 0.01), 1e-5);

    // Synced: 120 bpm, "1/4" -> 2 Hz, 0.02 cycle per block on top of the 0.01 so far.
    FixedTempoPlayHead playHead (120.0);
    processor.setPlayHead (&playHead);
    setParameter (processor, veltrane::Param::delayDivision, 5.0f);
    // The phase is 0.01 + 0.02 = 0.03.
    EXPECT_NEAR (motionAfterOneBlock (processor), std::sin (twoPi * 0.03), 1e-5);
    EXPECT_EQ (processor.getChain().getMotionTarget(), 0);

    // A play head without a tempo leaves the free rate in force.
    FixedTempoPlayHead noTempo ({});
    processor.setPlayHead (&noTempo);
    // Back at the free 1 Hz: 0.03 + 0.01 = 0.04.
    EXPECT_NEAR (motionAfterOneBlock (processor), std::sin (twoPi * 0.04), 1e-5);

    // Off: value and target 0, and the sine restarts from phase 0.
    setParameter (processor, veltrane::Param::motionEnabled, 0.0f);
    // Exactly zero, not merely close to it.
    EXPECT_EQ (motionAfterOneBlock (processor), 0.0f);
    EXPECT_EQ (processor.getChain().getMotionTarget(), 0);
    setParameter (processor, veltrane::Param::motionEnabled, 1.0f);
    setParameter (processor, veltrane::Param::motionSync, 0.0f);
    // The phase restarts at 0, so one block at 1 Hz gives 0.01 again.
    EXPECT_NEAR (motionAfterOneBlock (processor), std::sin (twoPi * 0.01), 1e-5);

    // Detached because the play heads are locals that end with the test while the processor still
    // holds a pointer to one of them.
    processor.setPlayHead (nullptr);
}
