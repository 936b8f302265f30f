#include "dsp/DualVoiceDSP.h"
#include "processor/PluginProcessor.h"

#include "ChainScenarios.h"
#include "PitchAndLevel.h"

#include "HarmonyMeasurements.h"

#include <gtest/gtest.h>

#include <iostream>

using veltrane::Param;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 480;

void setParameter (VeltraneProcessor& processor, Param p, float value)
{
    const auto& id = veltrane::definition (p).id;
    auto* parameter = processor.apvts.getParameter (juce::String (id.data(), id.size()));
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

/** A prepared processor whose wet bus leaves the chain as the dry and voice stages assembled it: the
    delay, space and equaliser stages, which work on the bus in place, are off. */
std::unique_ptr<VeltraneProcessor> makeProcessor()
{
    auto processor = std::make_unique<VeltraneProcessor>();
    processor->prepareToPlay (sampleRate, blockSize);
    setParameter (*processor, Param::delayEnabled, 0.0f);
    setParameter (*processor, Param::spaceEnabled, 0.0f);
    setParameter (*processor, Param::eqEnabled, 0.0f);
    return processor;
}

/** Only the dry and voice stages named by the caller run. */
void switchDryAndVoiceStagesOff (VeltraneProcessor& processor)
{
    for (const auto p : { Param::dynamicsEnabled, Param::filterEnabled, Param::harmonyEnabled, Param::dualEnabled, Param::motionEnabled })
        setParameter (processor, p, 0.0f);
}

/** The main buffer reaches the output unchanged: dry only at unity, no tone, no master, no gain.
    Used with identical channels, so the stereo width has nothing to act on. */
void makeMixTransparent (VeltraneProcessor& processor)
{
    setParameter (processor, Param::mixKillDry, 0.0f);
    setParameter (processor, Param::mixDry, 1.0f);
    setParameter (processor, Param::mixWet, 0.0f);
    setParameter (processor, Param::dryY, 0.5f);
    setParameter (processor, Param::masterEnabled, 0.0f);
    setParameter (processor, Param::outputGain, 0.0f);
}

/** Renders a stereo signal block by block; returns the wet bus (both channels) and the output. */
struct Render
{
    juce::AudioBuffer<float> wet, output;
};

Render render (VeltraneProcessor& processor, const juce::AudioBuffer<float>& input)
{
    const auto length = input.getNumSamples();
    Render result { juce::AudioBuffer<float> (2, length), juce::AudioBuffer<float> (2, length) };
    juce::MidiBuffer midi;

    for (int start = 0; start < length; start += blockSize)
    {
        const auto n = std::min (blockSize, length - start);
        juce::AudioBuffer<float> block (2, n);
        for (int channel = 0; channel < 2; ++channel)
            block.copyFrom (channel, 0, input, channel, start, n);

        processor.processBlock (block, midi);

        for (int channel = 0; channel < 2; ++channel)
        {
            result.wet.copyFrom (channel, start, processor.getChain().getWetBus(), channel, 0, n);
            result.output.copyFrom (channel, start, block, channel, 0, n);
        }
    }
    return result;
}

juce::AudioBuffer<float> stereoImpulse (int length, float left, float right)
{
    juce::AudioBuffer<float> buffer (2, length);
    buffer.clear();
    buffer.setSample (0, 0, left);
    buffer.setSample (1, 0, right);
    return buffer;
}
} // namespace

