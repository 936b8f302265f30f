/*
 * Tests the overlay tour that dims the editor, outlines one region per step and shows a card with
 * SKIP TOUR, BACK and NEXT buttons. Most tests use a fake editor whose regions have fixed IDs and
 * bounds, so step targets and card positions can be checked as exact numbers. Later tests use the
 * real processor's editor. Each test first sets up a TemporaryHome, whose flag file the tests read
 * and write. Steps and buttons are only checked after launch, start or buildSteps has run, and a
 * launch after the tour is marked seen builds nothing.
 */
#include "tour/TourOverlay.h"
#include "TemporaryHome.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "ui/Typography.h"

#include "MouseEvents.h"
#include "zurovorez/ZurovorezConstants.h"

#include <gtest/gtest.h>

#include <unistd.h>

using Box = juce::Rectangle<int>;

namespace
{
/** A stand-in for the editor at 1400 x 920: its regions where the window puts them, by ID. */
struct FakeEditor : juce::Component
{
    // Gives each region a component ID that the tour can look up, and sizes the editor to the 1400
    // x 920 that the expected targets and cards assume.
    FakeEditor()
    {
        const std::pair<const char*, Box> regions[] {
            { "topBar", { 0, 0, 1400, 76 } },
            { "filterPanel", { 5, 80, 176, 497 } },
            { "harmonyPanel", { 186, 80, 200, 497 } },
            { "zurovorez", { 391, 100, 508, 477 } },
            { "mixPanel", { 904, 80, 110, 302 } },
            { "eqPanel", { 1019, 80, 175, 302 } },
            { "spacePanel", { 904, 387, 290, 190 } },
            { "outputPanel", { 1199, 80, 196, 497 } },
            { "delayPanel", { 7, 581, 274, 297 } },
            { "dualPanel", { 285, 581, 274, 297 } },
            { "motionPanel", { 563, 581, 274, 297 } },
            { "dynamicsPanel", { 841, 581, 274, 297 } },
            { "masterPanel", { 1119, 581, 274, 297 } },
        };
        for (const auto& [id, bounds] : regions)
        {
            // The OwnedArray owns these regions and deletes them with the editor. It is declared
            // before the tour, so it is destroyed after the tour.
            auto* child = children.add (std::make_unique<juce::Component>());
            child->setComponentID (id);
            child->setBounds (bounds);
            addAndMakeVisible (*child);
        }
        // addChildComponent leaves the tour hidden, so isVisible only turns true once a launch
        // shows it; the "no tour" checks depend on this.
        addChildComponent (tour);
        setSize (1400, 920);
    }

    juce::OwnedArray<juce::Component> children;
    TourOverlay tour;
};

// Searches only the tour's direct children, by component name. A missing button throws, which
// gtest reports as a failure of the running test instead of returning a dangling reference.
juce::TextButton& button (TourOverlay& tour, const juce::String& name)
{
    for (auto* child : tour.getChildren())
        if (child->getName() == name)
            if (auto* found = dynamic_cast<juce::TextButton*> (child))
                return *found;
    throw std::runtime_error ("no button " + name.toStdString());
}

// Calls mouseDown directly, so no desktop or hit-test is involved and the overlay need not be on
// screen. The same point is passed as both the local and the screen position.
void clickAt (juce::Component& component, juce::Point<int> position)
{
    component.mouseDown (testhelpers::mouseEventAt (component, position.toFloat(), {}, position.toFloat()));
}

// Runs the message loop for the given time, so timers and async callbacks such as scheduled
// launches can fire inside a test.
void pump (int milliseconds) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }
} // namespace

