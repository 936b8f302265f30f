/*
 * Exercises TopBarComponent on a real VeltraneProcessor inside a temporary HOME, so the only user
 * presets are files the tests write there. Bar finds the preset ComboBox and the RuzeButtons among
 * the bar's children and clicks buttons the way a mouse does, pumping the message loop so
 * asynchronous selections and loads can finish. entries flattens the list's menu into headings,
 * separators and items for comparison with factoryEntries plus any user section. The tests cover
 * the shown name and change mark, list order and ids, previous/next, saving, INIT, the randomize,
 * theme and bypass buttons, the computed layout, the icons and the painted gradient and logo.
 */
#include "GestureCounter.h"
#include "ParameterTestHelpers.h"
#include "TemporaryHome.h"
#include "ThemedLookAndFeel.h"
#include "processor/PluginProcessor.h"
#include "topbar/TopBarComponent.h"
#include "ui/ThemeManager.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

using veltrane::Param;
using namespace testhelpers;
using Box = juce::Rectangle<int>;

namespace
{
// Runs the message loop for a while, so async updates, timers and posted calls complete before the
// next check.
void pump (int milliseconds = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

// One flattened menu entry. Headings and separators carry id 0 and separators an empty text, so
// operator== can compare all three fields.
struct ListEntry
{
    enum Kind
    {
        heading,
        separator,
        item
    } kind;
    juce::String text;
    int id = 0;

    bool operator== (const ListEntry& other) const { return kind == other.kind && text == other.text && id == other.id; }
};

// Lets gtest print entries when a vector comparison fails.
std::ostream& operator<< (std::ostream& out, const ListEntry& entry)
{
    return out << (entry.kind == ListEntry::heading ? "heading " : entry.kind == ListEntry::separator ? "separator "
                                                                                                      : "item ")
               << entry.text << " " << entry.id;
}

/** A top bar on a processor in a fresh HOME, with its children found by their names. */
struct Bar
{
    // 1400 × 76 is the default bar size the layout test expects, so the children get real bounds.
    explicit Bar (VeltraneProcessor& p)
        : processor (p), bar (p, p.apvts) { bar.setSize (1400, 76); }

    // The first ComboBox child is taken as the preset list; throwing makes a missing list fail the
    // test loudly.
    juce::ComboBox& list() const
    {
        for (auto* child : bar.getChildren())
            if (auto* box = dynamic_cast<juce::ComboBox*> (child))
                return *box;
        throw std::runtime_error ("no preset list");
    }

    // Buttons are matched by their component name, e.g. "RNDM" or "<".
    RuzeButton& button (const juce::String& name) const
    {
        for (auto* child : bar.getChildren())
            if (auto* found = dynamic_cast<RuzeButton*> (child); found != nullptr && found->getName() == name)
                return *found;
        throw std::runtime_error ("no button " + name.toStdString());
    }

    /** Clicks a button as the mouse does (the click arrives through the message loop), then lets
        an asynchronous selection and its load follow. */
    void click (const juce::String& name) const
    {
        button (name).triggerClick();
        // Two pumps: the first delivers the click, and the second lets the selection and the load
        // it triggers follow.
        pump();
        pump();
    }

    std::vector<ListEntry> entries() const
    {
        std::vector<ListEntry> result;
        // Iterates the root menu without recursion. Headers and separators keep id 0, so they
        // compare independently of the ids the menu holds.
        for (juce::PopupMenu::MenuItemIterator it (*list().getRootMenu()); it.next();)
        {
            const auto& entry = it.getItem();
            if (entry.isSectionHeader)
                result.push_back ({ ListEntry::heading, entry.text, 0 });
            else if (entry.isSeparator)
                result.push_back ({ ListEntry::separator, {}, 0 });
            else
                result.push_back ({ ListEntry::item, entry.text, entry.itemID });
        }
        return result;
    }

    VeltraneProcessor& processor;
    TopBarComponent bar;
};

std::vector<ListEntry> factoryEntries()
{
    // Factory programs sit under one heading with id = index + 1, i.e. ids 1–17.
    std::vector<ListEntry> entries { { ListEntry::heading, "FACTORY", 0 } };
    for (int i = 0; i < 17; ++i)
        entries.push_back ({ ListEntry::item, PresetManager::getFactoryPresetNames()[i], i + 1 });
    return entries;
}

/** Saves the settings of a processor whose every parameter is away from its default. */
Snapshot writeUserPreset (const juce::File& file, float seedOffset = 0.0f)
{
    VeltraneProcessor source;
    // Every value is moved off its default, then cutoff is set to 1000 plus the offset, so presets
    // written with different offsets hold different values.
    setAllToNonDefaults (source);
    setPlain (source, Param::filterCutoff, 1000.0f + seedOffset);
    const auto values = snapshot (source);
    // The file's base name becomes the preset's name.
    EXPECT_TRUE (source.getPresets().saveUserPreset (file, file.getFileNameWithoutExtension()));
    return values;
}

Snapshot defaults()
{
    // The plain defaults from the parameter table, as a snapshot to compare against.
    Snapshot values {};
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        values[i] = veltrane::parameterTable[i].defaultValue;
    return values;
}

} // namespace

//==============================================================================
TEST (TopBarTest, WithoutUserPresetsTheListHoldsTheFactoryHeadingAndSeventeenProgramsAndTheDefaultsShowAsInit)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    Bar bar (processor);

