// What a host sees of the plug-in's values, switches, lists and bypass, through JUCE's hosting
// classes (our code is not linked: only the built VST3 and LV2 are).
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace veltrane::hosts;

namespace
{
constexpr int ourParameterCount = 102;
// LV2 hosts bypass the plug-in through its "enabled" port; its own `bypass` is not offered.
constexpr int lv2ParameterCount = ourParameterCount - 1;

/** Notes which host-side parameters the plug-in reported a value for. */
class ReportedValues final : public juce::AudioProcessorListener
{
public:
    explicit ReportedValues (juce::AudioProcessor& processorToWatch)
        : processor (processorToWatch) { processor.addListener (this); }
    ~ReportedValues() override { processor.removeListener (this); }

    /** How many of the plug-in's parameters were reported (the host's bypass is a port of the
        plug-in, which the host sets itself when it restores a state). */
    size_t parameterCount() const
    {
        auto* bypass = processor.getBypassParameter();
        return indices.size() - (bypass != nullptr && indices.count (bypass->getParameterIndex()) > 0 ? 1 : 0);
    }

    std::set<int> indices;

private:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { indices.insert (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    juce::AudioProcessor& processor;
};

std::unique_ptr<juce::AudioPluginInstance> load (juce::AudioPluginFormatManager& formats, const juce::String& format)
{
    juce::String error;
    auto instance = loadPlugin (formats, format, 48000.0, 512, error);
    EXPECT_NE (instance, nullptr) << format << ": " << error;
    if (instance != nullptr)
        instance->prepareToPlay (48000.0, 512);
    return instance;
}

/** The plain value an LV2 host-side parameter stands for: its item for a list, 0 or 1 for a
    switch, otherwise the number the host shows (JUCE's LV2 host writes the plain value). */
float plainValue (const juce::AudioProcessorParameter& parameter)
{
    const auto normalised = parameter.getValue();
    if (parameter.isBoolean())
        return normalised > 0.5f ? 1.0f : 0.0f;
    if (parameter.isDiscrete())
        return static_cast<float> (juce::roundToInt (normalised * static_cast<float> (parameter.getNumSteps() - 1)));
    return parameter.getText (normalised, 100).getFloatValue();
}

/** The plug-in's ID for an LV2 host-side parameter (the host names it by its Turtle IRI, where
    "filter.type" is written "filter_type"). */
juce::String idInside (const std::map<juce::String, float>& values, const juce::AudioProcessorParameter& parameter)
{
    const auto* hosted = dynamic_cast<const juce::HostedAudioProcessorParameter*> (&parameter);
    if (hosted == nullptr)
        return {};
    const auto iri = hosted->getParameterID().fromLastOccurrenceOf (":", false, false);
    for (const auto& entry : values)
        if (entry.first.replaceCharacter ('.', '_') == iri)
            return entry.first;
    return {};
}

/** Every host-side value equals the one the plug-in holds (within the host's float precision). */
void expectHostSeesPluginValues (juce::AudioPluginInstance& instance)
{
    const auto inside = valuesInsidePlugin (instance, "LV2");
    ASSERT_EQ (inside.size(), static_cast<size_t> (ourParameterCount));
    int compared = 0;
    for (auto* parameter : instance.getParameters())
    {
        const auto id = idInside (inside, *parameter);
        if (id.isEmpty())
            continue;
        const auto expected = inside.at (id);
        EXPECT_NEAR (plainValue (*parameter), expected, 1.0e-3f * std::max (1.0f, std::abs (expected))) << id;
        ++compared;
    }
    EXPECT_EQ (compared, lv2ParameterCount);
}
} // namespace

namespace
{
int countMidiControllerProxies (juce::AudioPluginInstance& instance)
{
    int proxies = 0;
    for (auto* parameter : instance.getParameters())
        proxies += parameter->getName (100).startsWith ("MIDI CC ") && ! parameter->isAutomatable() ? 1 : 0;
    return proxies;
}
} // namespace

TEST (Vst3Host, SeesExactlyOneBypassAndItIsThePluginsOwn)
{
    juce::AudioPluginFormatManager formats;
    auto instance = load (formats, "VST3");
    ASSERT_NE (instance, nullptr);

    // Our 102 parameters and the host's program list; no bypass of the framework's own. The
    // framework's MIDI CC proxies follow (16 channels of 130, none automatable): a VST3 host
    // delivers controllers through them.
    const auto& parameters = instance->getParameters();
    EXPECT_EQ (parameters.size() - countMidiControllerProxies (*instance), ourParameterCount + 1);
    int bypasses = 0;
    for (auto* parameter : parameters)
        bypasses += parameter->getName (100) == "Bypass" ? 1 : 0;
    EXPECT_EQ (bypasses, 1);
    ASSERT_NE (instance->getBypassParameter(), nullptr);
    EXPECT_EQ (instance->getBypassParameter(), parameters[101]) << "index 101 is the plug-in's `bypass`";

    // The host's bypass is the plug-in's: switched on, the input comes out unchanged.
    instance->getBypassParameter()->setValueNotifyingHost (1.0f);
    juce::Random random (7);
    juce::AudioBuffer<float> buffer (2, 512), input (2, 512);
    juce::MidiBuffer midi;
    float largestDifference = 0.0f;
    for (int block = 0; block < 40; ++block)
    {
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < 512; ++i)
                input.setSample (channel, i, 0.5f * (random.nextFloat() - 0.5f));
        buffer.makeCopyOf (input);
        instance->processBlock (buffer, midi);
        if (block == 39) // long after any fade into the bypass
            for (int channel = 0; channel < 2; ++channel)
                for (int i = 0; i < 512; ++i)
                    largestDifference = std::max (largestDifference, std::abs (buffer.getSample (channel, i) - input.getSample (channel, i)));
    }
    EXPECT_LT (largestDifference, 1.0e-6f);
}

namespace
{
int programNamed (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (int i = 0; i < instance.getNumPrograms(); ++i)
        if (instance.getProgramName (i) == name)
            return i;
    return -1;
}

/** The normalised value of a cutoff in Hz (20..20000 Hz, skew 0.4). */
float normalisedCutoff (double hz) { return static_cast<float> (std::pow ((hz - 20.0) / 19980.0, 0.4)); }

/** A session's state as a DAW saves it: "009 Lunar Blues" chosen, then Cutoff set to 1500 Hz and
    Wet to 0 (the program has 6000 Hz and 0.65). */
juce::MemoryBlock lunarBluesAsSaved (juce::AudioPluginFormatManager& formats)
{
    juce::MemoryBlock saved;
    auto first = load (formats, "VST3");
    if (first == nullptr)
        return saved;
    first->setCurrentProgram (programNamed (*first, "009 Lunar Blues"));
    runBlocks (*first, 2);
    if (auto* wet = findParameter (*first, "Wet"))
        wet->setValueNotifyingHost (0.0f);
    if (auto* cutoff = findParameter (*first, "Cutoff"))
        cutoff->setValueNotifyingHost (normalisedCutoff (1500.0));
    runBlocks (*first, 2);
    first->getStateInformation (saved);
    return saved;
}

void expectThePluginHoldsTheSavedValues (juce::AudioPluginInstance& reopened)
{
    const auto inside = valuesInsidePlugin (reopened, "VST3");
    EXPECT_NEAR (inside.at ("mix.wet"), 0.0f, 1.0e-6f);
    EXPECT_NEAR (inside.at ("filter.cutoff"), 1500.0f, 0.5f);
    EXPECT_EQ (inside.at ("harmony.key"), 9.0f); // A
}
} // namespace

/** A session saved as lunarBluesAsSaved describes it, and a fresh instance to reopen it in. */
class Vst3Reopening : public testing::Test
{
protected:
    void SetUp() override
    {
        saved = lunarBluesAsSaved (formats);
        ASSERT_GT (saved.getSize(), 0u);
        reopened = load (formats, "VST3");
        ASSERT_NE (reopened, nullptr);
    }

