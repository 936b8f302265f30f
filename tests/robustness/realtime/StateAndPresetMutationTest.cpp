// State blocks and preset files from outside: 10,000 seeded, damaged copies of valid ones, each
// applied to a live processor. Nothing may crash, no parameter may leave its range, a rejected
// input leaves every parameter as it was, and the audio that follows an input passes the
// real-time and output checks. A few hand-made hostile inputs pin down the exact behaviour.

#include "Mutations.h"
#include "RealtimeChecks.h"
#include "processor/UntrustedXml.h"

#include <gtest/gtest.h>

#include <array>
#include <iostream>

using namespace veltrane::test;

namespace
{
constexpr int mutationsPerKind = 500; // x 10 kinds, for states and for presets: 10,000 inputs
constexpr double sampleRate = 22050.0;
constexpr int blockSize = 1024;
// 22 blocks of 1024 samples make 22,528 samples, about 1.02 s at 22,050 Hz.
constexpr int blocksPerSecond = 22; // a little over one second

using Snapshot = std::array<float, veltrane::numParameters>;

// The snapshot reads the normalised values of the first numParameters parameters in index order.
// Snapshots are compared with exact float equality, so any change at all counts.
Snapshot snapshot (VeltraneProcessor& processor)
{
    Snapshot values {};
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        values[i] = processor.getParameters()[static_cast<int> (i)]->getValue();
    return values;
}

// The explicit length copies every byte, zero bytes included, so binary state blocks survive the
// trip through std::string.
std::string toBytes (const juce::MemoryBlock& block) { return std::string (static_cast<const char*> (block.getData()), block.getSize()); }

std::string stateOf (VeltraneProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return toBytes (block);
}

/** Valid inputs to damage: the states of the defaults, every program and some random sets, and
    the factory documents and saved user presets. */
struct Originals
{
    std::vector<std::string> states, presets;
};

// A separate source processor supplies the originals. The states are the defaults, then every
// program, then four seeded random sets; the presets are each program's embedded XML plus a saved
// user-preset file for each of the same four sets. That gives programs + 5 states and programs + 4
// presets.
Originals makeOriginals (const juce::File& folder)
{
    Originals originals;
    VeltraneProcessor source;
    originals.states.push_back (stateOf (source));
    for (int program = 0; program < source.getNumPrograms(); ++program)
    {
        source.setCurrentProgram (program);
        originals.states.push_back (stateOf (source));
        originals.presets.push_back (PresetManager::getEmbeddedPresetXml (program).toStdString());
    }
    for (unsigned seed = 1; seed <= 4; ++seed)
    {
        std::mt19937 random (seed);
        drawParameterSet (source, random, true);
        originals.states.push_back (stateOf (source));
        const auto file = folder.getChildFile ("saved" + juce::String (seed) + ".xml");
        EXPECT_TRUE (source.getPresets().saveUserPreset (file, "Saved " + juce::String (seed)));
        originals.presets.push_back (file.loadFileAsString().toStdString());
    }
    return originals;
}

/** A second of audio after an input; rejected inputs changed nothing, so one block is enough
    to see that the processor still runs. */
void playAfterInput (VeltraneProcessor& processor, bool accepted, const Stimulus& stimulus, juce::AudioBuffer<float>& io, std::size_t& position, RunTally& tally, const std::string& where)
{
    // The bound is taken after the input has been applied, because it depends on the processor's
    // parameters at that point.
    const auto bound = outputBoundFor (processor);
    for (int block = 0; block < (accepted ? blocksPerSecond : 1); ++block)
    {
        // `position` carries across all inputs, so the stimulus continues instead of restarting at
        // each input.
        stimulus.fill (io, blockSize, position);
        processGuarded (processor, io, tally, bound, [&]
                        { return where; });
    }
}

struct Outcome
{
    int tried = 0, accepted = 0, rejectedButChanged = 0, outOfRange = 0;
    std::string firstProblem;

    // An input that was both rejected-yet-changed and out of range is counted under both. Only the
    // first problem seen keeps its description.
    void note (bool wasAccepted, bool changed, const std::string& outside, const std::string& where)
    {
        ++tried;
        accepted += wasAccepted ? 1 : 0;
        if (! wasAccepted && changed)
        {
            ++rejectedButChanged;
            if (firstProblem.empty())
                firstProblem = where + ": rejected, yet parameters changed";
        }
        if (! outside.empty())
        {
            ++outOfRange;
            if (firstProblem.empty())
                firstProblem = where + ": out of range: " + outside;
        }
    }
};
} // namespace