    EXPECT_EQ (bar.entries(), factoryEntries());
    // A fresh processor plays the defaults, which are no item of the list.
    EXPECT_EQ (bar.list().getSelectedId(), 0);
    EXPECT_EQ (bar.list().getText(), "Init");
}

TEST (TopBarTest, TheBoxNamesWhereTheSettingsCameFromAndMarksAChangeUntilItIsTakenBack)
{
    TemporaryHome home;
    const auto folder = home.presetFolder();
    ASSERT_TRUE (folder.createDirectory());
    writeUserPreset (folder.getChildFile ("My Sound.xml"));

    VeltraneProcessor processor;
    Bar bar (processor);
    const auto shown = [&bar]
    {
        // The bar looks now and then, as its timer does.
        pump();
        // updatePresetName is what the bar's timer calls; calling it directly spares the test from
        // waiting on the timer.
        bar.bar.updatePresetName();
        return bar.list().getText();
    };
    const auto cutoff = [&processor]
    { return processor.apvts.getRawParameterValue ("filter.cutoff")->load(); };

    struct Step
    {
        const char* what;
        std::function<void()> act;
        const char* expected;
        bool itemSelected;
    };
    // The first user item's id, derived from the number of programs; with 17 programs it is 117,
    // as the list test shows.
    const auto userItem = PresetList::userId (processor.getNumPrograms(), 0);
    float cutoffBefore = 0.0f;
    // Each step's act builds on the previous one, so the steps run in order. expected is the box
    // text, itemSelected says whether the box has a selected id, and a trailing " *" marks
    // settings changed since they were loaded.
    const Step steps[] {
        { "fresh", [] {}, "Init", false },
        { "an edit of the defaults", [&]
          { setPlain (processor, Param::filterCutoff, 900.0f); },
          "Init *",
          false },
        { "program 9 from the list", [&]
          { bar.list().setSelectedId (9, juce::sendNotificationSync); },
          "009 Lunar Blues",
          true },
        { "an edit", [&]
          { cutoffBefore = cutoff(); setPlain (processor, Param::filterCutoff, cutoffBefore * 0.5f); },
          "009 Lunar Blues *",
          false },
        { "the edit taken back", [&]
          { setPlain (processor, Param::filterCutoff, cutoffBefore); },
          "009 Lunar Blues",
          true },
        { "the bypass, which is no part of a preset", [&]
          { setPlain (processor, Param::bypass, 1.0f); },
          "009 Lunar Blues",
          true },
        { "INIT", [&]
          { bar.click ("INIT"); },
          "Init",
          false },
        { "the randomizer", [&]
          { bar.click ("RNDM"); },
          "Random",
          false },
        { "an edit after it", [&]
          { setPlain (processor, Param::filterCutoff, 700.0f); },
          "Random *",
          false },
        { "a user preset", [&]
          { bar.list().setSelectedId (userItem, juce::sendNotificationSync); },
          "My Sound",
          true },
        { "a program set by the host", [&]
          { processor.setCurrentProgram (2); },
          "003 Angelic Thirds",
          true },
    };
    for (const auto& step : steps)
    {
        step.act();
        // shown pumps and refreshes before reading, so the text reflects the step just taken.
        EXPECT_EQ (shown(), step.expected) << step.what;
        // An edit clears the selection, and returning to the loaded values selects the item again.
        EXPECT_EQ (bar.list().getSelectedId() != 0, step.itemSelected) << step.what;
    }
}

TEST (TopBarTest, EveryFactoryProgramShowsUnmarkedOnceLoaded)
{
    // The macros a program's choices run must not leave anything to count as a change.
    TemporaryHome home;
    VeltraneProcessor processor;
    for (int program = 0; program < processor.getNumPrograms(); ++program)
    {
        // Each program is loaded and the loop pumped long enough for its macros to run; any macro
        // write that moved a value away from the program's own would mark it modified.
        processor.setCurrentProgram (program);
        pump (60);
        EXPECT_FALSE (processor.getPresets().isModified()) << PresetManager::getFactoryPresetNames()[program];
    }
}

