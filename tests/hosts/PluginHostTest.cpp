#include "HostedPlugin.h"

// Loads the built VST3 and LV2 plug-ins through JUCE's own hosting classes, as a DAW would.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <utility>
#include <vector>

namespace
{
constexpr const char* lv2Uri = "https://veltrane.audio/plugins/veltrane";

juce::String environment (const char* name)
{
    const auto* value = std::getenv (name);
    return value != nullptr ? juce::String (value) : juce::String();
}

struct HostedFormat
{
    const char* name;
};

class PluginHostTest : public ::testing::TestWithParam<HostedFormat>
{
protected:
    void SetUp() override
    {
        const juce::String format = GetParam().name;
        if (format == "VST3")
        {
            formats.addFormat (new juce::VST3PluginFormat());
            identifier = environment ("VELTRANE_VST3");
            ASSERT_TRUE (juce::File (identifier).isDirectory()) << "VELTRANE_VST3=" << identifier;
        }
        else
        {
            auto* lv2 = new juce::LV2PluginFormat();
            formats.addFormat (lv2);
            const auto folder = environment ("VELTRANE_LV2_DIR");
            ASSERT_TRUE (juce::File (folder).isDirectory()) << "VELTRANE_LV2_DIR=" << folder;
            const auto found = lv2->searchPathsForPlugins (juce::FileSearchPath (folder), true, false);
            ASSERT_TRUE (found.contains (lv2Uri)) << found.joinIntoString (", ");
            identifier = lv2Uri;
        }

        juce::OwnedArray<juce::PluginDescription> types;
        formats.getFormat (0)->findAllTypesForFile (types, identifier);
        ASSERT_EQ (types.size(), 1);
        description = *types[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> create (double sampleRate, int blockSize)
    {
        juce::String error;
        auto instance = formats.createPluginInstance (description, sampleRate, blockSize, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    juce::AudioPluginFormatManager formats;
    juce::String identifier;
    juce::PluginDescription description;
};

} // namespace

TEST_P (PluginHostTest, DescribesItselfAndItsParameters)
{
    EXPECT_EQ (description.name, "Veltrane!");
    EXPECT_FALSE (description.isInstrument);

    auto instance = create (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    const auto& parameters = instance->getParameters();
    // Our 102 parameters, plus at most the host's own program and bypass parameters, and in a
    // VST3 host the framework's MIDI CC proxies (16 channels of 130 controllers), through
    // which the host delivers controllers; none of those can be automated.
    int proxies = 0;
    for (auto* parameter : parameters)
        proxies += parameter->getName (100).startsWith ("MIDI CC ") && ! parameter->isAutomatable() ? 1 : 0;
    EXPECT_EQ (proxies, juce::String (GetParam().name) == "VST3" ? 16 * 130 : 0);
    ASSERT_GE (parameters.size() - proxies, 102);
    EXPECT_LE (parameters.size() - proxies, 104);

    juce::StringArray names;
    for (auto* parameter : parameters)
        names.add (parameter->getName (100));
    for (const auto* expected : { "Input Gain", "Cutoff", "zurovorez.dry X", "zurovorez.core Z", "Motion Amount", "Delay Div", "Out Width", "Bypass", "Gate", "Style" })
        EXPECT_TRUE (names.contains (expected)) << expected;

    juce::StringArray programs;
    for (int i = 0; i < instance->getNumPrograms(); ++i)
        programs.add (instance->getProgramName (i));
    EXPECT_EQ (programs.size(), 17);
    EXPECT_TRUE (programs.contains ("009 Lunar Blues"));

    if (juce::String (GetParam().name) == "VST3")
    {
        // VST3 keeps our parameter and program order.
        EXPECT_EQ (description.version, "1.0.3");
        EXPECT_EQ (parameters[0]->getName (100), "Input Gain");
        EXPECT_EQ (parameters[19]->getName (100), "zurovorez.dry X");
        EXPECT_EQ (parameters[101]->getName (100), "Bypass");
        EXPECT_EQ (programs[8], "009 Lunar Blues");
    }
}

TEST_P (PluginHostTest, ProcessesNoiseAtCommonRates)
{
    for (const auto sampleRate : { 44100.0, 48000.0, 96000.0 })
    {
        SCOPED_TRACE (sampleRate);
        const int blockSize = 256;
        auto instance = create (sampleRate, blockSize);
        ASSERT_NE (instance, nullptr);
        instance->enableAllBuses();
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);

        juce::Random random (42);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double energyIn = 0.0, energyOut = 0.0;
        const int blocks = static_cast<int> (sampleRate / blockSize); // one second
        for (int b = 0; b < blocks; ++b)
        {
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    buffer.setSample (channel, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));
            energyIn += buffer.getRMSLevel (0, 0, blockSize);
            instance->processBlock (buffer, midi);
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < blockSize; ++i)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (channel, i)));
            energyOut += buffer.getRMSLevel (0, 0, blockSize) + buffer.getRMSLevel (1, 0, blockSize);
        }
        instance->releaseResources();
        EXPECT_GT (energyIn, 0.0);
        EXPECT_GT (energyOut, 0.01 * energyIn) << "the processed signal comes out";
    }
}

