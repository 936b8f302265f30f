/*
 * Tests how the processor saves and restores its state block and how it rejects damaged ones. A
 * valid block has a four-byte magic, then a four-byte little-endian length, then single-line XML
 * and a trailing zero byte. Helpers in the anonymous namespace push every parameter off its
 * default, snapshot the raw values, and build hand-made blocks around arbitrary XML. The tests
 * check that values round-trip byte for byte and that a replayed pre-restore value does not
 * override the restored one. They also check that malformed blocks leave parameters untouched and
 * request no reset, and that stored reference files still decode.
 */
#include "ParameterTestHelpers.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>

using namespace veltrane::test;

namespace
{
/** A plain value different from the parameter's default, inside its range, on its step grid. */
float nonDefaultValue (const juce::RangedAudioParameter& parameter, int salt)
{
    // The default arrives normalised, so it is converted to plain units to compare with the plain
    // candidates.
    const auto& range = parameter.getNormalisableRange();
    const auto defaultPlain = parameter.convertFrom0to1 (parameter.getDefaultValue());
    for (int attempt = 0; attempt < 10; ++attempt)
    {
        // Steps through proportions 0.291 apart, seeded by salt, so each parameter gets a
        // different spot. For example salt 0 gives 0.17, salt 1 gives 0.461, and salt 3 gives
        // 1.043, which wraps to 0.043.
        const auto proportion = std::fmod (0.17f + 0.291f * static_cast<float> (salt + attempt), 1.0f);
        // Snapping keeps stepped or boolean parameters on a value they can actually hold; the
        // comparison with the default happens after snapping.
        const auto candidate = range.snapToLegalValue (range.convertFrom0to1 (proportion));
        if (std::abs (candidate - defaultPlain) > 1.0e-4f)
            return candidate;
    }
    // Fallback after ten misses, which only a very coarse grid could cause: an end of the range is
    // picked, and it is never the default.
    return range.end == defaultPlain ? range.start : range.end;
}

// Reads the tree's raw plain values, keyed by parameter ID, for the processor's ranged parameters,
// so the map can be compared with the values chosen by setEverythingNonDefault.
std::map<juce::String, float> snapshot (juce::AudioProcessorValueTreeState& apvts, const VeltraneProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = apvts.getRawParameterValue (ranged->getParameterID())->load();
    return values;
}

/** Sets all parameters to non-default values; the macro choices go first so their own writes
    are overwritten afterwards, leaving exactly the values chosen here. */
std::map<juce::String, float> setEverythingNonDefault (VeltraneProcessor& processor)
{
    // These four parameters write other parameters when set, so they must all be set before the
    // ordinary ones.
    const juce::StringArray macros { "eq.preset", "master.style", "motion.type", "delay.mode" };
    std::map<juce::String, float> chosen;
    // Salt keeps counting across both passes, so no two parameters share a proportion index.
    int salt = 0;
    for (const auto pass : { 0, 1 })
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            const auto isMacro = macros.contains (ranged->getParameterID());
            // Pass 0 visits only the macros and pass 1 only the rest.
            if ((pass == 0) != isMacro)
                continue;
            const auto value = nonDefaultValue (*ranged, salt++);
            ranged->setValueNotifyingHost (ranged->convertTo0to1 (value));
            chosen[ranged->getParameterID()] = value;
        }
    return chosen;
}

// Builds a state block around arbitrary text. The length written here counts the text plus its
// terminating zero, and that zero is appended as well.
juce::MemoryBlock stateBlockWithXml (const juce::String& xmlText)
{
    juce::MemoryBlock block;
    const auto utf8 = xmlText.toUTF8();
    const auto length = static_cast<juce::uint32> (std::strlen (utf8.getAddress()) + 1);
    block.append ("VC2!", 4);
    // The length field is stored little-endian whatever the host byte order is.
    const auto littleEndianLength = juce::ByteOrder::swapIfBigEndian (length);
    block.append (&littleEndianLength, 4);
    block.append (utf8.getAddress(), length);
    return block;
}
} // namespace