TEST (TopBarTest, ARestoredStateShowsTheNameItWasSavedWithAndItsMark)
{
    TemporaryHome home;
    // Saves a prepared processor's state, restores it into a second processor and returns what a
    // new bar on that processor shows.
    const auto restoredText = [] (const std::function<void (VeltraneProcessor&)>& prepare)
    {
        VeltraneProcessor source;
        prepare (source);
        juce::MemoryBlock block;
        source.getStateInformation (block);

        VeltraneProcessor restored;
        restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        Bar bar (restored);
        pump();
        return bar.list().getText();
    };

    EXPECT_EQ (restoredText ([] (VeltraneProcessor&) {}), "Init");
    EXPECT_EQ (restoredText ([] (VeltraneProcessor& p)
                             { p.setCurrentProgram (8); }),
               "009 Lunar Blues");
    EXPECT_EQ (restoredText ([] (VeltraneProcessor& p)
                             {
                                 p.setCurrentProgram (8);
                                 setPlain (p, Param::filterCutoff, 500.0f); }),
               "009 Lunar Blues *");
    EXPECT_EQ (restoredText ([] (VeltraneProcessor& p)
                             { p.getPresets().noteRandomSettings(); }),
               "Random");

    // A state saved before the source was kept: compared with the defaults.
    VeltraneProcessor source;
    setPlain (source, Param::filterCutoff, 500.0f);
    juce::MemoryBlock block;
    source.getStateInformation (block);
    // Removing the four attributes that record the loaded preset leaves a state with parameters
    // only.
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (xml, nullptr);
    for (const auto* attribute : { "loadedPreset", "loadedProgram", "loadedFile", "loadedModified" })
        xml->removeAttribute (attribute);
    juce::MemoryBlock oldBlock;
    juce::AudioProcessor::copyXmlToBinary (*xml, oldBlock);
    VeltraneProcessor restored;
    restored.setStateInformation (oldBlock.getData(), static_cast<int> (oldBlock.getSize()));
    // Without those attributes the restore names Init and compares with the defaults, so the
    // changed cutoff counts as modified.
    EXPECT_EQ (restored.getPresets().getLoadedPresetName(), "Init");
    EXPECT_TRUE (restored.getPresets().isModified());
}

TEST (TopBarTest, UserPresetsFollowASeparatorAndTheirHeadingSortedIgnoringCaseFromIdOneHundredSeventeen)
{
    TemporaryHome home;
    const auto folder = home.presetFolder();
    ASSERT_TRUE (folder.createDirectory());
    // Written in the reverse of the expected listing, so only sorting can put them in the right
    // order.
    for (const auto* name : { "c.xml", "B.xml", "a.xml" })
        writeUserPreset (folder.getChildFile (name));
    // Not presets: another extension, a folder, a file in a subfolder.
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("x"));
    // A folder named like a preset, and a preset inside it, must both stay out of the list.
    ASSERT_TRUE (folder.getChildFile ("folder.xml").createDirectory());
    writeUserPreset (folder.getChildFile ("folder.xml").getChildFile ("deep.xml"));

    VeltraneProcessor processor;
    Bar bar (processor);

    auto expected = factoryEntries();
    expected.push_back ({ ListEntry::separator, {}, 0 });
    expected.push_back ({ ListEntry::heading, "USER", 0 });
    // User ids start at 117 after the 17 programs; a, B and c come out sorted ignoring case.
    expected.push_back ({ ListEntry::item, "a", 117 });
    expected.push_back ({ ListEntry::item, "B", 118 });
    expected.push_back ({ ListEntry::item, "c", 119 });
    EXPECT_EQ (bar.entries(), expected);
}