    juce::AudioPluginFormatManager formats;
    juce::MemoryBlock saved;
    std::unique_ptr<juce::AudioPluginInstance> reopened;
};

// Hosts reopening a session restore the program and the state in either order: Ardour 7 sets
// the saved program, then the state; Ardour 8 restores the state, then its program control.
TEST_F (Vst3Reopening, KeepsARestoredStateOverTheProgramItChoseJustBefore)
{
    reopened->setCurrentProgram (programNamed (*reopened, "009 Lunar Blues"));
    reopened->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    runBlocks (*reopened, 3);
    // The plug-in reports them in the block's output changes (Ardour takes its controls from
    // those; JUCE's host hands them to the controller only): hosts.ardour checks what Ardour shows.
    expectThePluginHoldsTheSavedValues (*reopened);
}

// Ardour 8 reopens a session this way: it sets the saved program, restores the saved state over
// it, then (with the next block) replays every value the program change reported to it.
TEST_F (Vst3Reopening, KeepsARestoredStateWhenTheHostReplaysTheProgramsValuesAfterIt)
{
    reopened->setCurrentProgram (programNamed (*reopened, "009 Lunar Blues"));
    runBlocks (*reopened, 2);
    ASSERT_NEAR (valuesInsidePlugin (*reopened, "VST3").at ("mix.wet"), 0.65f, 1.0e-6f);
    ASSERT_NEAR (valuesInsidePlugin (*reopened, "VST3").at ("filter.cutoff"), 6000.0f, 0.5f);

    reopened->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    // What the program reported, as normalised values: Wet 0.65, Cutoff 6000 Hz in 20..20000 Hz
    // with skew 0.4 (Ardour 8 shows these two after a reopen without the mend).
    findParameter (*reopened, "Wet")->setValue (0.65f);
    findParameter (*reopened, "Cutoff")->setValue (normalisedCutoff (6000.0));
    // JUCE's host hands a value to the plug-in's controller on the message thread, as Ardour does.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    runBlocks (*reopened, 3);
    // The plug-in reports them in the block's output changes (Ardour takes its controls from
    // those; JUCE's host hands them to the controller only): hosts.ardour checks what Ardour shows.
    expectThePluginHoldsTheSavedValues (*reopened);
}

// What a host changes right after a state, other than replaying what it was told before it, is
// the host's (or its user's) choice and stands.
TEST_F (Vst3Reopening, KeepsAValueTheHostSetsRightAfterAState)
{
    reopened->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    findParameter (*reopened, "Wet")->setValue (0.3f);
    runBlocks (*reopened, 3);
    EXPECT_NEAR (valuesInsidePlugin (*reopened, "VST3").at ("mix.wet"), 0.3f, 1.0e-6f);
}

TEST_F (Vst3Reopening, LoadsAnotherProgramChosenAfterAState)
{
    reopened->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    runBlocks (*reopened, 2);
    reopened->setCurrentProgram (programNamed (*reopened, "005 Infinite Freeze"));
    runBlocks (*reopened, 3);
    EXPECT_NEAR (valuesInsidePlugin (*reopened, "VST3").at ("space.decay"), 12.0f, 1.0e-3f); // its 12 s tail
    EXPECT_GT (valuesInsidePlugin (*reopened, "VST3").at ("mix.wet"), 0.0f);
}

TEST (Lv2Host, SeesExactlyOneBypassAndItPassesTheAudioThrough)
{
    juce::AudioPluginFormatManager formats;
    auto instance = load (formats, "LV2");
    ASSERT_NE (instance, nullptr);

    int bypasses = 0;
    for (auto* parameter : instance->getParameters())
        bypasses += parameter->getName (100) == "Bypass" ? 1 : 0;
    EXPECT_EQ (bypasses, 1);
    ASSERT_NE (instance->getBypassParameter(), nullptr) << "the plug-in's \"enabled\" port";
    EXPECT_EQ (instance->getBypassParameter()->getName (100), "Bypass");

    instance->getBypassParameter()->setValueNotifyingHost (1.0f);
    juce::Random random (11);
    juce::AudioBuffer<float> buffer (2, 512), input (2, 512);
    juce::MidiBuffer midi;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            input.setSample (channel, i, 0.5f * (random.nextFloat() - 0.5f));
    for (int block = 0; block < 3; ++block)
    {
        buffer.makeCopyOf (input);
        instance->processBlock (buffer, midi);
    }
    float largestDifference = 0.0f;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < 512; ++i)
            largestDifference = std::max (largestDifference, std::abs (buffer.getSample (channel, i) - input.getSample (channel, i)));
    EXPECT_LT (largestDifference, 1.0e-6f);
}