TEST (StateMutation, TenThousandDamagedStatesAndPresetsAreHandledSafely)
{
    const auto folder = juce::File::createTempFile ("veltrane-mutations");
    ASSERT_TRUE (folder.createDirectory());
    const auto originals = makeOriginals (folder);

    // One processor, prepared once, takes all 10,000 inputs. Each input therefore lands on
    // whatever state the inputs before it left behind.
    VeltraneProcessor processor;
    processor.prepareToPlay (sampleRate, blockSize);
    const Stimulus stimulus (sampleRate);
    juce::AudioBuffer<float> io (2, blockSize);
    std::size_t position = 0;
    RunTally tally;
    Outcome states, presets;
    // The fixed seed makes the mutations, and so the inputs named in failure messages, the same on
    // every run.
    Mutator mutator (20240917u);

    for (int kind = 0; kind < Mutator::numKinds; ++kind)
        for (int i = 0; i < mutationsPerKind; ++i)
        {
            const auto kindName = std::string (Mutator::kindNames[kind]) + " #" + std::to_string (i);

            // A damaged state block.
            {
                // Which original gets damaged is drawn from the same seeded mutator, so the choice
                // is part of the reproducible sequence.
                const auto which = mutator.below (originals.states.size());
                const auto& original = originals.states[which];
                const auto bytes = mutator.mutateStateBlock (original, static_cast<Mutator::Kind> (kind));
                const auto before = snapshot (processor);
                processor.setStateInformation (bytes.data(), static_cast<int> (bytes.size()));
                // Acceptance is judged by whether the chain's resetRequested flag is set after the
                // call.
                const auto accepted = processor.getChain().resetRequested.load();
                states.note (accepted, snapshot (processor) != before, parametersOutOfRange (processor), "state, " + kindName);
                playAfterInput (processor, accepted, stimulus, io, position, tally, "after state " + kindName);
            }

            // A damaged preset document, read from a file or applied as a parsed document.
            {
                const auto which = mutator.below (originals.presets.size());
                const auto& original = originals.presets[which];
                const auto text = mutator.mutateDocument (original, static_cast<Mutator::Kind> (kind));
                const auto before = snapshot (processor);
                bool accepted = false;
                // Even-numbered inputs go through a file and loadUserPreset; odd ones are parsed
                // with parseUntrustedXml and then applied. If that parse fails, nothing is applied
                // and the input counts as rejected.
                if (i % 2 == 0)
                {
                    // The same file name is overwritten for every file-based input.
                    const auto file = folder.getChildFile ("mutated.xml");
                    file.replaceWithData (text.data(), text.size());
                    accepted = processor.getPresets().loadUserPreset (file);
                }
                else if (const auto document = veltrane::parseUntrustedXml (juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()))))
                {
                    accepted = processor.getPresets().applyPresetDocument (*document);
                }
                presets.note (accepted, snapshot (processor) != before, parametersOutOfRange (processor), "preset, " + kindName);
                playAfterInput (processor, accepted, stimulus, io, position, tally, "after preset " + kindName);
            }
        }

    folder.deleteRecursively();

    std::cout << "[ mutation ] states: " << states.tried << " tried, " << states.accepted << " accepted; presets: " << presets.tried << " tried, "
              << presets.accepted << " accepted; audio: " << tally.summary() << std::endl;
    // The loop makes one state and one preset per iteration: 2 × numKinds × 500, which is 10,000
    // when there are ten kinds.
    EXPECT_EQ (states.tried + presets.tried, 10000);
    EXPECT_EQ (states.rejectedButChanged + states.outOfRange, 0) << states.firstProblem;
    EXPECT_EQ (presets.rejectedButChanged + presets.outOfRange, 0) << presets.firstProblem;
    EXPECT_TRUE (tally.clean()) << tally.summary();
    // Both sides of every check were exercised.
    EXPECT_GT (states.accepted, 500);
    // With 5,000 inputs on each side, more than 500 must be accepted and more than 500 rejected.
    EXPECT_LT (states.accepted, states.tried - 500);
    EXPECT_GT (presets.accepted, 500);
    EXPECT_LT (presets.accepted, presets.tried - 500);
}