TEST (TopBarTest, PreviousAndNextStopAtBothEndsAndCrossFromFactoryToUser)
{
    TemporaryHome home;
    ASSERT_TRUE (home.presetFolder().createDirectory());
    // Different offsets make the three presets distinct; a's values are kept to check the load
    // later.
    const auto aValues = writeUserPreset (home.presetFolder().getChildFile ("a.xml"), 1.0f);
    writeUserPreset (home.presetFolder().getChildFile ("B.xml"), 2.0f);
    writeUserPreset (home.presetFolder().getChildFile ("c.xml"), 3.0f);

    struct Case
    {
        int from;
        const char* button;
        int to;
    };
    // from is the selected id before the click and to the id expected afterwards; 0 means nothing
    // is selected.
    const Case cases[] {
        { 1, "<", 1 }, // the first item: no wrap-around
        { 1, ">", 2 },
        { 9, "<", 8 },
        { 17, ">", 117 }, // across the heading into the user section
        { 117, "<", 17 },
        { 118, ">", 119 },
        { 119, ">", 119 }, // the last item
        { 0, ">", 1 }, // nothing selected: next takes the first item
        { 0, "<", 0 }, // ... and previous stays put
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.from) + " " + c.button);
        // A fresh processor and bar for each case, so one case's load cannot affect the next.
        VeltraneProcessor processor;
        Bar bar (processor);
        // dontSendNotification selects without loading, so only the button's step loads anything.
        bar.list().setSelectedId (c.from, juce::dontSendNotification);
        bar.click (c.button);
        EXPECT_EQ (bar.list().getSelectedId(), c.to);
    }

    // The step loads what it selects.
    VeltraneProcessor processor;
    Bar bar (processor);
    bar.list().setSelectedId (17, juce::dontSendNotification);
    // From program 17, next crosses into the user section and loads a.xml.
    bar.click (">");
    EXPECT_EQ (snapshot (processor), aValues);
    bar.click ("<");
    // Back on program index 16, i.e. list id 17.
    EXPECT_EQ (processor.getCurrentProgram(), 16);
    // The same order done directly, loading a.xml and then program 16; the bar's step must leave
    // identical values.
    VeltraneProcessor reference; // the program written over the same user preset
    ASSERT_TRUE (reference.getPresets().loadUserPreset (home.presetFolder().getChildFile ("a.xml")));
    reference.setCurrentProgram (16);
    EXPECT_EQ (snapshot (processor), snapshot (reference));

    // Without user presets next stops at the last program.
    TemporaryHome empty;
    VeltraneProcessor alone;
    Bar single (alone);
    single.list().setSelectedId (17, juce::dontSendNotification);
    single.click (">");
    EXPECT_EQ (single.list().getSelectedId(), 17);
}

TEST (TopBarTest, AUserItemWhoseFileIsBrokenGoneOrAppliesNothingChangesNothing)
{
    TemporaryHome home;
    const auto folder = home.presetFolder();
    ASSERT_TRUE (folder.createDirectory());
    // a.xml is cut off mid-attribute, b.xml has another root tag, and c.xml is valid but deleted
    // below.
    ASSERT_TRUE (folder.getChildFile ("a.xml").replaceWithText ("<VELTRANEFXP><preset name=\"a\"><param id=\"filter.cutoff\" value=\"12"));
    ASSERT_TRUE (folder.getChildFile ("b.xml").replaceWithText ("<OTHER><thing id=\"x\" value=\"1\"/></OTHER>"));
    writeUserPreset (folder.getChildFile ("c.xml"));

    VeltraneProcessor processor;
    Bar bar (processor);
    // 17 programs plus the three user files, all listed because the list is built from the folder
    // as it was at that moment.
    ASSERT_EQ (bar.list().getNumItems(), 20);
    // A distinct cutoff makes any load visible in the snapshot.
    setPlain (processor, Param::filterCutoff, 4321.0f);
    const auto before = snapshot (processor);
    const auto loadedBefore = processor.getPresets().getLoadedPreset();

    // c.xml goes after the list was built: its item's position is past the fresh listing.
    ASSERT_TRUE (folder.getChildFile ("c.xml").deleteFile());
    // Selecting each user item must leave the values, the loaded program and the reset flag
    // untouched.
    for (const auto id : { 117, 118, 119 })
    {
        SCOPED_TRACE (id);
        bar.list().setSelectedId (id, juce::sendNotificationSync);
        pump();
        EXPECT_EQ (snapshot (processor), before);
        EXPECT_EQ (processor.getPresets().getLoadedPreset().program, loadedBefore.program);
        EXPECT_FALSE (processor.getChain().resetRequested.load());
    }
}

