// Timings of VeltraneProcessor::processBlock at 48 kHz, stereo, block 512, on a plucked line:
// the defaults, every factory program and every stage alone. "x_realtime" is seconds of audio
// processed per CPU second. The Memory benchmarks report the heap that a processor holds after
// preparation at 48 and 192 kHz.
#include "ChainScenarios.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

using namespace veltrane::scenarios;

//==============================================================================
namespace
{
/** Bytes the C heap has handed out and not taken back (operator new and the framework's heap
    blocks both end up there; large blocks are mapped separately and counted too). */
std::int64_t liveHeapBytes()
{
    const auto info = mallinfo2();
    return static_cast<std::int64_t> (info.uordblks + info.hblkhd);
}
} // namespace

//==============================================================================
namespace
{
const StereoSignal& loopedInput()
{
    // Eight seconds of the plucked line, a whole number of blocks long.
    static const auto input = pluckedMelody (blockSize * static_cast<int> (8.0 * sampleRate / blockSize), sampleRate);
    return input;
}

void runChain (benchmark::State& state, int program, bool stageAlone, Stage stage)
{
    auto processor = makeProcessor (program);
    if (stageAlone)
        runStageAlone (*processor, stage);

    const auto& input = loopedInput();
    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    auto position = 0;
    const auto nextBlock = [&]
    {
        buffer.copyFrom (0, 0, input.left.data() + position, blockSize);
        buffer.copyFrom (1, 0, input.right.data() + position, blockSize);
        position = (position + blockSize) % input.size();
    };

    // One second of warm-up: the delay lines, reverb and voices fill before the timing.
    for (int b = 0; b < static_cast<int> (sampleRate / blockSize) + 1; ++b)
    {
        nextBlock();
        processor->processBlock (buffer, midi);
    }

    for (auto _ : state)
    {
        nextBlock();
        processor->processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    const auto frames = static_cast<double> (state.iterations()) * blockSize;
    state.counters["x_realtime"] = benchmark::Counter (frames / sampleRate, benchmark::Counter::kIsRate);
    state.SetItemsProcessed (static_cast<std::int64_t> (frames));
}

void measureMemory (benchmark::State& state, double rate)
{
    std::int64_t total = 0, prepared = 0;
    for (auto _ : state)
    {
        const auto before = liveHeapBytes();
        auto processor = std::make_unique<VeltraneProcessor>();
        const auto constructed = liveHeapBytes();
        processor->setRateAndBufferSizeDetails (rate, blockSize);
        processor->prepareToPlay (rate, blockSize);
        total = liveHeapBytes() - before;
        prepared = liveHeapBytes() - constructed;
        benchmark::DoNotOptimize (processor.get());
    }
    // Everything the processor holds (parameters included), and what preparation added.
    state.counters["processor_bytes"] = static_cast<double> (total);
    state.counters["prepared_bytes"] = static_cast<double> (prepared);
}

void registerBenchmarks()
{
    benchmark::RegisterBenchmark ("Chain/defaults", runChain, -1, false, Stage::none)->Unit (benchmark::kMicrosecond);

    const auto names = PresetManager::getFactoryPresetNames();
    for (int p = 0; p < names.size(); ++p)
        benchmark::RegisterBenchmark (("Preset/" + names[p].replaceCharacter (' ', '_')).toRawUTF8(), runChain, p, false, Stage::none)
            ->Unit (benchmark::kMicrosecond);

    for (auto stage : allStages)
        benchmark::RegisterBenchmark ((juce::String ("Stage/") + stageName (stage)).toRawUTF8(), runChain, -1, true, stage)
            ->Unit (benchmark::kMicrosecond);

    for (auto rate : { 48000.0, 192000.0 })
        benchmark::RegisterBenchmark (("Memory/" + juce::String (static_cast<int> (rate))).toRawUTF8(), measureMemory, rate)
            ->Unit (benchmark::kMillisecond)
            ->Iterations (3);
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    registerBenchmarks();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