// Pins the exact byte layout of a fresh processor's block, including the single-line XML text.
TEST (State, BlockLayoutIsMagicLengthSingleLineXmlAndZero)
{
    VeltraneProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);

    ASSERT_GT (block.getSize(), 9u);
    const auto* bytes = static_cast<const char*> (block.getData());
    // The same four magic bytes are checked twice, once read as a little-endian integer and once
    // as text.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes), 0x21324356u);
    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    // The stored length covers only the bytes between the 8-byte header and the final zero byte,
    // hence size minus 9.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), static_cast<juce::uint32> (block.getSize() - 9));
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    // The text starts right after the 8-byte header and ends at the trailing zero.
    const juce::String text (juce::CharPointer_UTF8 (bytes + 8));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Veltrane ")) << text.substring (0, 80);
    EXPECT_FALSE (text.containsChar ('\n'));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    // Where the settings came from: a fresh processor's are the defaults, unchanged.
    EXPECT_EQ (xml->getStringAttribute ("loadedPreset"), "defaults");
    EXPECT_EQ (xml->getStringAttribute ("loadedModified"), "0");
    // One PARAM child per parameter, 102 in all, and each child carries only an id and a value.
    EXPECT_EQ (xml->getNumChildElements(), 102);
    for (auto* param : xml->getChildIterator())
    {
        EXPECT_EQ (param->getTagName(), "PARAM");
        EXPECT_EQ (param->getNumAttributes(), 2);
        EXPECT_TRUE (param->hasAttribute ("id") && param->hasAttribute ("value"));
    }
}

// Every value must survive the trip even though the receiving processor starts from different
// macro choices that would otherwise overwrite them.
TEST (State, RoundTripRestoresEveryValueEvenWithDifferentMacroChoices)
{
    VeltraneProcessor source;
    const auto chosen = setEverythingNonDefault (source);
    // Checks that every one of the 102 parameters was given a value and that the tree really holds
    // them before saving.
    ASSERT_EQ (chosen.size(), 102u);
    EXPECT_EQ (snapshot (source.apvts, source), chosen);

    juce::MemoryBlock block;
    source.getStateInformation (block);

    VeltraneProcessor restored; // every macro choice differs: fresh defaults vs the chosen values
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    const auto values = snapshot (restored.apvts, restored);
    for (const auto& [id, value] : chosen)
        EXPECT_EQ (values.at (id), value) << id;
    // A restore must ask the chain to reset.
    EXPECT_TRUE (restored.getChain().resetRequested.load());

    // The restored tree saves back to the same block.
    juce::MemoryBlock again;
    restored.getStateInformation (again);
    // Saving the restored processor must reproduce the original block byte for byte.
    EXPECT_EQ (again, block);
}

// A host reopening a session may set the saved program, restore the state over it and then,
// with the first block, replay the values the program change reported (Ardour 8 does).
TEST (State, ValuesReplayedFromBeforeARestoreGiveWayToTheRestoredOnes)
{
    VeltraneProcessor source;
    source.setCurrentProgram (8);
    setPlain (source.apvts, "mix.wet", 0.0f);
    juce::MemoryBlock saved;
    source.getStateInformation (saved);

    enum class After
    {
        replay,
        newValue,
        otherProgram
    };
    struct Case
    {
        After after;
        float expectedWet;
    };
    // A replay of the stale pre-restore value must give way to the restored 0.0. A genuinely new
    // value of 0.3 must stand, and a later program change must still apply its own 0.75.
    for (const auto& c : { Case { After::replay, 0.0f }, Case { After::newValue, 0.3f }, Case { After::otherProgram, 0.75f } })
    {
        VeltraneProcessor reopened;
        reopened.prepareToPlay (48000.0, 256);
        reopened.setCurrentProgram (8);
        auto* wet = reopened.apvts.getParameter ("mix.wet");
        // Kept as a normalised value, exactly as a host would replay it.
        const auto reportedWet = wet->getValue(); // 0.65, as the program left it
        reopened.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        ASSERT_EQ (reopened.apvts.getRawParameterValue ("mix.wet")->load(), 0.0f);

        if (c.after == After::replay)
            wet->setValueNotifyingHost (reportedWet);
        else if (c.after == After::newValue)
            wet->setValueNotifyingHost (wet->convertTo0to1 (0.3f));
        else
            reopened.setCurrentProgram (4); // "005 Infinite Freeze": wet 0.75

        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        // Several blocks are processed so the processor has a chance to act on the replayed value
        // before the check.
        for (int block = 0; block < 3; ++block)
        {
            buffer.clear();
            reopened.processBlock (buffer, midi);
        }
        EXPECT_NEAR (reopened.apvts.getRawParameterValue ("mix.wet")->load(), c.expectedWet, 1.0e-6f) << static_cast<int> (c.after);
    }
}