TEST (TopBarTest, SaveWritesThePresetDocumentSelectsItWithoutLoadingAndReloadsToTheSameValues)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    // setAllToNonDefaults returns the snapshot it made, which is what the saved file must
    // reproduce.
    const auto saved = setAllToNonDefaults (processor);
    Bar bar (processor);

    GestureCounter counter (processor);
    // The name is given without an extension; the file check below shows that .xml is added.
    ASSERT_TRUE (bar.bar.savePresetAs (processor.getPresets().getUserPresetFolder().getChildFile ("Live")));
    // No parameter changes: saving selects the new item without applying it back.
    EXPECT_TRUE (counter.changes.empty()); // selected, not re-applied

    const auto file = home.presetFolder().getChildFile ("Live.xml");
    ASSERT_TRUE (file.existsAsFile());
    const auto document = juce::parseXML (file);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "VELTRANEFXP");
    ASSERT_EQ (document->getNumChildElements(), 1);
    const auto* preset = document->getChildElement (0);
    EXPECT_EQ (preset->getTagName(), "preset");
    EXPECT_EQ (preset->getStringAttribute ("name"), "Live");
    EXPECT_FALSE (preset->hasAttribute ("description"));
    // One param element per parameter, 102 in all.
    EXPECT_EQ (preset->getNumChildElements(), 102);
    for (const auto* param : preset->getChildIterator())
        EXPECT_EQ (param->getTagName(), "param");

    const auto entries = bar.entries();
    // The FACTORY heading, 17 programs, the separator, the USER heading and the new item make 21.
    ASSERT_EQ (entries.size(), 21u);
    EXPECT_EQ (entries[20], (ListEntry { ListEntry::item, "Live", 117 }));
    EXPECT_EQ (bar.list().getSelectedId(), 117);

    // Another window, opened on fresh settings, picks it from the list: the very same values,
    // macro choices included.
    VeltraneProcessor other;
    Bar otherBar (other);
    // Precondition: the fresh processor differs, so the equality below proves the load.
    ASSERT_NE (snapshot (other), saved);
    otherBar.list().setSelectedId (117, juce::sendNotificationSync);
    EXPECT_EQ (snapshot (other), saved);
    // Normalised values must match as well as the plain snapshot.
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        EXPECT_EQ (other.getParameters()[static_cast<int> (i)]->getValue(), processor.getParameters()[static_cast<int> (i)]->getValue()) << i;
}

TEST (TopBarTest, SaveAddsTheXmlExtensionOnlyWhenMissingAndAFailedWriteLeavesTheListAlone)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    Bar bar (processor);
    const auto folder = processor.getPresets().getUserPresetFolder();

    // An upper-case .XML counts as the extension being present, so no second extension is added.
    ASSERT_TRUE (bar.bar.savePresetAs (folder.getChildFile ("Upper.XML")));
    EXPECT_TRUE (folder.getChildFile ("Upper.XML").existsAsFile());
    EXPECT_EQ (bar.list().getText(), "Upper");

    // A folder with something in it in the way of the file: the write fails.
    ASSERT_TRUE (folder.getChildFile ("Blocked.xml").getChildFile ("inside.txt").create());
    const auto entriesBefore = bar.entries();
    // Blocked gets .xml appended and runs into that directory; the save fails, and the list and
    // the box text stay as they were.
    EXPECT_FALSE (bar.bar.savePresetAs (folder.getChildFile ("Blocked")));
    EXPECT_EQ (bar.entries(), entriesBefore);
    EXPECT_EQ (bar.list().getText(), "Upper");
}

TEST (TopBarTest, InitRestoresEveryDefaultWithOneGesturePerWriteWhateverTheMacroChoices)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<Param, float>> settings;
        bool everythingElseOff;
    };
    // One macro choice changed, every macro on another item, and everything off its default.
    const Case cases[] {
        { "master style Clean", { { Param::masterStyle, 0.0f } }, false },
        { "every macro on another item", { { Param::eqPreset, 1.0f }, { Param::masterStyle, 2.0f }, { Param::motionType, 3.0f }, { Param::delayMode, 3.0f } }, false },
        { "every parameter away from its default", {}, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TemporaryHome home;
        VeltraneProcessor processor;
        if (c.everythingElseOff)
            setAllToNonDefaults (processor);
        for (const auto& [p, value] : c.settings)
            setPlain (processor, p, value);
        // Precondition, so INIT has something to restore.
        ASSERT_NE (snapshot (processor), defaults());
        processor.getChain().resetRequested.store (false);

        Bar bar (processor);
        // The counter is attached after the setup, so it sees only INIT's writes.
        GestureCounter counter (processor);
        bar.click ("INIT");

        for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        {
            const auto* parameter = processor.getParameters()[static_cast<int> (i)];
            // Checked on both scales: the normalised value equals the parameter's default, and the
            // plain value is within 1e-4 of the table's default.
            EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue()) << veltrane::parameterTable[i].id;
            EXPECT_NEAR (plain (processor, static_cast<Param> (i)), veltrane::parameterTable[i].defaultValue, 1e-4f) << veltrane::parameterTable[i].id;
            // One begin and one end per parameter, including those a macro would otherwise
            // rewrite.
            EXPECT_EQ (counter.begun[static_cast<int> (i)], 1) << veltrane::parameterTable[i].id;
            EXPECT_EQ (counter.ended[static_cast<int> (i)], 1) << veltrane::parameterTable[i].id;
        }
        EXPECT_EQ (counter.begun.size(), 102u);
        EXPECT_EQ (counter.changesOutsideGesture, 0);
        // INIT, unlike randomize, asks for no engine reset.
        EXPECT_FALSE (processor.getChain().resetRequested.load());

        EXPECT_EQ (plain (processor, Param::masterStyle), 1.0f); // Soft Tube
        EXPECT_FLOAT_EQ (plain (processor, Param::masterSaturate), 0.4f);
        EXPECT_EQ (plain (processor, Param::masterGlue), 0.0f);
        EXPECT_FLOAT_EQ (plain (processor, Param::masterWidth), 1.0f);

        // The macros are live again afterwards.
        setPlain (processor, Param::masterStyle, 0.0f);
        // Setting Clean afterwards runs its macro, which zeroes saturate, so INIT has left the
        // macros working.
        EXPECT_EQ (plain (processor, Param::masterSaturate), 0.0f);
    }
}

