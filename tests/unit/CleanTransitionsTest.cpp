// Every change a user or a host can make while the music plays must pass without a click: a
// steady sine goes through the chain, one parameter, switch, the bypass or the program changes
// between two blocks, and what the change leaves above 8 kHz must stay below -60 dBFS, at small,
// middle and large block sizes.

#include "ChainScenarios.h"
#include "ClickMeasure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

using namespace veltrane::test::clicks;
using veltrane::Param;

namespace
{
struct ClickCase
{
    const char* name;
    Run run;
    bool isProgramChange = false;
};

Action both (Action first, Action second)
{
    return [first, second] (VeltraneProcessor& processor)
    {
        first (processor);
        second (processor);
    };
}

Action loadProgram (int index)
{
    return [index] (VeltraneProcessor& processor)
    {
        testing::internal::CaptureStderr();
        processor.setCurrentProgram (index);
        testing::internal::GetCapturedStderr();
    };
}

Run changed (Action change, Action base = {}, Action early = {}, float amplitude = 0.5f)
{
    Run run;
    run.base = std::move (base);
    run.change = std::move (change);
    run.early = std::move (early);
    run.amplitude = amplitude;
    return run;
}

/** A module switched off, then on again later: on at the start, off at 0.5 s, on at the change. */
Run switchedBackOn (Param enabled, Action base = {})
{
    return changed (set (enabled, 1.0f), both (
                                             set (enabled, 1.0f), base ? base : [] (VeltraneProcessor&) {}),
                    set (enabled, 0.0f));
}

Run switchedOff (Param enabled, Action base = {})
{
    return changed (set (enabled, 0.0f), both (
                                             set (enabled, 1.0f), base ? base : [] (VeltraneProcessor&) {}));
}

std::vector<ClickCase> makeClickCases()
{
    // The limiter only acts on a signal that reaches its threshold. The doubler plays its copy
    // undetuned there: the detune's tap fades move the level a little, and a limiter following
    // a moving level adds a residue of its own, which is not what these cases measure.
    const auto loud = both (set (Param::outputGain, 6.0f), set (Param::dualDetune, 0.0f));
    // A quiet signal made loud after the gate, so that what the gate does is heard.
    const auto makeup = set (Param::compMakeup, 24.0f);
    // The wet bus through a low filter too, so that the series pass is heard.
    const auto inSeries = both (set (Param::filterSeries, 1.0f), set (Param::filterCutoff, 1000.0f));
    const auto motionOnFilter = both (both (set (Param::motionEnabled, 1.0f), set (Param::motionTarget, 0.0f)), both (set (Param::motionRate, 1.0f), set (Param::motionDepth, 0.6f)));
    return {
        { "output gain -3.2 to +6 dB", changed (set (Param::outputGain, 6.0f)) },
        { "input gain 0 to +12 dB", changed (set (Param::inputGain, 12.0f)) },
        { "wet 1 to 0.2", changed (set (Param::mixWet, 0.2f)) },
        { "dry 0.8 to 0", changed (set (Param::mixDry, 0.0f)) },
        { "kill dry on", changed (set (Param::mixKillDry, 1.0f)) },
        { "width 1 to 2", changed (set (Param::masterWidth, 2.0f)) },
        { "compressor threshold -24 to -48 dB", changed (set (Param::compThreshold, -48.0f)) },
        { "saturate 0.4 to 1", changed (set (Param::masterSaturate, 1.0f)) },
        { "cutoff 6 kHz to 400 Hz", changed (set (Param::filterCutoff, 400.0f)) },
        // Jumps of the whole range, down and up, and with the resonance at once, on a -10 dBFS sine.
        { "cutoff 20 kHz to 20 Hz", changed (set (Param::filterCutoff, 20.0f), set (Param::filterCutoff, 20000.0f), {}, 0.316f) },
        { "cutoff 20 Hz to 20 kHz", changed (set (Param::filterCutoff, 20000.0f), set (Param::filterCutoff, 20.0f), {}, 0.316f) },
        { "cutoff 6 kHz to 400 Hz, -10 dBFS", changed (set (Param::filterCutoff, 400.0f), {}, {}, 0.316f) },
        { "cutoff and resonance 18 to 0.1", changed (both (set (Param::filterCutoff, 300.0f), set (Param::filterResonance, 0.1f)), set (Param::filterResonance, 18.0f), {}, 0.316f) },
        { "resonance 0.7 to 18 at 300 Hz", changed (set (Param::filterResonance, 18.0f), set (Param::filterCutoff, 300.0f), {}, 0.316f) },
        { "delay time 375 to 500 ms", changed (set (Param::delayTime, 500.0f)) },
        { "space size 0.72 to 0.1", changed (set (Param::spaceSize, 0.1f)) },
        { "freeze on", changed (set (Param::spaceFreeze, 1.0f)) },
        { "space return 0.65 to 0.1", changed (set (Param::mixSpace, 0.1f)) },
        { "bypass on", changed (set (Param::bypass, 1.0f)) },
        { "bypass off", changed (set (Param::bypass, 0.0f), {}, set (Param::bypass, 1.0f)) },
        { "filter off", switchedOff (Param::filterEnabled) },
        { "filter on", switchedBackOn (Param::filterEnabled) },
        { "filter off (in series)", switchedOff (Param::filterEnabled, inSeries) },
        { "filter on (in series)", switchedBackOn (Param::filterEnabled, inSeries) },
        { "dynamics off", switchedOff (Param::dynamicsEnabled) },
        { "dynamics on", switchedBackOn (Param::dynamicsEnabled) },
        { "EQ off", switchedOff (Param::eqEnabled) },
        { "EQ on", switchedBackOn (Param::eqEnabled) },
        { "harmony off", switchedOff (Param::harmonyEnabled) },
        { "harmony on", switchedBackOn (Param::harmonyEnabled) },
        { "doubler off", switchedOff (Param::dualEnabled) },
        { "doubler on", switchedBackOn (Param::dualEnabled) },
        { "delay off", switchedOff (Param::delayEnabled) },
        { "delay on", switchedBackOn (Param::delayEnabled) },
        { "space off", switchedOff (Param::spaceEnabled) },
        { "space on", switchedBackOn (Param::spaceEnabled) },
        { "master off", switchedOff (Param::masterEnabled) },
        { "master on", switchedBackOn (Param::masterEnabled) },
        { "limiter off", switchedOff (Param::outputLimiter, loud) },
        { "limiter on", switchedBackOn (Param::outputLimiter, loud) },
        { "motion off (filter target)", switchedOff (Param::motionEnabled, motionOnFilter) },
        { "motion on (filter target)", switchedBackOn (Param::motionEnabled, motionOnFilter) },
        { "motion running (filter target)", changed ({}, motionOnFilter) },
        { "EQ low 0 to +12 dB", changed (set (Param::eqLowGain, 12.0f)) },
        { "filter type 24 dB low-pass to high-pass", changed (set (Param::filterType, 2.0f)) },
        { "filter type to high-pass (in series)", changed (set (Param::filterType, 2.0f), inSeries) },
        { "resonance 0.7 to 8", changed (set (Param::filterResonance, 8.0f)) },
        { "style Soft Tube to Tape", changed (set (Param::masterStyle, 2.0f)) },
        { "dry pan centre to right", changed (set (Param::dryX, 1.0f)) },
        { "dry send opens", changed (set (Param::dryZ, 0.0f)) },
        { "voice A level 0.8 to 0.1", changed (set (Param::harmonyVoiceALevel, 0.1f)) },
        { "doubler delay 6 to 25 ms", changed (set (Param::dualDelayMs, 25.0f)) },
        { "doubler width 0.8 to 0", changed (set (Param::dualWidth, 0.0f)) },
        { "doubler tone 0 to +1", changed (set (Param::dualToneOffset, 1.0f)) },
        { "delay feedback 0.45 to 0.9", changed (set (Param::delayFeedback, 0.9f)) },
        { "ping-pong on", changed (set (Param::delayPingPong, 1.0f)) },
        { "delay tone 0.5 to 0", changed (set (Param::delayTone, 0.0f)) },
        { "reverb decay 3.5 to 0.3 s", changed (set (Param::spaceDecay, 0.3f)) },
        { "gate closes at -35 dBFS", changed (set (Param::gateThreshold, -30.0f), makeup, {}, 0.0178f) },
        { "gate opens at -35 dBFS", changed (set (Param::gateThreshold, -60.0f), both (makeup, set (Param::gateThreshold, -30.0f)), {}, 0.0178f) },
        { "program 001 Moonlit Fifths", changed (loadProgram (0)), true },
        { "program 011 Velvet Doubler", changed (loadProgram (10)), true },
    };
}

const std::vector<ClickCase>& clickCases()
{
    static const auto cases = makeClickCases();
    return cases;
}

constexpr int blockSizes[] { 64, 512, 2048 };

class Clicks : public testing::TestWithParam<std::tuple<int, int>>
{
};

std::string clickCaseName (const testing::TestParamInfo<std::tuple<int, int>>& info)
{
    std::string name = clickCases()[static_cast<std::size_t> (std::get<0> (info.param))].name;
    for (auto& ch : name)
        if (! std::isalnum (static_cast<unsigned char> (ch)))
            ch = '_';
    return name + "_block" + std::to_string (std::get<1> (info.param));
}
} // namespace