// The card is 480 x 240. With no target it is centred at (width / 2 - 240, height / 2 - 120), each
// half truncated: for 301 x 201 that is 150 - 240 = -90 and 100 - 120 = -20, with no clamping.
// With a target, it sits 16 below the target's bottom, centred on its middle, and is kept 20 from
// each edge. For the filter, x = 93 - 240 = -147 is raised to 20 and y = 577 + 16 = 593. For the
// lower row, 894 + 240 passes 900, so y = 920 - 20 - 240 = 660.
TEST (TourOverlayTest, TheCardSitsUnderItsTargetOrInTheMiddleForTheWorkedExamples)
{
    struct Case
    {
        Box target;
        int width, height;
        Box card;
    };
    const Case cases[] {
        { {}, 1400, 920, { 460, 340, 480, 240 } }, // step 1: centred
        { { 0, 0, 1400, 76 }, 1400, 920, { 460, 92, 480, 240 } }, // the top bar: anchor (700, 76)
        { { 5, 80, 176, 497 }, 1400, 920, { 20, 593, 480, 240 } }, // anchor x 93 is too far left: x = 20
        { { 1199, 80, 196, 497 }, 1400, 920, { 900, 593, 480, 240 } }, // kept 20 from the right edge
        { { 7, 581, 1386, 297 }, 1400, 920, { 460, 660, 480, 240 } }, // the lower row: kept 20 above the bottom
        { { 0, 0, 100, 3 }, 1400, 920, { 20, 20, 480, 240 } }, // anchor y 3 is too high: y = 20
        { {}, 1050, 690, { 285, 225, 480, 240 } },
        { {}, 301, 201, { -90, -20, 480, 240 } }, // halves truncate toward zero
    };
    for (const auto& c : cases)
        EXPECT_EQ (TourOverlay::cardBounds (c.target, c.width, c.height), c.card) << c.target.toString() << " in " << c.width << "x" << c.height;
}

TEST (TourOverlayTest, LaunchCoversTheEditorWithTwelveStepsAndTheirTargets)
{
    TemporaryHome home;
    FakeEditor editor;
    editor.tour.launch (editor);

    auto& tour = editor.tour;
    EXPECT_TRUE (tour.isVisible());
    EXPECT_EQ (tour.getBounds(), Box (0, 0, 1400, 920));
    ASSERT_EQ (tour.getSteps().size(), 12u);
    EXPECT_EQ (tour.getCurrentStep(), 0);

    // Steps 0 and 11 have no target and get a centred card. Step 9 spans the delay and master
    // panels together: from x 7 to 1393, a width of 1386.
    const std::pair<const char*, Box> expected[] {
        { "Welcome to Veltrane!", {} },
        { "Top Bar - Presets & Randomizer", { 0, 0, 1400, 76 } },
        { "Filter", { 5, 80, 176, 497 } },
        { "Harmony Engine", { 186, 80, 200, 497 } },
        { "Zurovorez - the heart of Veltrane", { 391, 100, 508, 477 } },
        { "Mix", { 904, 80, 110, 302 } },
        { "EQ - Three Bands and Presence", { 1019, 80, 175, 302 } },
        { "SPACE - the reverb", { 904, 387, 290, 190 } },
        { "LEVELS - IN / OUT Meters", { 1199, 80, 196, 497 } },
        { "Bottom row - your effects toolkit", { 7, 581, 1386, 297 } },
        { "Tempo Sync - echoes locked to your host", { 7, 581, 274, 297 } },
        { "You're all set!", {} },
    };
    for (std::size_t i = 0; i < 12; ++i)
    {
        EXPECT_EQ (tour.getSteps()[i].title, expected[i].first);
        EXPECT_EQ (tour.getSteps()[i].target, expected[i].second) << i;
        EXPECT_TRUE (tour.getSteps()[i].text.isNotEmpty());
    }
    // One name for each button without a caption, the same in every step that names it.
    for (const auto step : { 1, 11 })
    {
        EXPECT_TRUE (tour.getSteps()[(size_t) step].text.contains ("violet dice button")) << step;
        EXPECT_TRUE (tour.getSteps()[(size_t) step].text.contains ("menu button (three bars)")) << step;
    }
    // The reverb's step names every control of its strip.
    for (const auto* caption : { "DECAY", "SIZE", "DIFFUSION", "SHIMMER", "MOD", "FREEZE" })
        EXPECT_TRUE (tour.getSteps()[7].text.contains (caption)) << caption;
    EXPECT_TRUE (tour.getSteps()[11].text.startsWith ("Click the violet dice button anytime for a new sound. "));
    EXPECT_TRUE (tour.getSteps()[11].text.endsWith (" Click DONE to start playing."));

    // Without the delay panel the lower-row step outlines the master panel alone.
    editor.findChildWithID ("delayPanel")->setBounds ({});
    // Launching again rebuilds the steps from the regions' current bounds, so the empty delay
    // panel drops out of the lower row's union.
    editor.tour.launch (editor);
    EXPECT_EQ (tour.getSteps()[9].target, Box (1119, 581, 274, 297));
}