TEST (Lv2Host, LearnsEveryValueWhenThePluginStarts)
{
    juce::AudioPluginFormatManager formats;
    auto instance = load (formats, "LV2");
    ASSERT_NE (instance, nullptr);
    ReportedValues reported (*instance);

    runBlocks (*instance, 1);

    EXPECT_EQ (reported.parameterCount(), static_cast<size_t> (lv2ParameterCount));
    expectHostSeesPluginValues (*instance);
}

TEST (Lv2Host, LearnsEveryValueOfAFactoryProgramItLoads)
{
    juce::AudioPluginFormatManager formats;
    auto instance = load (formats, "LV2");
    ASSERT_NE (instance, nullptr);
    runBlocks (*instance, 1);

    int lunarBlues = -1;
    for (int i = 0; i < instance->getNumPrograms(); ++i)
        if (instance->getProgramName (i) == "009 Lunar Blues")
            lunarBlues = i;
    ASSERT_GE (lunarBlues, 0);

    ReportedValues reported (*instance);
    instance->setCurrentProgram (lunarBlues);
    runBlocks (*instance, 1);

    // All of them, not only the ones the program changed.
    EXPECT_EQ (reported.parameterCount(), static_cast<size_t> (lv2ParameterCount));
    expectHostSeesPluginValues (*instance);

    // A host's list shows the program's items by name.
    auto* key = findParameter (*instance, "Key");
    auto* scale = findParameter (*instance, "Scale");
    auto* sync = findParameter (*instance, "Delay Sync");
    ASSERT_NE (key, nullptr);
    ASSERT_NE (scale, nullptr);
    ASSERT_NE (sync, nullptr);
    EXPECT_EQ (key->getCurrentValueAsText(), "A");
    EXPECT_EQ (scale->getCurrentValueAsText(), "Blues");
    EXPECT_TRUE (sync->isBoolean());
    EXPECT_GT (sync->getValue(), 0.5f);
}