TEST (DryAndVoiceStages, HarmonyVoicesReachTheWetBusWithPanAndLevelGains)
{
    struct Case
    {
        float levelA, levelB, spread, mix, ax, az, bx, bz;
    };
    const Case cases[] {
        { 0.5f, 0.5f, 0.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f },
        { 0.8f, 0.5f, 0.6f, 0.8f, 0.22f, 0.5f, 0.78f, 0.5f }, // the default pans and levels
        { 1.0f, 0.3f, 1.0f, 1.0f, 1.0f, 0.0f, 0.25f, 1.0f },
    };

    for (const auto& c : cases)
    {
        auto processor = makeProcessor();
        switchDryAndVoiceStagesOff (*processor);
        setParameter (*processor, Param::harmonyEnabled, 1.0f);
        setParameter (*processor, Param::harmonyVoiceAInterval, 4.0f); // unison: the voices' latency
        setParameter (*processor, Param::harmonyVoiceBInterval, 4.0f);
        setParameter (*processor, Param::harmonyHumanize, 0.0f);
        setParameter (*processor, Param::voiceBY, 0.5f);
        setParameter (*processor, Param::harmonyVoiceALevel, c.levelA);
        setParameter (*processor, Param::harmonyVoiceBLevel, c.levelB);
        setParameter (*processor, Param::harmonySpread, c.spread);
        setParameter (*processor, Param::mixHarmony, c.mix);
        setParameter (*processor, Param::voiceAX, c.ax);
        setParameter (*processor, Param::voiceAZ, c.az);
        setParameter (*processor, Param::voiceBX, c.bx);
        setParameter (*processor, Param::voiceBZ, c.bz);

        const auto result = render (*processor, stereoImpulse (2400, 0.3f, 0.1f)); // mono sum 0.2
        const auto gainsA = HarmonyEngine::wetGains (c.levelA, c.mix, c.ax, c.az);
        const auto gainsB = HarmonyEngine::wetGains (c.levelB, c.mix, c.bx, c.bz);
        const auto a = 0.2f * c.levelA, b = 0.2f * c.levelB;
        const auto expectedL = juce::jlimit (-1.0f, 1.0f, 1.4f * (a * gainsA.left + b * (1.0f - c.spread) * gainsB.left));
        const auto expectedR = juce::jlimit (-1.0f, 1.0f, 1.4f * (a * (1.0f - c.spread) * gainsA.right + b * gainsB.right));

        constexpr auto latency = HarmonyVoice::readLatency;
        EXPECT_NEAR (result.wet.getSample (0, latency), expectedL, 1e-6f) << c.levelA;
        EXPECT_NEAR (result.wet.getSample (1, latency), expectedR, 1e-6f) << c.levelA;
        EXPECT_EQ (result.wet.getMagnitude (0, 0, latency), 0.0f);
        EXPECT_EQ (result.wet.getMagnitude (0, latency + 1, 2400 - latency - 1), 0.0f);
    }
}

TEST (DryAndVoiceStages, DoublerJoinsTheWetBusAtHalfGain)
{
    auto processor = makeProcessor();
    switchDryAndVoiceStagesOff (*processor);
    setParameter (*processor, Param::dualEnabled, 1.0f);
    setParameter (*processor, Param::dualDrift, 0.0f);
    setParameter (*processor, Param::dualDetune, 0.0f); // the plain delayed copy

    const auto result = render (*processor, stereoImpulse (960, 0.5f, 0.3f));
    // 6 ms at 48 kHz = 288 samples; mono sum 0.4, x 0.5 into the bus, x 1.4 at assembly.
    EXPECT_FLOAT_EQ (result.wet.getSample (0, 288), 0.28f);
    EXPECT_FLOAT_EQ (result.wet.getSample (1, 288), 0.28f);
    EXPECT_EQ (result.wet.getMagnitude (0, 0, 288), 0.0f);
    EXPECT_EQ (result.wet.getMagnitude (1, 289, 671), 0.0f);
}