TEST_P (Clicks, AChangeInASteadySineLeavesNoResidueAbove8kHz)
{
    const auto& c = clickCases()[static_cast<std::size_t> (std::get<0> (GetParam()))];
    const auto blockSize = std::get<1> (GetParam());
    const auto figures = measure (c.run, blockSize);

    if (std::getenv ("VELTRANE_PRINT_CLICKS") != nullptr)
        std::printf ("[ clicks ] %-36s block %4d: steady %7.1f dBFS, within 50 ms %7.1f dBFS, within 600 ms %7.1f dBFS\n", c.name, blockSize, figures.steadyDb, figures.peakDb, figures.laterDb);

    EXPECT_LT (figures.steadyDb, -80.0) << c.name << ": the steady state itself is not clean, the measure would mean nothing";
    EXPECT_LT (figures.peakDb, -60.0) << c.name << " at block " << blockSize;
    // Later too: a module back from silence must not start its first echo or voice with a step.
    // (A program's own sound is its own: its voices' read heads jump by design.)
    if (! c.isProgramChange)
    {
        EXPECT_LT (figures.laterDb, -60.0) << c.name << " at block " << blockSize << ", within 600 ms";
    }
}

INSTANTIATE_TEST_SUITE_P (EveryTransition, Clicks, testing::Combine (testing::Range (0, static_cast<int> (clickCases().size())), testing::ValuesIn (blockSizes)), clickCaseName);