TEST (Lv2Host, LearnsEveryValueOfAStateItRestores)
{
    juce::AudioPluginFormatManager formats;
    auto first = load (formats, "LV2");
    ASSERT_NE (first, nullptr);
    for (const auto& [name, normalised] : { std::pair { "Cutoff", 0.3f }, { "Key", 4.0f / 11.0f }, { "Freeze", 1.0f }, { "Output Gain", 0.2f } })
    {
        auto* parameter = findParameter (*first, name);
        ASSERT_NE (parameter, nullptr) << name;
        parameter->setValueNotifyingHost (normalised);
    }
    runBlocks (*first, 2);
    juce::MemoryBlock saved;
    first->getStateInformation (saved);

    auto fresh = load (formats, "LV2");
    ASSERT_NE (fresh, nullptr);
    runBlocks (*fresh, 1);
    ReportedValues reported (*fresh);
    fresh->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    runBlocks (*fresh, 1);

    EXPECT_EQ (reported.parameterCount(), static_cast<size_t> (lv2ParameterCount));
    expectHostSeesPluginValues (*fresh);
    EXPECT_EQ (findParameter (*fresh, "Key")->getCurrentValueAsText(), "E");
    EXPECT_GT (findParameter (*fresh, "Freeze")->getValue(), 0.5f);
}

TEST (Lv2Host, LearnsWhatAMacroChoiceWritesWhenTheHostSetsIt)
{
    juce::AudioPluginFormatManager formats;
    auto instance = load (formats, "LV2");
    ASSERT_NE (instance, nullptr);
    runBlocks (*instance, 1);

    auto* mode = findParameter (*instance, "Delay Mode");
    ASSERT_NE (mode, nullptr);
    mode->setValueNotifyingHost (1.0f / 4.0f); // "Ping Pong": 420 ms, feedback 0.55, ping-pong on
    runBlocks (*instance, 2);
    // The host's value arrives on the audio thread; the plug-in carries out the macro on its
    // message thread a moment later, and the next block reports what it wrote.
    juce::Thread::sleep (100);
    runBlocks (*instance, 2);

    EXPECT_EQ (mode->getCurrentValueAsText(), "Ping Pong");
    EXPECT_NEAR (plainValue (*findParameter (*instance, "Delay Time")), 420.0f, 0.5f);
    EXPECT_NEAR (plainValue (*findParameter (*instance, "Delay Feedback")), 0.55f, 1.0e-4f);
    EXPECT_GT (findParameter (*instance, "Ping Pong")->getValue(), 0.5f);
    expectHostSeesPluginValues (*instance);
}

TEST (Lv2Host, EveryChoiceItemReachesThePluginAsTheItemItNames)
{
    juce::AudioPluginFormatManager formats;
    auto lv2 = load (formats, "LV2");
    auto vst3 = load (formats, "VST3");
    ASSERT_NE (lv2, nullptr);
    ASSERT_NE (vst3, nullptr);
    runBlocks (*lv2, 1);

    int choices = 0, switches = 0, items = 0;
    for (auto* parameter : lv2->getParameters())
    {
        const auto name = parameter->getName (100);
        auto* sameInVst3 = findParameter (*vst3, name);
        if (! parameter->isDiscrete() || sameInVst3 == nullptr || parameter == lv2->getBypassParameter())
            continue;
        if (parameter->isBoolean())
        {
            EXPECT_EQ (sameInVst3->getNumSteps(), 2) << name;
            ++switches;
            continue;
        }

        ++choices;
        const auto count = parameter->getNumSteps();
        EXPECT_EQ (count, sameInVst3->getNumSteps()) << name;
        for (int item = 0; item < count; ++item)
        {
            const auto normalised = static_cast<float> (item) / static_cast<float> (count - 1);
            // The host lists the item under the plug-in's own name for it ...
            EXPECT_EQ (parameter->getText (normalised, 100), sameInVst3->getText (normalised, 100)) << name << " item " << item;

            // ... and choosing it gives the plug-in that item.
            parameter->setValueNotifyingHost (normalised);
            runBlocks (*lv2, 1);
            const auto inside = valuesInsidePlugin (*lv2, "LV2");
            const auto id = idInside (inside, *parameter);
            ASSERT_TRUE (id.isNotEmpty()) << name;
            EXPECT_EQ (inside.at (id), static_cast<float> (item)) << name << " item " << item;
            ++items;
        }
    }
    EXPECT_EQ (choices, 12);
    EXPECT_EQ (items, 7 + 12 + 10 + 10 + 10 + 4 + 7 + 5 + 10 + 5 + 6 + 5);
    EXPECT_EQ (switches, 17); // and the host's own bypass
}