TEST (TourOverlayTest, StepOneHasBackDisabledAndTheLastStepReadsDone)
{
    TemporaryHome home;
    FakeEditor editor;
    auto& tour = editor.tour;
    tour.launch (editor);

    // Buttons are 96 x 28 with their top 14 + 28 = 42 above the card's bottom: 340 + 240 - 42 =
    // 538. SKIP TOUR is at 460 + 12 = 472. NEXT is at 460 + 480 - 12 - 96 = 832, and BACK is 8
    // further left at 728.
    auto& back = button (tour, "BACK");
    auto& next = button (tour, "NEXT");
    auto& skip = button (tour, "SKIP TOUR");
    EXPECT_FALSE (back.isEnabled());
    EXPECT_EQ (tour.getCounterText(), "Step 1 of 12");
    EXPECT_EQ (next.getButtonText(), "NEXT");
    // SKIP TOUR at the card's left, BACK and NEXT at its right, 14 above its bottom.
    EXPECT_EQ (tour.getCard(), Box (460, 340, 480, 240));
    EXPECT_EQ (skip.getBounds(), Box (472, 538, 96, 28));
    EXPECT_EQ (back.getBounds(), Box (728, 538, 96, 28));
    EXPECT_EQ (next.getBounds(), Box (832, 538, 96, 28));

    // onClick is called directly even though the button is disabled, so this checks that the
    // overlay itself ignores going back from the first step.
    back.onClick(); // nothing to go back to
    EXPECT_EQ (tour.getCurrentStep(), 0);

    next.onClick();
    EXPECT_EQ (tour.getCurrentStep(), 1);
    EXPECT_TRUE (back.isEnabled());
    EXPECT_EQ (tour.getCard(), Box (460, 92, 480, 240));
    // The buttons move with the card: 92 + 240 - 42 = 290.
    EXPECT_EQ (next.getBounds(), Box (832, 290, 96, 28));

    back.onClick();
    EXPECT_EQ (tour.getCurrentStep(), 0);

    for (int i = 0; i < 11; ++i)
        next.onClick();
    EXPECT_EQ (tour.getCurrentStep(), 11);
    EXPECT_EQ (tour.getCounterText(), "Step 12 of 12");
    EXPECT_EQ (next.getButtonText(), "DONE");
    // Reaching the last step does not mark the tour seen; only DONE, which follows, writes the
    // flag.
    EXPECT_FALSE (home.flagFile().exists());

    next.onClick();
    EXPECT_FALSE (tour.isVisible());
    EXPECT_EQ (home.flagFile().loadFileAsString(), "seen");
}

TEST (TourOverlayTest, AClickInsideTheCardDoesNothingAndOneOutsideStepsOnExceptOnTheLastStep)
{
    TemporaryHome home;
    FakeEditor editor;
    auto& tour = editor.tour;
    tour.launch (editor);

    // A click inside the current card is ignored, while a click on the dimmed area moves on one
    // step. The card moves with each step, so the same point can be inside one card and outside
    // another.
    clickAt (tour, { 600, 420 }); // inside the step-1 card
    EXPECT_EQ (tour.getCurrentStep(), 0);
    clickAt (tour, { 100, 100 }); // on the dimmed window
    EXPECT_EQ (tour.getCurrentStep(), 1);
    clickAt (tour, { 700, 150 }); // inside the card under the top bar
    EXPECT_EQ (tour.getCurrentStep(), 1);

    // Twenty clicks are more than the eleven steps left. On the last step an outside click neither
    // closes the tour nor writes the flag, so the count stops at 11.
    for (int i = 0; i < 20; ++i)
        clickAt (tour, { 1300, 20 });
    EXPECT_EQ (tour.getCurrentStep(), 11);
    EXPECT_TRUE (tour.isVisible());
    EXPECT_FALSE (home.flagFile().exists());
}