// Restoring a processor from its own block must leave all values unchanged and still request a
// reset.
TEST (State, SameProcessorRoundTripChangesNothingAndRequestsOneReset)
{
    VeltraneProcessor processor;
    setPlain (processor.apvts, "filter.cutoff", 1234.0f);
    const auto before = snapshot (processor.apvts, processor);
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_EQ (snapshot (processor.apvts, processor), before);
    EXPECT_TRUE (processor.getChain().resetRequested.load());
}

TEST (State, MalformedBlocksAreIgnored)
{
    VeltraneProcessor reference;
    setPlain (reference.apvts, "filter.cutoff", 555.0f);
    juce::MemoryBlock valid;
    reference.getStateInformation (valid);

    // Copies the valid block and overwrites only its length field at offset 4.
    auto withLength = [&] (juce::uint32 length)
    {
        auto block = valid;
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (length);
        block.copyFrom (&littleEndian, 4, 4);
        return block;
    };
    auto wrongMagic = valid;
    static_cast<char*> (wrongMagic.getData())[0] = 'X';

    // Every case must fail before any value is applied. "negative length" sets the top bit, and
    // "truncated XML" cuts the valid block to 40 bytes.
    const struct
    {
        const char* what;
        juce::MemoryBlock block;
    } cases[] {
        { "empty", {} },
        { "eight bytes", juce::MemoryBlock (valid.getData(), 8) },
        { "wrong magic", wrongMagic },
        { "zero length", withLength (0) },
        { "negative length", withLength (0x80000000u) },
        { "not XML", stateBlockWithXml ("this is not xml <<<") },
        { "foreign root", stateBlockWithXml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Other><PARAM id=\"filter.cutoff\" value=\"100\"/></Other>") },
        { "truncated XML", juce::MemoryBlock (valid.getData(), 40) },
    };

    // Each case uses a fresh processor whose cutoff is set to 2000, so any partial restore would
    // show.
    for (const auto& c : cases)
    {
        VeltraneProcessor processor;
        setPlain (processor.apvts, "filter.cutoff", 2000.0f);
        processor.setStateInformation (c.block.getData(), static_cast<int> (c.block.getSize()));
        EXPECT_FLOAT_EQ (getPlain (processor.apvts, "filter.cutoff"), 2000.0f) << c.what;
        EXPECT_FALSE (processor.getChain().resetRequested.load()) << c.what;
    }
}

// An upper-case root still restores the values, but the tree keeps its own type name "Veltrane".
TEST (State, RootDifferingOnlyInCaseIsAcceptedAndStaysVeltrane)
{
    VeltraneProcessor processor;
    const auto block = stateBlockWithXml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <VELTRANE><PARAM id=\"filter.cutoff\" value=\"777\"/></VELTRANE>");
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_FLOAT_EQ (getPlain (processor.apvts, "filter.cutoff"), 777.0f);
    EXPECT_TRUE (processor.getChain().resetRequested.load());
    EXPECT_EQ (processor.apvts.state.getType().toString(), "Veltrane");
}