TEST (StateMutation, ValuesThatAreNoNumbersKeepThePreviousValueAndInfinitiesClamp)
{
    VeltraneProcessor processor;
    setPlainValue (processor, veltrane::index (veltrane::Param::filterCutoff), 1234.0f);
    setPlainValue (processor, veltrane::index (veltrane::Param::spaceDecay), 7.5f);
    // Each stateOf call builds a fresh string, and it lives until the end of this statement.
    auto state = juce::AudioProcessor::getXmlFromBinary (stateOf (processor).data(), static_cast<int> (stateOf (processor).size()));
    ASSERT_NE (state, nullptr);

    const std::pair<const char*, const char*> edits[] {
        { "filter.cutoff", "nan" },
        { "input.gain", "inf" },
        { "mix.wet", "-1e308" },
        { "space.decay", "-nan" },
        { "dual.detune", "25" },
    };
    // Edits are matched on each child's "id" attribute; children without a listed id keep their
    // values.
    for (auto* child : state->getChildIterator())
        for (const auto& [id, value] : edits)
            if (child->getStringAttribute ("id") == id)
                child->setAttribute ("value", value);
    juce::MemoryBlock block;
    juce::AudioProcessor::copyXmlToBinary (*state, block);

    // The cutoff is changed after the block was captured. That way the NaN case shows which value
    // is kept: the current 555, not the 1234 stored in the block.
    setPlainValue (processor, veltrane::index (veltrane::Param::filterCutoff), 555.0f);
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));

    // The lambda reads the plain value through apvts, using the id taken from the parameter's
    // definition.
    const auto plain = [&processor] (veltrane::Param p)
    { return processor.apvts.getRawParameterValue (juce::String (veltrane::definition (p).id.data(), veltrane::definition (p).id.size()))->load(); };
    EXPECT_TRUE (processor.getChain().resetRequested.load());
    EXPECT_FLOAT_EQ (plain (veltrane::Param::filterCutoff), 555.0f); // NaN: the value it had
    EXPECT_FLOAT_EQ (plain (veltrane::Param::spaceDecay), 7.5f);
    EXPECT_FLOAT_EQ (plain (veltrane::Param::inputGain), 24.0f); // +inf: the top of the range
    EXPECT_FLOAT_EQ (plain (veltrane::Param::mixWet), 0.0f); // -1e308: the bottom
    EXPECT_FLOAT_EQ (plain (veltrane::Param::dualDetune), 25.0f); // ordinary fields still restore
    EXPECT_EQ (parametersOutOfRange (processor), "");
}

TEST (StateMutation, ParserTrapsAreRefusedAndHarmlessExtrasAccepted)
{
    VeltraneProcessor processor;
    const auto valid = stateOf (processor);
    // The text is the state minus its first 8 bytes and its final byte, which removes the binary
    // header and the trailing zero byte. Mutator::wrap turns edited text back into a block.
    const auto text = valid.substr (8, valid.size() - 9);
    // rootEnd points just past the '>' of the opening <Veltrane tag. Text spliced in there becomes
    // the first content of the root.
    const auto rootEnd = text.find ('>', text.find ("<Veltrane")) + 1;

    const auto withInside = [&] (const std::string& inside)
    { return Mutator::wrap (text.substr (0, rootEnd) + inside + text.substr (rootEnd)); };
    // nested (2, true) gives "<a><a></a></a>" and nested (2, false) gives "<a><a>".
    const auto nested = [] (int depth, bool closed)
    {
        std::string s;
        for (int i = 0; i < depth; ++i)
            s += "<a>";
        for (int i = 0; closed && i < depth; ++i)
            s += "</a>";
        return s;
    };

    struct Case
    {
        const char* name;
        std::string block;
        bool accepted;
    };
    const Case cases[] {
        { "the valid block", valid, true },
        { "extras nested 20 deep", withInside (nested (20, true)), true },
        { "nested 100,000 deep", withInside (nested (100000, true)), false },
        { "unclosed, 100,000 deep", withInside (nested (100000, false)), false },
        { "character references in an extra element", withInside ("<x note=\"&#65;&#x42;\"/>"), true },
        { "a processing instruction inside the root, then text", withInside ("<?x?>text"), false },
        { "a character reference cut off at the end", Mutator::wrap (text.substr (0, rootEnd) + "&#x"), false },
        { "a character reference to no character", withInside ("<x note=\"&#0;\"/>"), false },
        { "a document type with entities",
          Mutator::wrap ("<?xml version=\"1.0\"?><!DOCTYPE Veltrane [<!ENTITY a \"&&a;\"><!ENTITY b \"<PARAM id='input.gain' value='5'/>\">]>"
                         + text.substr (text.find ("<Veltrane"), rootEnd - text.find ("<Veltrane")) + "&a;&b;</Veltrane>"),
          false },
    };

    for (const auto& c : cases)
    {
        // The flag is cleared before each case, so its value afterwards reflects that case alone.
        processor.getChain().resetRequested.store (false);
        processor.setStateInformation (c.block.data(), static_cast<int> (c.block.size()));
        EXPECT_EQ (processor.getChain().resetRequested.load(), c.accepted) << c.name;
    }
}