TEST (TourOverlayTest, SkipOnStepFourWritesTheFlagAndHidesAtOnce)
{
    TemporaryHome home;
    FakeEditor editor;
    auto& tour = editor.tour;
    tour.launch (editor);
    for (int i = 0; i < 3; ++i)
        button (tour, "NEXT").onClick();
    ASSERT_EQ (tour.getCurrentStep(), 3);

    // Skipping writes the same "seen" text as DONE and hides the tour without waiting for the last
    // step.
    button (tour, "SKIP TOUR").onClick();
    EXPECT_FALSE (tour.isVisible());
    EXPECT_TRUE (home.flagFile().existsAsFile());
    EXPECT_EQ (home.flagFile().loadFileAsString(), "seen");

    // Seen: the next editor shows no tour.
    FakeEditor next;
    // Once the flag exists, launch neither shows the tour nor builds its steps.
    next.tour.launch (next);
    EXPECT_FALSE (next.tour.isVisible());
    EXPECT_TRUE (next.tour.getSteps().empty());
}

TEST (TourOverlayTest, TheFlagCountsOnlyAsAFileAndAFlagThatCannotBeWrittenLeavesTheTourUnseen)
{
    enum class Setup
    {
        absent,
        fileSaysSeen,
        emptyFile,
        emptyFolderOfThatName,
        fullFolderOfThatName,
        applicationFolderIsAFile,
        readOnlyApplicationFolder
    };
    struct Case
    {
        const char* name;
        Setup setup;
        bool shows, seenAfterSkip;
    };
    // Only a file at the flag's path counts as seen, even an empty one. An empty folder there is
    // replaced by the file on skip. A folder with content cannot be replaced, a file in place of
    // the application folder blocks creating it, and a read-only folder blocks the write. In each
    // of these three cases the tour stays unseen after skip.
    const Case cases[] {
        { "absent", Setup::absent, true, true },
        { "a file", Setup::fileSaysSeen, false, true },
        { "an empty file", Setup::emptyFile, false, true },
        { "an empty folder of that name (the flag takes its place)", Setup::emptyFolderOfThatName, true, true },
        { "a folder of that name with a file in it", Setup::fullFolderOfThatName, true, false },
        { "no folder can be made", Setup::applicationFolderIsAFile, true, false },
        { "a read-only folder", Setup::readOnlyApplicationFolder, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Root ignores file permissions, so the read-only case could not fail its write there.
        if (c.setup == Setup::readOnlyApplicationFolder && ::geteuid() == 0)
            continue; // file permissions do not bind root; the case before covers a failed write

        TemporaryHome home;
        const auto folder = home.applicationFolder();
        switch (c.setup)
        {
            case Setup::absent:
                break;
            case Setup::fileSaysSeen:
                ASSERT_TRUE (folder.createDirectory());
                ASSERT_TRUE (home.flagFile().replaceWithText ("seen"));
                break;
            case Setup::emptyFile:
                ASSERT_TRUE (folder.createDirectory());
                ASSERT_TRUE (home.flagFile().create());
                break;
            case Setup::emptyFolderOfThatName:
                ASSERT_TRUE (home.flagFile().createDirectory());
                break;
            case Setup::fullFolderOfThatName:
                ASSERT_TRUE (home.flagFile().getChildFile ("inside").create());
                break;
            case Setup::applicationFolderIsAFile:
                ASSERT_TRUE (folder.getParentDirectory().createDirectory());
                ASSERT_TRUE (folder.replaceWithText ("not a folder"));
                break;
            case Setup::readOnlyApplicationFolder:
                ASSERT_TRUE (folder.createDirectory());
                ASSERT_TRUE (folder.setReadOnly (true));
                break;
        }

        FakeEditor editor;
        editor.tour.launch (editor);
        EXPECT_EQ (editor.tour.isVisible(), c.shows);
        // hasBeenSeen must agree with launch's own decision in every case.
        EXPECT_EQ (TourOverlay::hasBeenSeen(), ! c.shows);
        // SKIP TOUR is only looked for when the tour is shown.
        if (! c.shows)
            continue;

        button (editor.tour, "SKIP TOUR").onClick();
        EXPECT_FALSE (editor.tour.isVisible());
        EXPECT_EQ (TourOverlay::hasBeenSeen(), c.seenAfterSkip);

        // A fresh editor confirms that the stored flag, not state kept in the first overlay,
        // decides the next launch.
        FakeEditor reopened;
        reopened.tour.launch (reopened);
        EXPECT_EQ (reopened.tour.isVisible(), ! c.seenAfterSkip);
    }
}

TEST (TourOverlayTest, ForgettingTheFlagBringsTheTourBackAndLeavesAFolderOfThatNameAlone)
{
    TemporaryHome home;
    // Called before any flag exists, to show that forgetting a missing flag raises nothing and
    // creates nothing.
    TourOverlay::forgetSeen(); // nothing to delete: no harm
    ASSERT_TRUE (home.flagFile().replaceWithText ("seen"));
    EXPECT_TRUE (TourOverlay::hasBeenSeen());

    TourOverlay::forgetSeen();
    EXPECT_FALSE (home.flagFile().exists());
    FakeEditor editor;
    editor.tour.launch (editor);
    EXPECT_TRUE (editor.tour.isVisible());

    // forgetSeen removes only a file, so a folder at the flag's path survives it.
    ASSERT_TRUE (home.flagFile().createDirectory());
    TourOverlay::forgetSeen();
    EXPECT_TRUE (home.flagFile().isDirectory());
}

TEST (TourOverlayTest, PaintDimsTheWindowOutlinesTheTargetAndDrawsTheCard)
{
    TemporaryHome home;
    FakeEditor editor;
    auto& tour = editor.tour;
    tour.launch (editor);
    button (tour, "NEXT").onClick(); // the top bar, card at (460, 92)

    // The snapshot is taken with the image cleared first, so each pixel is what the overlay itself
    // paints.
    const auto image = tour.createComponentSnapshot (tour.getLocalBounds(), true, 1.0f);
    // The dim is black with alpha 0x9E, checked at a point away from both the outline and the
    // card.
    EXPECT_EQ (image.getPixelAt (200, 600).getARGB(), 0x9E000000u); // dimmed, far from everything

    // The outline runs along the target grown by 8: its lower edge at y = 84.
    const auto outline = image.getPixelAt (300, 84);
    EXPECT_GT (outline.getAlpha(), 0xE0);
    EXPECT_NEAR (outline.getRed(), 0xD8, 8);
    EXPECT_NEAR (outline.getGreen(), 0x2C, 8);
    EXPECT_NEAR (outline.getBlue(), 0xFF, 8);

    // x 466 is 6 inside the card's left edge at 460, before the buttons and text that start at
    // 472.
    EXPECT_EQ (image.getPixelAt (466, 200).getARGB(), 0xFF101521u); // the card's body, in its margin
}

TEST (TourOverlayTest, ALaunchScheduledForAnEditorClosedWithinTheWaitDoesNothing)
{
    TemporaryHome home;
    TourOverlay survivor;
    {
        FakeEditor closed;
        // The survivor overlay outlives the editor it was scheduled for; a launch for that editor
        // must find it gone and leave the survivor untouched.
        TourOverlay::scheduleLaunch (closed, survivor);
    }
    // The same wait with an editor that stays open: its tour comes up.
    FakeEditor open;
    TourOverlay::scheduleLaunch (open, open.tour);

    // Polls for up to 5 seconds until the open editor's tour appears. The extra 200 ms then gives
    // the closed editor's launch the same chance to fire, so the survivor checks below mean
    // something.
    for (int waited = 0; waited < 5000 && ! open.tour.isVisible(); waited += 50)
        pump (50);
    pump (200);

    EXPECT_TRUE (open.tour.isVisible());
    EXPECT_FALSE (survivor.isVisible());
    EXPECT_TRUE (survivor.getSteps().empty());
}

TEST (TourOverlayTest, TheWindowShowsItsTourAfterTheWaitAndAWindowClosedEarlyIsLeftAlone)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    {
        // Closed within the wait: its launch finds nothing.
        std::unique_ptr<juce::AudioProcessorEditor> closed (processor.createEditor());
    }
    auto editor = std::unique_ptr<VeltraneEditor> (static_cast<VeltraneEditor*> (processor.createEditor()));
    // The real editor does not show its tour at creation, only after the wait has passed in the
    // message loop.
    EXPECT_FALSE (editor->tour.isVisible());
    for (int waited = 0; waited < 5000 && ! editor->tour.isVisible(); waited += 50)
        pump (50);

    ASSERT_TRUE (editor->tour.isVisible());
    EXPECT_EQ (editor->tour.getBounds(), Box (0, 0, 1400, 920));
    ASSERT_EQ (editor->tour.getSteps().size(), 12u);
    EXPECT_EQ (editor->tour.getSteps()[1].target, Box (0, 0, 1400, 76));
    button (editor->tour, "NEXT").onClick();
    EXPECT_EQ (editor->tour.getCard(), Box (460, 92, 480, 240));
}