TEST (DryAndVoiceStages, DryPathCarriesDynamicsAndFilterAndFeedsTheDrySend)
{
    auto processor = makeProcessor();
    switchDryAndVoiceStagesOff (*processor);
    makeMixTransparent (*processor);

    // Makeup only (ratio 1, gate fully open) and a 12 dB low-pass at 1 kHz.
    setParameter (*processor, Param::dynamicsEnabled, 1.0f);
    setParameter (*processor, Param::compRatio, 1.0f);
    setParameter (*processor, Param::gateThreshold, -80.0f);
    setParameter (*processor, Param::compMakeup, 6.0f);
    setParameter (*processor, Param::filterEnabled, 1.0f);
    setParameter (*processor, Param::filterType, 0.0f);
    setParameter (*processor, Param::filterCutoff, 1000.0f);
    setParameter (*processor, Param::filterResonance, 0.71f);
    setParameter (*processor, Param::dryZ, 0.25f); // dry send at 0.5

    constexpr int length = 48000;
    const auto sine = testsignals::sine (4000.0, sampleRate, length, 0.1f);
    juce::AudioBuffer<float> input (2, length);
    input.copyFrom (0, 0, sine.data(), length);
    input.copyFrom (1, 0, sine.data(), length);
    const auto result = render (*processor, input);

    // Low-pass at two octaves above its cutoff: k = tan(pi/48), n = 1/k.
    const auto n = 1.0 / std::tan (3.141592653589793 / 48.0);
    const auto b0 = 1.0 / (1.0 + n / 0.71 + n * n);
    const auto a1 = 2.0 * b0 * (1.0 - n * n), a2 = b0 * (1.0 - n / 0.71 + n * n);
    const auto z1 = std::polar (1.0, -2.0 * 3.141592653589793 * 4000.0 / sampleRate);
    const auto response = std::abs (b0 * (1.0 + z1) * (1.0 + z1) / (1.0 + a1 * z1 + a2 * z1 * z1));
    const auto expectedGain = juce::Decibels::decibelsToGain (6.0) * response;

    const auto inputRms = testsignals::rms (sine.data(), length / 2, length);
    EXPECT_NEAR (testsignals::rms (result.output.getReadPointer (0), length / 2, length) / inputRms, expectedGain, 0.002);
    EXPECT_NEAR (testsignals::rms (result.output.getReadPointer (1), length / 2, length) / inputRms, expectedGain, 0.002);

    // The dry send carries the same signal: 0.5 x 1.4 of the main buffer.
    for (int i = length - 100; i < length; ++i)
        ASSERT_NEAR (result.wet.getSample (0, i), 0.7f * result.output.getSample (0, i), 1e-6f);
}

TEST (DryAndVoiceStages, ResetHandshakeFadesOutAndEmptiesTheVoiceBuffers)
{
    auto processor = makeProcessor();
    setParameter (*processor, Param::harmonyVoiceAInterval, 4.0f);
    setParameter (*processor, Param::harmonyVoiceBInterval, 4.0f);

    juce::AudioBuffer<float> loud (2, 960);
    juce::FloatVectorOperations::fill (loud.getWritePointer (0), 0.3f, 960);
    juce::FloatVectorOperations::fill (loud.getWritePointer (1), 0.3f, 960);
    render (*processor, loud);

    // Without a reset the next 1023 samples would play that history back. The sound fades out
    // over 5 ms (240 samples) first; the rest of the block is silent and the voices are cleared.
    processor->getChain().resetRequested = true;
    juce::AudioBuffer<float> block = loud;
    juce::MidiBuffer midi;
    processor->processBlock (block, midi);
    EXPECT_GT (block.getMagnitude (0, 0, 8), 0.0f) << "faded out, not cut";
    EXPECT_EQ (block.getMagnitude (0, 240, 720), 0.0f);
    EXPECT_EQ (block.getMagnitude (1, 240, 720), 0.0f);
    EXPECT_FALSE (processor->getChain().resetRequested.load());

    juce::AudioBuffer<float> silence (2, 2400);
    silence.clear();
    const auto after = render (*processor, silence);
    EXPECT_EQ (after.wet.getMagnitude (0, 0, 2400), 0.0f);
    EXPECT_EQ (after.wet.getMagnitude (1, 0, 2400), 0.0f);
}

TEST (DryAndVoiceStages, HarmonySwitchedOffAndOnAgainStartsFromSilence)
{
    auto processor = makeProcessor();
    switchDryAndVoiceStagesOff (*processor);
    setParameter (*processor, Param::harmonyEnabled, 1.0f);

    juce::AudioBuffer<float> loud (2, 4800);
    juce::FloatVectorOperations::fill (loud.getWritePointer (0), 0.3f, 4800);
    juce::FloatVectorOperations::fill (loud.getWritePointer (1), 0.3f, 4800);
    render (*processor, loud);
    ASSERT_GT (render (*processor, loud).wet.getMagnitude (0, 0, 4800), 0.01f);

    // Off while the input goes on, then on again over silence: the voices held that input in
    // their rings, but none of it comes back.
    setParameter (*processor, Param::harmonyEnabled, 0.0f);
    render (*processor, loud);
    setParameter (*processor, Param::harmonyEnabled, 1.0f);
    juce::AudioBuffer<float> silence (2, 9600);
    silence.clear();
    const auto after = render (*processor, silence);
    EXPECT_EQ (after.wet.getMagnitude (0, 0, 9600), 0.0f);
    EXPECT_EQ (after.wet.getMagnitude (1, 0, 9600), 0.0f);
}