TEST (StateMutation, ALengthBeyondTheDataIsReadToItsEnd)
{
    VeltraneProcessor source, processor;
    setPlainValue (source, veltrane::index (veltrane::Param::delayTime), 999.0f);
    auto block = stateOf (source);
    // 0x7fffffff is 2,147,483,647, far more than the block holds. It is written over the length
    // field at offset 4.
    const std::uint32_t huge = 0x7fffffff;
    std::memcpy (block.data() + 4, &huge, 4);
    // An exactly sized copy on the heap: the last character is cut in the middle of its bytes.
    block.back() = '\xe2';
    // The vector is exactly as long as the data, so any read past the end would leave the
    // allocation.
    std::vector<char> exact (block.begin(), block.end());
    processor.setStateInformation (exact.data(), static_cast<int> (exact.size()));
    EXPECT_TRUE (processor.getChain().resetRequested.load());
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("delay.time")->load(), 999.0f);
}

TEST (PresetMutation, EndlessHugeAndEntityDeclaringFilesAreRefusedAndOrdinaryOnesRead)
{
    const auto folder = juce::File::createTempFile ("veltrane-preset-files");
    ASSERT_TRUE (folder.createDirectory());
    VeltraneProcessor processor;
    const auto saved = folder.getChildFile ("saved.xml");
    // The preset is saved at 0.25 and the live value is then moved to 0.9. The final check can
    // only see 0.25 if an accepted file restored it and no refused file changed it afterwards.
    setPlainValue (processor, veltrane::index (veltrane::Param::harmonySpread), 0.25f);
    ASSERT_TRUE (processor.getPresets().saveUserPreset (saved, "Saved"));
    const auto text = saved.loadFileAsString().toStdString();
    setPlainValue (processor, veltrane::index (veltrane::Param::harmonySpread), 0.9f);

    const auto write = [&folder] (const char* name, const std::string& content)
    {
        const auto file = folder.getChildFile (name);
        file.replaceWithData (content.data(), content.size());
        return file;
    };
    // body starts at the root element and drops anything before it, so a new document type can be
    // put in front.
    const auto body = text.substr (text.find ("<VELTRANEFXP"));

    struct Case
    {
        const char* name;
        juce::File file;
        bool read;
    };
    const Case cases[] {
        { "the saved preset", saved, true },
        { "with a byte-order mark", write ("bom.xml", "\xef\xbb\xbf" + text), true },
        { "with Latin-1 bytes that are no UTF-8", write ("latin1.xml", std::string (text).replace (text.find ("\"Saved\""), 7, "\"Caf\xe9 \xc3\"")), true },
        { "an external document type on an endless device", write ("device.xml", "<!DOCTYPE VELTRANEFXP SYSTEM \"/dev/zero\">" + body), false },
        { "self-referencing entities",
          write ("entities.xml", "<!DOCTYPE VELTRANEFXP [<!ENTITY a \"&&a;\">]>" + body.substr (0, body.rfind ("</VELTRANEFXP>")) + "&a;</VELTRANEFXP>"),
          false },
        { "two megabytes", write ("huge.xml", text + "<!--" + std::string (2 << 20, 'x') + "-->"), false },
        { "a folder", folder, false },
        { "missing", folder.getChildFile ("missing.xml"), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (processor.getPresets().loadUserPreset (c.file), c.read) << c.name;
    // The last case that was read, the Latin-1 file, also carries the 0.25 from the saved preset,
    // so the expected value is 0.25.
    EXPECT_FLOAT_EQ (processor.apvts.getRawParameterValue ("harmony.spread")->load(), 0.25f);
    folder.deleteRecursively();
}