TEST (TourOverlayTest, AfterTheWindowIsResizedTheStepsOutlineTheRegionsWhereTheyAreNow)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    auto editor = std::unique_ptr<VeltraneEditor> (static_cast<VeltraneEditor*> (processor.createEditor()));
    editor->tour.launch (*editor);
    ASSERT_EQ (editor->tour.getSteps().size(), 12u);
    button (editor->tour, "NEXT").onClick(); // on the top bar's step

    // Sizes below and above the layout's 1400 x 920 are both tried.
    for (const auto& [width, height] : { std::pair { 1050, 690 }, std::pair { 2100, 1380 } })
    {
        editor->setSize (width, height);
        // The tour is scaled with the window it covers: its own bounds stay the layout's.
        EXPECT_EQ (editor->tour.getBounds(), Box (0, 0, 1400, 920));
        EXPECT_EQ (editor->getLocalArea (&editor->tour, editor->tour.getLocalBounds()), Box (0, 0, width, height));
        const auto& steps = editor->tour.getSteps();
        // The targets track where the regions are after the resize, and the card is still computed
        // in the 1400 x 920 layout space.
        EXPECT_EQ (steps[1].target, editor->topBar.getBounds()) << width;
        EXPECT_EQ (steps[2].target, editor->filterPanel.getBounds()) << width;
        EXPECT_EQ (steps[4].target, editor->zurovorez.getBounds()) << width;
        EXPECT_EQ (steps[7].target, editor->spacePanel.getBounds()) << width;
        EXPECT_EQ (steps[10].target, editor->delayPanel.getBounds()) << width;
        // The card stays with its step's target.
        EXPECT_EQ (editor->tour.getCard(), TourOverlay::cardBounds (steps[1].target, 1400, 920)) << width;
    }
}