TEST (TopBarTest, TheListFollowsTheLoadedPresetWhoeverLoadedIt)
{
    TemporaryHome home;
    ASSERT_TRUE (home.presetFolder().createDirectory());
    const auto b = home.presetFolder().getChildFile ("b.xml");
    writeUserPreset (home.presetFolder().getChildFile ("a.xml"));
    writeUserPreset (b);

    VeltraneProcessor processor;
    Bar bar (processor);

    // Program index 8 shows as list id 9.
    processor.setCurrentProgram (8); // a host choosing a program
    pump();
    EXPECT_EQ (bar.list().getSelectedId(), 9);
    EXPECT_EQ (bar.list().getText(), "009 Lunar Blues");

    // A load made on the processor, not through the bar; the pump lets the list catch up and
    // select b (118).
    ASSERT_TRUE (processor.getPresets().loadUserPreset (b));
    pump();
    EXPECT_EQ (bar.list().getSelectedId(), 118);

    // A new window shows what is loaded; a file saved behind the list's back is found too.
    const auto late = home.presetFolder().getChildFile ("late.xml");
    ASSERT_TRUE (processor.getPresets().saveUserPreset (late, "late"));
    // A bar built now reads the loaded name straight away. The old bar needs a pump to rescan and
    // then finds late as 119, after a and b.
    Bar reopened (processor);
    EXPECT_EQ (reopened.list().getText(), "late");
    pump();
    EXPECT_EQ (bar.list().getText(), "late");
    EXPECT_EQ (bar.list().getSelectedId(), 119);

    // A state restore keeps the list's choice: the state holds parameters only.
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    // Restoring the processor's own state leaves late selected.
    processor.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    pump();
    EXPECT_EQ (bar.list().getText(), "late");
}

TEST (TopBarTest, ChildrenComeInOrderWithTheirTooltipsAndTheRandomizeButtonPulsesInItsViolet)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    Bar bar (processor);

    // Expected names and tooltips in child order; the preset list's name is empty.
    const std::pair<const char*, const char*> expected[] {
        { "<", "Previous preset" },
        { "", "Browse presets" },
        { ">", "Next preset" },
        { "SAVE", "Save current settings as a new preset" },
        { "INIT", "Reset all parameters to defaults" },
        { "RNDM", "Randomize Zurovorez + FX parameters for a fresh sound" },
        { "UNDO", "Nothing to undo" },
        { "REDO", "Nothing to redo" },
        { "A", "Show setting A" },
        { "B", "Show setting B" },
        { "COPY", "Copy A to B" },
        { "SET", "Audio / MIDI device settings" },
        { "THEME", "Toggle Light / Dark theme" },
        { "BYPASS", "Bypass the entire effect chain" },
    };
    ASSERT_EQ (bar.bar.getNumChildComponents(), static_cast<int> (std::size (expected)));
    for (int i = 0; i < bar.bar.getNumChildComponents(); ++i)
    {
        auto* child = bar.bar.getChildComponent (i);
        EXPECT_EQ (child->getName(), expected[i].first);
        EXPECT_TRUE (child->isVisible());
        // Every child must offer a settable tooltip.
        auto* tooltipClient = dynamic_cast<juce::SettableTooltipClient*> (child);
        ASSERT_NE (tooltipClient, nullptr);
        EXPECT_EQ (tooltipClient->getTooltip(), expected[i].second);
    }

    // The randomize button's style: its colour, shape 1, pulsing at rate 0.35, and an icon at full
    // scale.
    const auto& randomize = bar.button ("RNDM");
    EXPECT_EQ (randomize.customColour.getARGB(), 0xFFB060FFu);
    EXPECT_EQ (randomize.shape, 1);
    EXPECT_TRUE (randomize.pulsing);
    EXPECT_FLOAT_EQ (randomize.pulseRate, 0.35f);
    EXPECT_FLOAT_EQ (randomize.iconScale, 1.0f);
    // Only some buttons draw an icon: RNDM, SET and THEME do, SAVE does not.
    EXPECT_TRUE (static_cast<bool> (randomize.iconPainter));
    EXPECT_TRUE (static_cast<bool> (bar.button ("SET").iconPainter));
    EXPECT_TRUE (static_cast<bool> (bar.button ("THEME").iconPainter));
    EXPECT_FALSE (static_cast<bool> (bar.button ("SAVE").iconPainter));
}