TEST_P (PluginHostTest, StateRestoresIntoAFreshInstance)
{
    auto first = create (48000.0, 512);
    ASSERT_NE (first, nullptr);
    auto& parameters = first->getParameters();
    // The macro choices stay put: a macro rewrites other parameters inside the plug-in, which a
    // host's cache of the values it sent would not show.
    const juce::StringArray macroChoices { "EQ Preset", "Style", "Motion Type", "Delay Mode" };
    const int count = std::min (parameters.size(), 102);
    for (int i = 0; i < count; ++i)
        if (! macroChoices.contains (parameters[i]->getName (100)))
            parameters[i]->setValueNotifyingHost (std::fmod (0.137f * static_cast<float> (i + 1), 1.0f));

    // LV2 delivers parameter changes with a run call, as a live host would, and reports the
    // values that macro choices wrote in response with the next one.
    first->prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 2; ++block)
    {
        buffer.clear();
        first->processBlock (buffer, midi);
    }

    juce::MemoryBlock saved;
    first->getStateInformation (saved);
    ASSERT_GT (saved.getSize(), 100u);

    auto fresh = create (48000.0, 512);
    ASSERT_NE (fresh, nullptr);
    std::vector<float> defaults;
    for (auto* parameter : fresh->getParameters())
        defaults.push_back (parameter->getValue());

    fresh->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    fresh->prepareToPlay (48000.0, 512);
    fresh->processBlock (buffer, midi); // LV2 reports the restored values back with a run call

    // Every parameter the host sees carries the first instance's value (within the parameter's
    // step, which the plug-in applies and the host's cache of the first instance does not) ...
    int changed = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto restored = fresh->getParameters()[i]->getValue();
        if (std::abs (restored - defaults[static_cast<size_t> (i)]) > 1.0e-4f)
            ++changed;
        if (fresh->getParameters()[i]->isDiscrete())
            continue;
        EXPECT_NEAR (restored, parameters[i]->getValue(), 0.02f) << parameters[i]->getName (100);
    }
    EXPECT_GE (changed, 78);

    // ... and saving it again gives the same state.
    juce::MemoryBlock again;
    fresh->getStateInformation (again);
    EXPECT_EQ (again, saved);
}