namespace
{
/** Every text the window shows a user: captions, switch and button texts, panel titles, list
    items, the spheres' labels and the tour's own buttons. */
juce::StringArray textsShownIn (juce::Component& window)
{
    juce::StringArray texts;
    // A std::function is used so the lambda can call itself. It walks the whole tree depth first
    // and collects label texts, button texts and every combo box item.
    std::function<void (juce::Component&)> gather = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            if (auto* label = dynamic_cast<juce::Label*> (child))
                texts.add (label->getText());
            if (auto* button = dynamic_cast<juce::Button*> (child))
                texts.add (button->getButtonText());
            if (auto* box = dynamic_cast<juce::ComboBox*> (child))
                for (int i = 0; i < box->getNumItems(); ++i)
                    texts.add (box->getItemText (i));
            gather (*child);
        }
    };
    gather (window);
    // The sphere labels come from the node table, not from components, so the tree walk would miss
    // them.
    for (const auto& node : zurovorez::nodeTable)
        texts.add (node.label);
    // These texts are not found by the walk: DONE appears only on the last step, and the others
    // are added directly here.
    texts.addArray ({ "IN", "OUT", "NEXT", "DONE", "BACK" });
    return texts;
}

/** The runs of capital words in a text ("KILL DRY", "VOL A"), without single letters. */
juce::StringArray capitalRuns (const juce::String& text)
{
    juce::StringArray runs, words;
    // No quote characters are given. The expected result below relies on a delimiter followed by a
    // space giving an empty token, as in "MIX: KILL". That empty word ends the current run, so
    // "MIX" and "KILL DRY" stay separate.
    words.addTokens (text, " ,.;:()-", "");
    juce::String run;
    const auto flush = [&]
    {
        // A run can only start with a word of two or more letters, so this check mainly drops the
        // empty run.
        if (run.length() > 1)
            runs.add (run);
        run.clear();
    };
    for (const auto& word : words)
    {
        // A single capital letter counts only after a run has begun. The article in "A SPACE"
        // starts nothing, while "VOL A" keeps its A.
        const auto capital = word.isNotEmpty() && word.containsOnly ("ABCDEFGHIJKLMNOPQRSTUVWXYZ") && (word.length() > 1 || run.isNotEmpty());
        if (! capital)
        {
            flush();
            continue;
        }
        run = run.isEmpty() ? word : run + " " + word;
    }
    flush();
    return runs;
}
} // namespace