TEST (TopBarTest, RandomizeThemeAndBypassButtonsDoTheirJobs)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    Bar bar (processor);

    processor.getChain().resetRequested.store (false);
    const auto before = snapshot (processor);
    bar.click ("RNDM");
    EXPECT_TRUE (processor.getChain().resetRequested.load());
    // New sphere positions: a draw may land on the old value now and then, never on most of them.
    int movedCoordinates = 0;
    for (auto p = veltrane::index (Param::dryX); p <= veltrane::index (Param::coreZ); ++p)
        movedCoordinates += snapshot (processor)[p] != before[p] ? 1 : 0;
    EXPECT_GE (movedCoordinates, 18);
    // The voice x bounds hold for a press made through the button too.
    EXPECT_LE (plain (processor, Param::voiceAX), 0.4f);
    EXPECT_GE (plain (processor, Param::voiceBX), 0.6f);

    bar.click ("THEME"); // nothing installed: nothing happens
    int toggles = 0;
    bar.bar.onThemeToggle = [&]
    { ++toggles; };
    bar.click ("THEME");
    EXPECT_EQ (toggles, 1);

    EXPECT_EQ (plain (processor, Param::bypass), 0.0f);
    bar.click ("BYPASS");
    EXPECT_EQ (plain (processor, Param::bypass), 1.0f);
    EXPECT_TRUE (bar.button ("BYPASS").getToggleState());
    // Changing the parameter directly must reach the button after a pump.
    setPlain (processor, Param::bypass, 0.0f);
    pump();
    EXPECT_FALSE (bar.button ("BYPASS").getToggleState());

    // Outside the desktop app the settings item does nothing.
    bar.bar.handleMenuChoice (TopBarComponent::audioSettingsItem);
}

TEST (TopBarTest, LayoutPlacesEveryChildForTheDefaultWidthAndAtBothEnds)
{
    const auto layout = TopBarComponent::computeLayout (1400, 76);
    // At width 1400 the randomizer is 64 square and centred: 700 − 32 = 668.
    EXPECT_EQ (layout.randomize, Box (668, 6, 64, 64));
    EXPECT_EQ (layout.prev, Box (273, 5, 26, 66));
    EXPECT_EQ (layout.presetBox, Box (301, 5, 208, 66));
    EXPECT_EQ (layout.next, Box (511, 5, 26, 66));
    EXPECT_EQ (layout.save, Box (541, 5, 58, 66));
    EXPECT_EQ (layout.init, Box (603, 5, 50, 66));
    EXPECT_EQ (layout.menu, Box (1243, 5, 34, 66));
    EXPECT_EQ (layout.theme, Box (1279, 5, 34, 66));
    // Bypass ends 7 from the right edge: 1400 − 7 − 74 = 1319.
    EXPECT_EQ (layout.bypass, Box (1319, 5, 74, 66));
    EXPECT_EQ (layout.logoWidth, 264);

    struct Case
    {
        int width, height, logoWidth;
        Box randomize, bypass;
    };
    // The expected logo widths fit cx = width / 2 − 40 and a width of cx − 396 kept between 120
    // and 320. For example, 1400 gives cx 660 and a width of 264, while 2800 would give 964 and
    // stops at 320.
    const Case cases[] {
        { 1050, 76, 120, { 493, 6, 64, 64 }, { 969, 5, 74, 66 } }, // cx 485: cx - 396 below 120
        { 1112, 76, 120, { 524, 6, 64, 64 }, { 1031, 5, 74, 66 } }, // cx 516: 120 exactly
        { 1114, 76, 121, { 525, 6, 64, 64 }, { 1033, 5, 74, 66 } }, // cx 517
        { 2800, 76, 320, { 1368, 6, 64, 64 }, { 2719, 5, 74, 66 } },
        { 50, 10, 120, { 26, 6, 0, 0 }, { 7, 5, 36, 0 } }, // everything squeezed, nothing negative
    };
    for (const auto& c : cases)
    {
        const auto l = TopBarComponent::computeLayout (c.width, c.height);
        EXPECT_EQ (l.logoWidth, c.logoWidth) << c.width;
        EXPECT_EQ (l.randomize, c.randomize) << c.width;
        EXPECT_EQ (l.bypass, c.bypass) << c.width;
    }

    TemporaryHome home;
    VeltraneProcessor processor;
    Bar bar (processor);
    // The live bar, at the Bar helper's 1400 × 76, must use the same layout.
    EXPECT_EQ (bar.button ("RNDM").getBounds(), Box (668, 6, 64, 64));
    EXPECT_EQ (bar.list().getBounds(), Box (301, 5, 208, 66));
    EXPECT_EQ (bar.button ("THEME").getBounds(), Box (1279, 5, 34, 66));
    EXPECT_EQ (bar.bar.getLogoWidth(), 264);
}