namespace
{
constexpr int analysisLength = 8192;

/** The frequency of the strongest peak within +-3 % of a guess, in analysisLength samples from
    start: Hann window, zero-padded four times, refined by a parabola through three bins. */
double peakNear (const float* samples, double guess)
{
    juce::dsp::FFT fft (15);
    const auto size = fft.getSize();
    std::vector<float> data (static_cast<std::size_t> (2 * size), 0.0f);
    for (int i = 0; i < analysisLength; ++i)
        data[static_cast<std::size_t> (i)] = samples[i] * (0.5f - 0.5f * std::cos (2.0f * juce::MathConstants<float>::pi * static_cast<float> (i) / static_cast<float> (analysisLength)));
    fft.performFrequencyOnlyForwardTransform (data.data());

    const auto binWidth = sampleRate / size;
    const auto low = static_cast<std::size_t> (guess * 0.97 / binWidth);
    const auto high = static_cast<std::size_t> (guess * 1.03 / binWidth);
    auto best = low;
    for (auto k = low; k <= high; ++k)
        if (data[k] > data[best])
            best = k;
    const auto a = std::log (static_cast<double> (data[best - 1]));
    const auto b = std::log (static_cast<double> (data[best]));
    const auto c = std::log (static_cast<double> (data[best + 1]));
    return (static_cast<double> (best) + 0.5 * (a - c) / (a - 2.0 * b + c)) * binWidth;
}

} // namespace