TEST_P (PluginHostTest, ProgramsLoadThroughTheHostsProgramList)
{
    auto instance = create (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    instance->prepareToPlay (48000.0, 512);

    auto* key = [&]() -> juce::AudioProcessorParameter*
    {
        for (auto* parameter : instance->getParameters())
            if (parameter->getName (100) == "Key")
                return parameter;
        return nullptr;
    }();
    ASSERT_NE (key, nullptr);

    int lunarBlues = -1;
    for (int i = 0; i < instance->getNumPrograms(); ++i)
        if (instance->getProgramName (i) == "009 Lunar Blues")
            lunarBlues = i;
    ASSERT_GE (lunarBlues, 0);

    instance->setCurrentProgram (lunarBlues);
    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 3; ++block) // LV2 reports changed values with a run call
    {
        buffer.clear();
        instance->processBlock (buffer, midi);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    if (juce::String (GetParam().name) == "LV2")
    {
        // The key is "A", item 9 of 12 (LV2 hosts see choices as normalised values).
        EXPECT_NEAR (key->getValue(), 9.0f / 11.0f, 1.0e-4f);
    }
    else
    {
        // A VST3 plug-in without an open editor reports its changes when the host's run loop
        // drives its timers; its own state (inside the host's wrapper) already holds the preset.
        juce::MemoryBlock hostState;
        instance->getStateInformation (hostState);
        const auto hostXml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
        ASSERT_NE (hostXml, nullptr);
        juce::MemoryBlock component;
        ASSERT_TRUE (component.fromBase64Encoding (hostXml->getChildElementAllSubText ("IComponent", {})));
        const std::string bytes (static_cast<const char*> (component.getData()), component.getSize());
        EXPECT_NE (bytes.find ("id=\"harmony.key\" value=\"9.0\""), std::string::npos);
        EXPECT_NE (bytes.find ("id=\"harmony.scale\" value=\"8.0\""), std::string::npos); // Blues
    }
}

TEST_P (PluginHostTest, AMonoInputIsACentredSource)
{
    // A mono track in a host: noise on the one input channel, and whatever the host left in the
    // second output channel. With the dry path on at the defaults, the two sides must be as
    // balanced as they are for the same noise given on both channels, and bypassed they must be
    // equal. LV2 offers its ports as they are: only the VST3 has a mono-in layout to choose.
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;
    struct Levels
    {
        double left = 0.0, right = 0.0, input = 0.0; // energies over the second second, in dB
    };
    const auto sidesDb = [&] (bool monoIn, bool bypassed)
    {
        auto instance = create (sampleRate, blockSize);
        if (instance == nullptr)
            return Levels {};
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (monoIn ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
        layout.outputBuses.add (juce::AudioChannelSet::stereo());
        if (! instance->setBusesLayout (layout))
            return Levels { -1.0, -1.0, 0.0 };
        instance->setRateAndBufferSizeDetails (sampleRate, blockSize);
        instance->prepareToPlay (sampleRate, blockSize);
        if (bypassed)
        {
            auto* bypass = instance->getBypassParameter();
            if (bypass == nullptr)
                return Levels { -2.0, -2.0, 0.0 };
            bypass->setValueNotifyingHost (1.0f);
        }

        juce::Random random (7), garbage (99);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        double left = 0.0, right = 0.0, in = 0.0;
        const int blocks = static_cast<int> (2.0 * sampleRate / blockSize);
        for (int b = 0; b < blocks; ++b)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto x = 0.25f * (random.nextFloat() * 2.0f - 1.0f);
                buffer.setSample (0, i, x);
                buffer.setSample (1, i, monoIn ? 0.5f * (garbage.nextFloat() - 0.5f) : x);
            }
            if (b >= blocks / 2)
                for (int i = 0; i < blockSize; ++i)
                    in += static_cast<double> (buffer.getSample (0, i)) * buffer.getSample (0, i);
            instance->processBlock (buffer, midi);
            if (b >= blocks / 2) // the second second, past the tails' build-up
                for (int i = 0; i < blockSize; ++i)
                {
                    left += static_cast<double> (buffer.getSample (0, i)) * buffer.getSample (0, i);
                    right += static_cast<double> (buffer.getSample (1, i)) * buffer.getSample (1, i);
                }
        }
        instance->releaseResources();
        const auto db = [] (double energy)
        { return 10.0 * std::log10 (energy + 1e-30); };
        return Levels { db (left), db (right), db (in) };
    };

    const auto [monoLeft, monoRight, monoInput] = sidesDb (true, false);
    if (monoLeft == -1.0)
    {
        ASSERT_STRNE (GetParam().name, "VST3") << "the VST3 takes a mono input";
        GTEST_SKIP() << GetParam().name << " has no mono-in layout";
    }
    const auto [stereoLeft, stereoRight, stereoInput] = sidesDb (false, false);
    std::cout << GetParam().name << ", defaults: mono in L " << monoLeft << " dB, R " << monoRight << " dB; the same noise on both channels L " << stereoLeft << " dB, R " << stereoRight << " dB\n";
    EXPECT_NEAR (monoLeft - monoRight, stereoLeft - stereoRight, 0.5);
    EXPECT_NEAR (monoLeft, stereoLeft, 0.5);

    const auto [bypassLeft, bypassRight, bypassInput] = sidesDb (true, true);
    ASSERT_NE (bypassLeft, -2.0) << "the plug-in offers its bypass";
    std::cout << GetParam().name << ", bypassed: mono in L " << bypassLeft << " dB, R " << bypassRight << " dB\n";
    EXPECT_NEAR (bypassLeft, bypassRight, 0.01);
    EXPECT_NEAR (bypassLeft, bypassInput, 0.1) << "the input passes through unchanged";
    EXPECT_NEAR (monoInput, stereoInput, 1e-9) << "the same noise in both runs";
}

