// Runs one setting of the chain for a while after a one-second warm-up, for instruction counts
// under callgrind (bench/callgrind_per_frame.sh). The callgrind counters are zeroed after the
// warm-up, so only steady-state blocks are counted.
#include "ChainScenarios.h"

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_ZERO_STATS
#endif

#include <cstdio>
#include <cstdlib>
#include <cstring>

using namespace veltrane::scenarios;

namespace
{
// Every rejected command line ends here, with exit status 2.
int usage()
{
    std::fputs ("usage: veltrane-chain-probe [defaults | program N | stage NAME] [seconds]\n", stderr);
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    auto program = -1;
    auto stage = Stage::none;
    auto stageAlone = false;
    auto seconds = 5.0;

    int arg = 1;
    if (arg < argc && std::strcmp (argv[arg], "defaults") == 0)
        ++arg;
    else if (arg + 1 < argc && std::strcmp (argv[arg], "program") == 0)
    {
        // atoi yields 0 for text that is not a number, so a bad program number selects program 0
        // rather than failing.
        program = std::atoi (argv[arg + 1]);
        arg += 2;
    }
    else if (arg + 1 < argc && std::strcmp (argv[arg], "stage") == 0)
    {
        stageAlone = true;
        auto found = false;
        // Without a match, found stays false and the run stops with usage.
        for (auto s : allStages)
            if (std::strcmp (argv[arg + 1], stageName (s)) == 0)
            {
                stage = s;
                found = true;
            }
        if (! found)
            return usage();
        arg += 2;
    }
    if (arg < argc)
        seconds = std::atof (argv[arg++]);
    // Leftover arguments fail, and so does an unreadable seconds, since atof then gives 0.
    if (arg != argc || seconds <= 0.0)
        return usage();

    auto processor = makeProcessor (program);
    if (stageAlone)
        runStageAlone (*processor, stage);

    // Eight seconds of the plucked line, played in a loop.
    const auto inputLength = blockSize * static_cast<int> (8.0 * sampleRate / blockSize);
    const auto input = pluckedMelody (inputLength, sampleRate);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    auto position = 0;
    const auto runBlocks = [&] (int count)
    {
        for (int b = 0; b < count; ++b)
        {
            // Each block is refilled from the input before processing, so the previous output
            // never feeds back in.
            buffer.copyFrom (0, 0, input.left.data() + position, blockSize);
            buffer.copyFrom (1, 0, input.right.data() + position, blockSize);
            processor->processBlock (buffer, midi);
            position = (position + blockSize) % inputLength;
        }
    };

    // The +1 makes the warm-up at least one second: 48000 / 512 = 93.75 becomes 93 + 1 = 94
    // blocks.
    const auto blocksPerSecond = static_cast<int> (sampleRate / blockSize) + 1;
    runBlocks (blocksPerSecond);
    // Without the valgrind header this expands to nothing, and the warm-up still runs.
    CALLGRIND_ZERO_STATS;

    // Truncated to whole blocks: 5 s at 48 kHz gives 468 blocks, and 239616 frames are printed.
    const auto blocks = static_cast<int> (seconds * sampleRate / blockSize);
    runBlocks (blocks);
    std::printf ("frames %d\n", blocks * blockSize);
    return 0;
}