TEST (TourOverlayTest, EveryControlAStepNamesInCapitalsIsInTheWindow)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    std::unique_ptr<VeltraneEditor> editor (static_cast<VeltraneEditor*> (processor.createEditor()));
    editor->tour.start (*editor);
    const auto shown = textsShownIn (*editor);

    // The count guards against the check passing vacuously: if the step texts held no capital
    // runs, no EXPECT would run.
    int named = 0;
    for (const auto& step : editor->tour.getSteps())
        for (const auto& run : capitalRuns (step.text))
        {
            ++named;
            EXPECT_TRUE (shown.contains (run)) << "\"" << step.title << "\" names " << run;
        }
    EXPECT_GT (named, 60);
    EXPECT_EQ (capitalRuns ("A SPACE knob in MIX: KILL DRY, VOL A."), juce::StringArray ({ "SPACE", "MIX", "KILL DRY", "VOL A" }));
}

TEST (TourOverlayTest, EachOutlineGoesRoundItsWholeTargetInsideTheWindowAtEverySize)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    std::unique_ptr<VeltraneEditor> editor (static_cast<VeltraneEditor*> (processor.createEditor()));
    for (const auto& [width, height] : { std::pair { 1050, 690 }, std::pair { 1400, 920 }, std::pair { 2100, 1380 } })
    {
        editor->setSize (width, height);
        // start runs again after each resize, so the steps' targets are rebuilt for the new
        // bounds.
        editor->tour.start (*editor);
        const auto window = editor->tour.getLocalBounds();
        for (const auto& step : editor->tour.getSteps())
        {
            // highlightFor returns an empty outline for an empty target. Otherwise it must enclose
            // the target clipped to 3 pixels inside the window and must itself stay within that
            // inset.
            const auto outline = TourOverlay::highlightFor (step.target, window);
            if (step.target.isEmpty())
            {
                EXPECT_TRUE (outline.isEmpty()) << step.title;
                continue;
            }
            // The target lies inside the outline (up to 3 pixels from the window's edges, where the
            // outline runs), and the outline inside the window.
            EXPECT_TRUE (outline.contains (step.target.getIntersection (window.reduced (3)).toFloat())) << step.title << " at " << width;
            EXPECT_TRUE (window.toFloat().reduced (3.0f).contains (outline)) << step.title << " at " << width;
        }
    }
    // The top bar's outline goes all round it, not along one edge.
    editor->setSize (1400, 920);
    const auto bar = TourOverlay::highlightFor (editor->topBar.getBounds(), editor->tour.getLocalBounds());
    // The top bar lies on the window's top edge, and clipping there must not flatten its outline
    // to a line.
    EXPECT_GE (bar.getHeight(), static_cast<float> (editor->topBar.getHeight()));
}

TEST (TourOverlayTest, EveryStepsTextFitsItsCardUnsqueezedInTheWindowsTextSize)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    const auto editor = std::unique_ptr<VeltraneEditor> (static_cast<VeltraneEditor*> (processor.createEditor()));
    // Every card has the same size, so the centred card's text area stands for all of them.
    const auto area = TourOverlay::textArea (TourOverlay::cardBounds ({}, 1400, 920));
    const auto font = veltrane::typography::text();
    EXPECT_GE (area.getWidth(), 400);
    // buildSteps builds the steps directly from the editor, without a launch or the flag.
    for (const auto& step : TourOverlay::buildSteps (*editor))
    {
        // Wrapped at the area's width as the card draws it: the lines must end inside it.
        juce::GlyphArrangement lines;
        TourOverlay::wrapText (lines, font, step.text, area);
        const auto used = lines.getBoundingBox (0, -1, false);
        // The half-pixel allowance absorbs fractional glyph edges. The height check requires more
        // than two lines, so the text is wrapped and not squeezed onto one line.
        EXPECT_TRUE (area.toFloat().expanded (0.5f).contains (used)) << step.title << ": " << used.toString() << " in " << area.toString();
        EXPECT_GT (used.getHeight(), 2.0f * font.getHeight()) << step.title;
        // The title is drawn in the heading font and must fit the area's width on a single line.
        EXPECT_LE (veltrane::fonts::stringWidth (veltrane::typography::heading(), step.title), static_cast<float> (area.getWidth())) << step.title;
    }
}