namespace
{
struct Resume
{
    const char* name;
    Param enabled; // the module switched off and on again (the bypass: on and off again)
    bool onMeansOff;
};

/** Renders silence or a loud plucked line in blocks of 480; returns the output's peak. */
float renderPeak (VeltraneProcessor& processor, bool loud, int numBlocks)
{
    const auto line = veltrane::scenarios::pluckedMelody (480 * numBlocks, sampleRate);
    juce::AudioBuffer<float> block (2, 480);
    juce::MidiBuffer midi;
    auto peak = 0.0f;
    for (int b = 0; b < numBlocks; ++b)
    {
        block.clear();
        if (loud)
            for (int channel = 0; channel < 2; ++channel)
                block.copyFrom (channel, 0, line.left.data() + 480 * b, 480, 2.0f);
        processor.processBlock (block, midi);
        peak = std::max ({ peak, block.getMagnitude (0, 0, 480), block.getMagnitude (1, 0, 480) });
    }
    return peak;
}
} // namespace

TEST (CleanTransitions, AModuleSwitchedOnAgainPlaysNothingFromBeforeItWasSwitchedOff)
{
    // Each module alone (the delay and the reverb fed by the dry send, the voices and the
    // doubler by the dry signal), fully wet; the bypass with every module on. While it is off the
    // input falls silent; switched on again over that silence it must stay silent, not replay
    // the echoes, the tail or the voices it held.
    const Resume cases[] {
        { "delay", Param::delayEnabled, false },
        { "space", Param::spaceEnabled, false },
        { "harmony", Param::harmonyEnabled, false },
        { "doubler", Param::dualEnabled, false },
        { "bypass", Param::bypass, true },
    };

    for (const auto& c : cases)
    {
        VeltraneProcessor processor;
        if (c.enabled != Param::bypass)
        {
            for (const auto p : { Param::delayEnabled, Param::spaceEnabled, Param::harmonyEnabled, Param::dualEnabled, Param::motionEnabled })
                setPlainValue (processor, p, p == c.enabled ? 1.0f : 0.0f);
            setPlainValue (processor, Param::dryZ, 0.0f);
            setPlainValue (processor, Param::spaceDecay, 20.0f); // a tail that would still ring
            setPlainValue (processor, Param::delayFeedback, 0.9f);
        }
        processor.prepareToPlay (sampleRate, 480);

        EXPECT_GT (renderPeak (processor, true, 100), 0.01f) << c.name; // one second of sound
        setPlainValue (processor, c.enabled, c.onMeansOff ? 1.0f : 0.0f);
        renderPeak (processor, false, 4); // the switch fades
        renderPeak (processor, false, 50); // silence while off
        setPlainValue (processor, c.enabled, c.onMeansOff ? 0.0f : 1.0f);
        EXPECT_EQ (renderPeak (processor, false, 250), 0.0f) << c.name << ": played what it held";
    }
}
