#pragma once

// What both fuzz targets share: one processor for the whole run, put back to the same
// starting point before every input (so that a finding reproduces from its input alone), the
// checks made after every input, and the seed inputs they can write for a fresh corpus.

#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// libFuzzer's entry points, defined by each target.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);

namespace veltrane::fuzz
{
class Session
{
public:
    Session()
    {
        processor.prepareToPlay (44100.0, blockSize);
        processor.getStateInformation (startingState);
    }

    VeltraneProcessor processor;

    /** Back to the defaults, with the engines cleared. */
    void restart()
    {
        processor.setStateInformation (startingState.getData(), static_cast<int> (startingState.getSize()));
        play (1);
    }

    std::vector<float> parameterValues()
    {
        std::vector<float> values;
        for (auto* parameter : processor.getParameters())
            values.push_back (parameter->getValue());
        return values;
    }

    /** Every parameter's plain value is finite and inside its range, or the run stops here. */
    void requireParametersInRange()
    {
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = static_cast<juce::RangedAudioParameter*> (parameter);
            const auto& range = ranged->getNormalisableRange();
            const auto plain = ranged->convertFrom0to1 (ranged->getValue());
            if (! std::isfinite (plain) || plain < range.start || plain > range.end)
                fail ("a parameter left its range: " + ranged->paramID);
        }
    }

    /** Some blocks of a sine must come out finite. */
    void play (int blocks)
    {
        for (int block = 0; block < blocks; ++block)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = 0.4f * std::sin (0.0627f * static_cast<float> (block * blockSize + i));
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, x);
            }
            juce::MidiBuffer midi;
            processor.processBlock (buffer, midi);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (channel, i)))
                        fail ("non-finite output");
        }
    }

    [[noreturn]] static void fail (const juce::String& what)
    {
        std::fprintf (stderr, "fuzz check failed: %s\n", what.toRawUTF8());
        std::abort();
    }

    /** Writes the seed inputs into the folder named by VELTRANE_FUZZ_SEEDS, if set. */
    template <typename MakeSeeds>
    static void writeSeeds (MakeSeeds&& makeSeeds)
    {
        const auto* folderName = std::getenv ("VELTRANE_FUZZ_SEEDS");
        if (folderName == nullptr)
            return;
        const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (folderName));
        folder.createDirectory();
        int index = 0;
        for (const auto& seed : makeSeeds())
            folder.getChildFile ("seed-" + juce::String (index++)).replaceWithData (seed.getData(), seed.getSize());
    }

private:
    static constexpr int blockSize = 256;
    juce::MemoryBlock startingState;
    juce::AudioBuffer<float> buffer { 2, blockSize };
};

/** One message manager and one session for the whole run, made on first use and never
    destroyed: at exit the framework's shutdown would run after its own statics are gone. */
inline Session& session()
{
    [[maybe_unused]] static const auto* juceInitialiser = new juce::ScopedJuceInitialiser_GUI();
    static auto* instance = new Session();
    return *instance;
}
} // namespace veltrane::fuzz