TEST (TopBarTest, IconsDrawThreeBarsAndAHalfMoon)
{
    // A cleared ARGB image, so untouched pixels have alpha 0.
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        juce::Graphics g (image);
        TopBarComponent::paintMenuIcon (g, { 0.0f, 0.0f, 40.0f, 40.0f }, juce::Colours::white);
    }
    // Bars 28 wide and 4 high centred at y = 11.2, 20 and 28.8.
    for (const auto y : { 11, 20, 28 })
        EXPECT_EQ (image.getPixelAt (20, y).getAlpha(), 0xFF) << y;
    // The gaps between the bars, and the space above and below them, stay clear.
    for (const auto y : { 15, 24, 4, 35 })
        EXPECT_EQ (image.getPixelAt (20, y).getAlpha(), 0) << y;
    EXPECT_EQ (image.getPixelAt (3, 20).getAlpha(), 0); // the bars end 6 from the sides

    // Cleared before the second icon, so its checks see only the theme icon.
    image.clear (image.getBounds());
    {
        juce::Graphics g (image);
        TopBarComponent::paintThemeIcon (g, { 0.0f, 0.0f, 40.0f, 40.0f }, juce::Colours::white);
    }
    // r = 16.8 around (20, 20): the right half filled, the left half only outlined.
    EXPECT_EQ (image.getPixelAt (28, 20).getAlpha(), 0xFF);
    EXPECT_EQ (image.getPixelAt (24, 10).getAlpha(), 0xFF);
    // Inside the left half only the outline is drawn, so its interior stays clear.
    EXPECT_EQ (image.getPixelAt (12, 20).getAlpha(), 0);
    EXPECT_GT (image.getPixelAt (3, 20).getAlpha(), 0x60); // the outline at x = 3.2
    // x 38 lies outside the radius of 16.8.
    EXPECT_EQ (image.getPixelAt (38, 20).getAlpha(), 0);
}

TEST (TopBarTest, TheBarIsAGradientFromPanelToBackgroundWithTheLogoForTheTheme)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    Bar bar (processor);

    // Rendered with the default dark look-and-feel.
    const auto dark = bar.bar.createComponentSnapshot (bar.bar.getLocalBounds(), true, 1.0f);
    const auto& colours = ThemeManager::darkColors();
    // Between INIT and the randomizer nothing covers the bar.
    const auto top = dark.getPixelAt (1100, 6);
    const auto bottom = dark.getPixelAt (1100, 70);
    // The gradient runs from panel at the top to background at the bottom, so row y expects their
    // mix at y / 76.
    EXPECT_NEAR (top.getBrightness(), colours.panel.interpolatedWith (colours.background, 6.0f / 76.0f).getBrightness(), 0.01f);
    EXPECT_NEAR (bottom.getBrightness(), colours.panel.interpolatedWith (colours.background, 70.0f / 76.0f).getBrightness(), 0.01f);
    EXPECT_GT (top.getBrightness(), bottom.getBrightness());

    // The logo, 64 high from y = 6 at x = 8: its word mark (x 65 to 133, y 31 to 44) is pale
    // artwork on the dark bar and dark artwork on the light bar.
    ThemedLookAndFeel lightWindow (ThemeManager::Mode::light);
    bar.bar.setLookAndFeel (&lightWindow);
    const auto light = bar.bar.createComponentSnapshot (bar.bar.getLocalBounds(), true, 1.0f);
    bar.bar.setLookAndFeel (nullptr);

    // Counts word-mark pixels whose brightness differs from the bar at the same row by more than
    // 0.3, in the direction given by the sign of difference.
    const auto countAgainstBar = [] (const juce::Image& image, float difference)
    {
        int count = 0;
        for (int y = 31; y < 44; ++y)
        {
            const auto barLevel = image.getPixelAt (1100, y).getBrightness();
            for (int x = 65; x < 133; ++x)
                count += (image.getPixelAt (x, y).getBrightness() - barLevel) * difference > 0.3f ? 1 : 0;
        }
        return count;
    };
    EXPECT_GT (countAgainstBar (dark, 1.0f), 150); // brighter than the dark bar
    EXPECT_GT (countAgainstBar (light, -1.0f), 150); // darker than the light bar
    // No pixel of the word mark on the dark bar is darker than the bar by that margin.
    EXPECT_EQ (countAgainstBar (dark, -1.0f), 0);
}