// A length of 100000 runs far past the block, yet the XML inside it is still found and applied.
TEST (State, LengthBeyondTheDataIsReadToTheEnd)
{
    VeltraneProcessor processor;
    auto block = stateBlockWithXml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Veltrane><PARAM id=\"filter.cutoff\" value=\"888\"/></Veltrane>");
    const auto hugeLength = juce::ByteOrder::swapIfBigEndian (static_cast<juce::uint32> (100000));
    block.copyFrom (&hugeLength, 4, 4);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_FLOAT_EQ (getPlain (processor.apvts, "filter.cutoff"), 888.0f);
}

// The framework gives parameters that a stored tree lacks their defaults (a session saved before
// a parameter existed comes back as it sounded then); unknown entries are ignored.
TEST (State, MissingParametersTakeTheirDefaultsAndUnknownOnesAreIgnored)
{
    VeltraneProcessor processor;
    setPlain (processor.apvts, "mix.dry", 0.25f);
    const auto block = stateBlockWithXml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Veltrane><PARAM id=\"filter.cutoff\" value=\"999\"/><PARAM id=\"no.such\" value=\"3\"/></Veltrane>");
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    EXPECT_FLOAT_EQ (getPlain (processor.apvts, "filter.cutoff"), 999.0f);
    // mix.dry, absent from the stored tree, is expected back at 0.0 rather than the 0.25 set
    // before.
    EXPECT_FLOAT_EQ (getPlain (processor.apvts, "mix.dry"), 0.0f);
    // The unknown PARAM entry stays in the tree as an extra child; it just matches no parameter.
    EXPECT_EQ (processor.apvts.state.getNumChildren(), 102 + 1);
}

// Both kinds of document must carry their format version, and reference files without one must
// still load.
TEST (State, StatesAndUserPresetsCarryTheirFormatVersionAndFilesSavedBeforeItLoadUnchanged)
{
    // Written now: the version on the state's root and on a user preset's document.
    VeltraneProcessor processor;
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    const auto state = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getIntAttribute ("version"), ProcessorState::formatVersion);

    // The temporary file is deleted only after the checks, so a failed ASSERT leaves it behind.
    const auto presetFile = juce::File::createTempFile (".xml");
    ASSERT_TRUE (processor.getPresets().saveUserPreset (presetFile, "Now"));
    const auto preset = juce::parseXML (presetFile);
    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getIntAttribute ("version"), PresetManager::userPresetVersion);
    presetFile.deleteFile();

    // Saved by the build before versions were written: program 9, then every parameter away
    // from its default.
    VeltraneProcessor expected;
    // setCurrentProgram takes a zero-based index, so index 8 is the program named "009 Lunar
    // Blues" below. setAllToNonDefaults must still produce exactly the values stored in the
    // reference files.
    expected.setCurrentProgram (8);
    const auto values = testhelpers::setAllToNonDefaults (expected);
    const juce::File saved (VELTRANE_REFERENCE_DIR "/saved");

    juce::MemoryBlock oldState;
    ASSERT_TRUE (saved.getChildFile ("state-1.0.3.bin").loadFileAsData (oldState));
    VeltraneProcessor restored;
    restored.setStateInformation (oldState.getData(), static_cast<int> (oldState.getSize()));
    EXPECT_EQ (testhelpers::snapshot (restored), values);
    EXPECT_EQ (restored.getPresets().getLoadedPresetName(), "009 Lunar Blues");
    // Values moved away from the program's own, so the loaded preset must be flagged as modified.
    EXPECT_TRUE (restored.getPresets().isModified());

    VeltraneProcessor loaded;
    ASSERT_TRUE (loaded.getPresets().loadUserPreset (saved.getChildFile ("user-preset-1.0.3.xml")));
    EXPECT_EQ (testhelpers::snapshot (loaded), values);
}