TEST (DryAndVoiceStages, PluckedMelodyThroughTheDefaults)
{
    // Defaults of the dry and voice stages (key C major, voice A "+3", voice B "+7", doubler 6 ms,
    // dynamics, 24 dB low-pass at 6 kHz), harmony on; the wet effects after it are off.
    auto processor = makeProcessor();
    ASSERT_TRUE (processor->apvts.getRawParameterValue ("harmony.enabled")->load() > 0.5f);

    // Four plucked notes of 0.6 s: a few decaying harmonics with a sharp attack.
    const double notes[] { 440.0, 523.25, 659.26, 392.0 };
    constexpr int noteLength = 28800;
    constexpr int length = noteLength * 4;
    juce::AudioBuffer<float> input (2, length);
    for (int note = 0; note < 4; ++note)
        for (int i = 0; i < noteLength; ++i)
        {
            const auto t = static_cast<double> (i) / sampleRate;
            auto x = 0.0;
            for (int h = 1; h <= 4; ++h)
                x += std::exp (-t * (3.0 + 2.0 * h)) / h * std::sin (2.0 * 3.141592653589793 * notes[note] * h * t);
            input.setSample (0, note * noteLength + i, static_cast<float> (0.3 * x));
            input.setSample (1, note * noteLength + i, static_cast<float> (0.3 * x));
        }

    const auto result = render (*processor, input);

    // Each voice plays its interval in C major from the played note: "+3" a third above (A to C,
    // C to E, E to G, G to B), "+7" a fifth above; the doubler sits on the note, its left side
    // detuned up by the default 8 cents times the dual sphere's default depth (Y 0.35: 0.79).
    const auto doublerDetune = DualVoiceDSP::effectiveDetune ({}, { 0.5f, 0.35f, 0.5f });
    const auto doublerRatio = DualVoiceDSP::pitchFactor (doublerDetune, true);
    std::cout << "note Hz | doubler Hz | voice A Hz (expected) | voice B Hz (expected)\n";
    for (int note = 0; note < 4; ++note)
    {
        // From 9000 samples into the note the voices (about 1023 samples behind) read this note only.
        const auto f0 = notes[note];
        const auto played = harmonymeasure::noteOf (f0);
        const auto ratioA = harmonymeasure::expectedRatio (5, 0, 0, played);
        const auto ratioB = harmonymeasure::expectedRatio (8, 0, 0, played);
        const auto begin = note * noteLength + 9000;

        // Voice A and the doubler lean left, voice B right.
        const auto doubler = peakNear (result.wet.getReadPointer (0) + begin, f0 * doublerRatio);
        const auto voiceA = peakNear (result.wet.getReadPointer (0) + begin, f0 * ratioA);
        const auto voiceB = peakNear (result.wet.getReadPointer (1) + begin, f0 * ratioB);
        std::cout << f0 << " | " << doubler << " | " << voiceA << " (" << f0 * ratioA << ") | " << voiceB << " (" << f0 * ratioB << ")\n";

        // On the note, within its detune (the left side carries some of the right's copy, a
        // detune below, and the taps' fades spread each into lines; a short window sees those).
        EXPECT_LE (std::abs (1200.0 * std::log2 (doubler / f0)), static_cast<double> (doublerDetune) + 2.0);
        EXPECT_NEAR (voiceA / ratioA / f0, 1.0, 0.002); // humanize 0.25: +-0.075 % wobble
        EXPECT_NEAR (voiceB / ratioB / f0, 1.0, 0.002);
    }

    // The doubler is the only part of the bus that follows the dry signal closely: the
    // cross-correlation of the bus with the dry path (the input through the default dynamics
    // and filter, which add a few samples of group delay) peaks at its delay, which the detune's
    // taps sweep from 6 ms up across their span.
    auto dry = input;
    DynamicsDSP dynamics;
    FilterDSP filter;
    dynamics.prepare (sampleRate);
    filter.prepare (sampleRate, blockSize);
    for (int start = 0; start < length; start += blockSize)
    {
        juce::AudioBuffer<float> block (dry.getArrayOfWritePointers(), 2, start, blockSize);
        dynamics.process (block, blockSize, {});
        filter.process (block, blockSize, {}, veltrane::MotionState { veltrane::MotionTarget::delayFeedback, 0.0f });
    }

    const auto bestLag = [&] (const juce::AudioBuffer<float>& reference)
    {
        int lagOfPeak = -1;
        double peak = 0.0;
        for (int lag = 0; lag < 3000; ++lag)
        {
            double sum = 0.0;
            for (int i = 0; i + lag < length; i += 2)
                sum += static_cast<double> (reference.getSample (0, i)) * static_cast<double> (result.wet.getSample (0, i + lag));
            if (sum > peak)
            {
                peak = sum;
                lagOfPeak = lag;
            }
        }
        return lagOfPeak;
    };
    const auto lagBehindDry = bestLag (dry);
    const auto lagBehindInput = bestLag (input);
    std::cout << "doubler behind the dry path: " << lagBehindDry << " samples = " << lagBehindDry * 1000.0 / sampleRate
              << " ms (behind the raw input: " << lagBehindInput << ")\n";
    const auto span = DualVoiceDSP::spanMs (doublerDetune) * sampleRate / 1000.0;
    EXPECT_GE (lagBehindDry, 288);
    EXPECT_LE (lagBehindDry, 288 + static_cast<int> (std::ceil (span)));
}

TEST (DryAndVoiceStages, ASignalOnOneSideIsHeardWhicheverSideItIsOn)
{
    // The gate and compressor detect on both channels: a plucked line on the right alone comes
    // out exactly as on the left alone (every later stage hears the two sides' sum), and a line
    // on both sides as it always did.
    const auto line = veltrane::scenarios::pluckedMelody (48000, sampleRate);
    const auto renderSides = [&line] (bool left, bool right)
    {
        auto processor = std::make_unique<VeltraneProcessor>();
        processor->prepareToPlay (sampleRate, blockSize);
        juce::AudioBuffer<float> input (2, line.size());
        input.clear();
        if (left)
            input.copyFrom (0, 0, line.left.data(), line.size());
        if (right)
            input.copyFrom (1, 0, line.right.data(), line.size());
        return render (*processor, input).output;
    };

    const auto leftOnly = renderSides (true, false), rightOnly = renderSides (false, true);
    const auto level = juce::Decibels::gainToDecibels (rightOnly.getRMSLevel (0, 0, rightOnly.getNumSamples()));
    EXPECT_GT (level, -40.0f) << "not silent";
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < leftOnly.getNumSamples(); ++i)
            ASSERT_EQ (rightOnly.getSample (channel, i), leftOnly.getSample (channel, i)) << channel << ", " << i;
}
