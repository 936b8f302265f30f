/*
 * Tests `VeltraneProcessor`'s fixed behaviour: which bus layouts it accepts, its default named
 * stereo buses, its name, MIDI flags and tail length, and its state tree type. It also checks the
 * seventeen factory program names and the empty name out of range, and that a new processor holds
 * parameter defaults rather than program 0. The last two tests cover a minimum editor size and a
 * user preset folder created under the user application data directory. Each test builds its own
 * processor.
 */
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
using Set = juce::AudioChannelSet;

// Builds a layout with exactly one input bus and one output bus.
juce::AudioProcessor::BusesLayout layout (Set input, Set output)
{
    juce::AudioProcessor::BusesLayout result;
    result.inputBuses.add (input);
    result.outputBuses.add (output);
    return result;
}
} // namespace

// The output must be mono or stereo, and the input mono, stereo or disabled. A 5.1 output, a
// quadraphonic input and a disabled output are all rejected.
TEST (ProcessorShell, AcceptsMonoOrStereoOutputAndAnyOrNoMonoOrStereoInput)
{
    VeltraneProcessor processor;
    const struct
    {
        Set input, output;
        bool accepted;
    } cases[] {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::disabled(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), true },
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::create5point1(), false },
        { Set::quadraphonic(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
    };
    // The channel set descriptions name the failing pair in the message.
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout (c.input, c.output)), c.accepted)
            << c.input.getDescription() << " -> " << c.output.getDescription();
}

TEST (ProcessorShell, DefaultBusesAreStereoAndNamed)
{
    VeltraneProcessor processor;
    // One bus in each direction, named below.
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    // The default buses are stereo, so each direction has two channels.
    EXPECT_EQ (processor.getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
}

TEST (ProcessorShell, IdentityMidiAndTail)
{
    VeltraneProcessor processor;
    EXPECT_EQ (processor.getName(), "Veltrane!");
    EXPECT_TRUE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_TRUE (processor.hasEditor());
    // A tail of 4 s is reported to the host.
    EXPECT_DOUBLE_EQ (processor.getTailLengthSeconds(), 4.0);
    EXPECT_EQ (processor.apvts.state.getType().toString(), "Veltrane");
}

TEST (ProcessorShell, ProgramsAreTheSeventeenFactoryPresets)
{
    VeltraneProcessor processor;
    const juce::StringArray expected { "001 Moonlit Fifths", "002 Dual Orbit Lead", "003 Angelic Thirds", "004 Reverse Ruze Delay", "005 Infinite Freeze", "006 Desert Night Solo", "007 Dark Matter Rhythm", "008 Shimmer Cathedral", "009 Lunar Blues", "010 Cosmic Slide", "011 Velvet Doubler", "012 Neon Phrygian", "013 Aurora Lead", "014 Sunrise Lead", "015 Twilight Solo", "016 Eclipse Rhythm", "017 Stardust Shimmer" };

    // Program names are indexed from 0, so index i holds the name numbered i + 1.
    ASSERT_EQ (processor.getNumPrograms(), 17);
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ (processor.getProgramName (i), expected[i]);
    // Indices outside 0..16 give an empty name rather than an error.
    EXPECT_EQ (processor.getProgramName (-1), juce::String());
    EXPECT_EQ (processor.getProgramName (17), juce::String());

    // A new processor reports program 0 but holds the parameter defaults, not that preset.
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // mix.wet at 1.0 and output.gain at -3.2 are parameter defaults. Construction does not load
    // program 0, and no chain reset is pending.
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("mix.wet")->load(), 1.0f);
    EXPECT_NEAR (processor.apvts.getRawParameterValue ("output.gain")->load(), -3.2f, 1.0e-5f);
    EXPECT_FALSE (processor.getChain().resetRequested.load());
}

TEST (ProcessorShell, EditorOpensAtAUsableSize)
{
    VeltraneProcessor processor;
    // `createEditor` hands over ownership, so the editor is held in a unique_ptr and freed at the
    // end of the test.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_GE (editor->getWidth(), 400);
    EXPECT_GE (editor->getHeight(), 300);
}

TEST (ProcessorShell, UserPresetFolderIsCreatedAndStable)
{
    VeltraneProcessor processor;
    const auto expectedFolder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Veltrane/Presets");
    // Deletes only under a home path containing "test-home". Removing the Veltrane folder first
    // means the `isDirectory` check below proves the folder is created.
    if (juce::File ("~").getFullPathName().contains ("test-home")) // never delete a real user's folder
        expectedFolder.getParentDirectory().deleteRecursively();

    const auto folder = processor.getPresets().getUserPresetFolder();
    EXPECT_EQ (folder, expectedFolder);
    EXPECT_TRUE (folder.isDirectory());
    EXPECT_EQ (folder.getFileName(), "Presets");
    EXPECT_EQ (folder.getParentDirectory().getFileName(), "Veltrane");
    EXPECT_EQ (folder.getParentDirectory().getParentDirectory(), juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory));
    // A second call returns the same folder.
    EXPECT_EQ (processor.getPresets().getUserPresetFolder(), folder);
}