TEST_P (PluginHostTest, MidiControllersAndProgramChangesReachThePlugIn)
{
    const juce::String format = GetParam().name;
    auto instance = create (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    EXPECT_TRUE (instance->acceptsMidi());
    instance->prepareToPlay (48000.0, 512);
    const auto pump = []
    { juce::MessageManager::getInstance()->runDispatchLoopUntil (100); };

    // A session saved after controller 7 was learned for the wet mix.
    const auto saved = veltrane::hosts::pluginStateOf (*instance, format);
    auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), static_cast<int> (saved.getSize()));
    ASSERT_NE (xml, nullptr);
    auto* binding = xml->createNewChildElement ("MIDI")->createNewChildElement ("CC");
    binding->setAttribute ("number", 7);
    binding->setAttribute ("id", "mix.wet");
    juce::MemoryBlock withBinding;
    juce::AudioProcessor::copyXmlToBinary (*xml, withBinding);
    ASSERT_TRUE (veltrane::hosts::restorePluginState (*instance, format, withBinding));
    veltrane::hosts::runBlocks (*instance, 2);
    ASSERT_EQ (veltrane::hosts::valuesInsidePlugin (*instance, format).at ("mix.wet"), 1.0f);

    juce::AudioBuffer<float> buffer (2, 512);
    buffer.clear();
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 0), 100);
    instance->processBlock (buffer, midi);
    pump(); // the plug-in carries a controller out on its message thread
    veltrane::hosts::runBlocks (*instance, 2);
    EXPECT_EQ (veltrane::hosts::valuesInsidePlugin (*instance, format).at ("mix.wet"), 0.0f) << "controller 7 at 0 turns the wet mix down";

    // A Program Change reaches the LV2 as MIDI; a VST3 host turns it into its program list's
    // parameter, which ProgramsLoadThroughTheHostsProgramList covers.
    if (format == "LV2")
    {
        midi.clear();
        midi.addEvent (juce::MidiMessage::programChange (1, 8), 0);
        instance->processBlock (buffer, midi);
        pump();
        veltrane::hosts::runBlocks (*instance, 2);
        const auto state = veltrane::hosts::pluginStateOf (*instance, format);
        const auto after = juce::AudioProcessor::getXmlFromBinary (state.getData(), static_cast<int> (state.getSize()));
        ASSERT_NE (after, nullptr);
        EXPECT_EQ (after->getIntAttribute ("loadedProgram", -1), 8);
    }
}

TEST_P (PluginHostTest, EditorOpensAndCloses)
{
    auto instance = create (48000.0, 512);
    ASSERT_NE (instance, nullptr);
    ASSERT_TRUE (instance->hasEditor());

    // The host's window exists before the plug-in's editor is embedded in it, as in a DAW.
    juce::DocumentWindow window ("host", juce::Colours::black, 0, true);
    window.setSize (200, 200);
    window.setVisible (true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);

    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        window.setContentNonOwned (editor.get(), true);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        // Veltrane's own window at its default size, not a generic parameter list.
        EXPECT_EQ (editor->getWidth(), 1400);
        EXPECT_EQ (editor->getHeight(), 920);
        window.clearContentComponent();
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
}

INSTANTIATE_TEST_SUITE_P (Formats,
                          PluginHostTest,
                          ::testing::Values (HostedFormat { "VST3" }, HostedFormat { "LV2" }),
                          [] (const auto& info)
                          { return std::string (info.param.name); });
