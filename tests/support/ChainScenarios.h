#pragma once

#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/** Input signals and settings shared by the whole-chain exactness test, the program that wrote
    its reference renders and the benchmarks, so that all three play the same material. Every
    signal is computed from integer seeds and double-precision formulas only. */
namespace veltrane::scenarios
{
inline constexpr double sampleRate = 48000.0;
inline constexpr int blockSize = 512;

struct StereoSignal
{
    std::vector<float> left, right;
    int size() const noexcept { return static_cast<int> (left.size()); }
};

enum class SignalKind
{
    pluckedMelody,
    noiseBursts,
    sineSweep
};

inline constexpr SignalKind allSignals[] { SignalKind::pluckedMelody, SignalKind::noiseBursts, SignalKind::sineSweep };

inline const char* signalName (SignalKind kind)
{
    switch (kind)
    {
        case SignalKind::pluckedMelody:
            return "melody";
        case SignalKind::noiseBursts:
            return "noise";
        case SignalKind::sineSweep:
            return "sweep";
    }
    return "";
}

/** A mono plucked line (the same on both sides, as from one pickup): decaying harmonic notes
    of a minor pentatonic phrase, one every 180 to 420 ms, each ringing under the next. */
inline StereoSignal pluckedMelody (int numSamples, double rate)
{
    constexpr double twoPi = 6.283185307179586;
    constexpr int semitones[] { 0, 3, 5, 7, 10, 12, 15, 12, 10, 7, 5, 3, 7, 5, 0, -2 };
    constexpr double durations[] { 0.24, 0.18, 0.18, 0.42, 0.24, 0.3, 0.18, 0.24 };

    std::vector<double> mix (static_cast<std::size_t> (numSamples), 0.0);
    auto start = 0.0;
    for (int note = 0; start * rate < numSamples; ++note)
    {
        const auto frequency = 220.0 * std::pow (2.0, semitones[note % 16] / 12.0);
        const auto velocity = 0.35 + 0.15 * ((note * 7) % 5) / 4.0;
        const auto first = static_cast<int> (start * rate);
        const auto last = std::min (numSamples, first + static_cast<int> (1.6 * rate));
        for (int i = first; i < last; ++i)
        {
            const auto t = (i - first) / rate;
            const auto attack = std::min (1.0, t / 0.002);
            auto value = 0.0;
            for (int h = 1; h <= 8 && h * frequency < 0.45 * rate; ++h)
                value += std::sin (twoPi * h * frequency * t + 0.3 * h) * std::exp (-t * (2.5 + 1.8 * h)) / h;
            mix[static_cast<std::size_t> (i)] += velocity * attack * value;
        }
        start += durations[note % 8];
    }

    StereoSignal signal;
    signal.left.resize (mix.size());
    for (std::size_t i = 0; i < mix.size(); ++i)
        signal.left[i] = static_cast<float> (0.6 * mix[i]);
    signal.right = signal.left;
    return signal;
}

/** Independent white noise on each side in 40 ms bursts every 300 ms, at levels from -26 dB
    to -2 dB, with 2 ms ramps; silence between the bursts lets the tails show. */
inline StereoSignal noiseBursts (int numSamples, double rate)
{
    std::uint32_t stateL = 0x9e3779b9u, stateR = 0x7f4a7c15u;
    const auto next = [] (std::uint32_t& s)
    {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<double> (s) / 4294967295.0 * 2.0 - 1.0;
    };

    constexpr double levels[] { 0.05, 0.8, 0.2, 0.5, 0.1, 0.35 };
    const auto period = static_cast<int> (0.3 * rate);
    const auto length = static_cast<int> (0.04 * rate);
    const auto ramp = 0.002 * rate;

    StereoSignal signal;
    signal.left.resize (static_cast<std::size_t> (numSamples));
    signal.right.resize (static_cast<std::size_t> (numSamples));
    for (int i = 0; i < numSamples; ++i)
    {
        const auto noiseL = next (stateL), noiseR = next (stateR);
        const auto inBurst = i % period;
        auto gain = 0.0;
        if (inBurst < length)
            gain = levels[(i / period) % 6] * std::min ({ 1.0, inBurst / ramp, (length - inBurst) / ramp });
        signal.left[static_cast<std::size_t> (i)] = static_cast<float> (gain * noiseL);
        signal.right[static_cast<std::size_t> (i)] = static_cast<float> (gain * noiseR);
    }
    return signal;
}

/** An exponential sweep from 30 Hz to 18 kHz over the whole length, sine on the left and
    cosine at 0.8 of the level on the right. */
inline StereoSignal sineSweep (int numSamples, double rate)
{
    constexpr double twoPi = 6.283185307179586;
    const auto duration = numSamples / rate;
    const auto f0 = 30.0, f1 = 18000.0;
    const auto k = std::log (f1 / f0);

    StereoSignal signal;
    signal.left.resize (static_cast<std::size_t> (numSamples));
    signal.right.resize (static_cast<std::size_t> (numSamples));
    for (int i = 0; i < numSamples; ++i)
    {
        const auto t = i / rate;
        const auto phase = twoPi * f0 * duration / k * (std::exp (k * t / duration) - 1.0);
        signal.left[static_cast<std::size_t> (i)] = static_cast<float> (0.35 * std::sin (phase));
        signal.right[static_cast<std::size_t> (i)] = static_cast<float> (0.28 * std::cos (phase));
    }
    return signal;
}

inline StereoSignal makeSignal (SignalKind kind, int numSamples, double rate)
{
    switch (kind)
    {
        case SignalKind::pluckedMelody:
            return pluckedMelody (numSamples, rate);
        case SignalKind::noiseBursts:
            return noiseBursts (numSamples, rate);
        case SignalKind::sineSweep:
            return sineSweep (numSamples, rate);
    }
    return {};
}

inline void setPlainValue (VeltraneProcessor& processor, veltrane::Param p, float plainValue)
{
    const auto id = veltrane::definition (p).id;
    auto* parameter = processor.apvts.getParameter (juce::String (id.data(), id.size()));
    jassert (parameter != nullptr);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}

/** The chain's switchable stages, each of which can be run alone. */
enum class Stage
{
    none,
    dynamics,
    filter,
    doubler,
    harmony,
    delay,
    space,
    equaliser,
    master
};

inline constexpr Stage allStages[] { Stage::none, Stage::dynamics, Stage::filter, Stage::doubler, Stage::harmony, Stage::delay, Stage::space, Stage::equaliser, Stage::master };

inline const char* stageName (Stage stage)
{
    switch (stage)
    {
        case Stage::none:
            return "none";
        case Stage::dynamics:
            return "dynamics";
        case Stage::filter:
            return "filter";
        case Stage::doubler:
            return "doubler";
        case Stage::harmony:
            return "harmony";
        case Stage::delay:
            return "delay";
        case Stage::space:
            return "space";
        case Stage::equaliser:
            return "equaliser";
        case Stage::master:
            return "master";
    }
    return "";
}

/** Every switchable stage off but `stage` (motion off too). The dry send is fully open, so
    the wet-bus stages see the input even without the voices; the other settings keep their
    defaults. */
inline void runStageAlone (VeltraneProcessor& processor, Stage stage)
{
    using veltrane::Param;
    const std::pair<Stage, Param> switches[] {
        { Stage::dynamics, Param::dynamicsEnabled },
        { Stage::filter, Param::filterEnabled },
        { Stage::doubler, Param::dualEnabled },
        { Stage::harmony, Param::harmonyEnabled },
        { Stage::delay, Param::delayEnabled },
        { Stage::space, Param::spaceEnabled },
        { Stage::equaliser, Param::eqEnabled },
        { Stage::master, Param::masterEnabled },
    };
    for (const auto& [s, p] : switches)
        setPlainValue (processor, p, s == stage ? 1.0f : 0.0f);
    setPlainValue (processor, Param::motionEnabled, 0.0f);
    setPlainValue (processor, Param::dryZ, 0.0f);
}

/** A processor prepared for stereo at `rate` and `preparedBlock`, with a factory program
    applied first when `program` is 0 or more (-1 keeps the defaults). The reset that a
    program change requests is dropped: the engines are fresh anyway. */
inline std::unique_ptr<VeltraneProcessor> makeProcessor (int program, double rate = sampleRate, int preparedBlock = blockSize)
{
    auto processor = std::make_unique<VeltraneProcessor>();
    if (program >= 0)
        processor->setCurrentProgram (program);
    processor->setRateAndBufferSizeDetails (rate, preparedBlock);
    processor->prepareToPlay (rate, preparedBlock);
    processor->getChain().resetRequested.store (false);
    return processor;
}

/** Runs a signal through the processor in blocks whose sizes cycle through `blockSizes`
    (each at most the prepared size) and returns the output. */
inline StereoSignal render (VeltraneProcessor& processor, const StereoSignal& input, const std::vector<int>& blockSizes)
{
    StereoSignal output;
    output.left.resize (input.left.size());
    output.right.resize (input.right.size());

    juce::AudioBuffer<float> buffer (2, processor.getChain().getPreparedBlockSize());
    juce::MidiBuffer midi;
    std::size_t sizeIndex = 0;
    for (int start = 0; start < input.size();)
    {
        const auto length = std::min (blockSizes[sizeIndex++ % blockSizes.size()], input.size() - start);
        buffer.setSize (2, length, false, false, true);
        buffer.copyFrom (0, 0, input.left.data() + start, length);
        buffer.copyFrom (1, 0, input.right.data() + start, length);
        processor.processBlock (buffer, midi);
        std::copy (buffer.getReadPointer (0), buffer.getReadPointer (0) + length, output.left.data() + start);
        std::copy (buffer.getReadPointer (1), buffer.getReadPointer (1) + length, output.right.data() + start);
        start += length;
    }
    return output;
}
} // namespace veltrane::scenarios
