/*
 * Opens the editor on a processor and checks it from outside. It tests the size limits and the
 * scaling of a fixed 1400 x 920 layout, and the poll that copies published levels, the tracked
 * note and scope samples into widgets. Theme switches must restyle controls and then return pixel
 * for pixel. The last theme chosen is remembered per process and in the processor's saved state,
 * and any test that changes it restores dark through a scoped guard. An audio thread running
 * beside editors that open and close must not crash or hang the test.
 */
#include "ImageChecks.h"
#include "editor/EditorLayout.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "ui/ThemeManager.h"
#include "ui/widgets/RuzeKnob.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

using namespace veltrane::test;

namespace
{
// createEditor returns a base-class pointer, and the cast relies on the processor making this
// editor type. Each test declares the processor before the editor, so the editor is destroyed
// first.
std::unique_ptr<VeltraneEditor> openEditor (VeltraneProcessor& processor)
{
    return std::unique_ptr<VeltraneEditor> (static_cast<VeltraneEditor*> (processor.createEditor()));
}

// The target folder comes from a build-time macro. If the stream does not open, nothing is written
// and the test does not fail.
void saveSnapshot (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (VELTRANE_EDITOR_SNAPSHOT_DIR);
    folder.createDirectory();
    juce::FileOutputStream out (folder.getChildFile (name));
    if (out.openedOk())
    {
        // A JUCE FileOutputStream on an existing file starts at its end. Rewinding and truncating
        // makes the PNG replace an older snapshot instead of appending to it.
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (image, out);
    }
}

/** Leaves the theme a new window opens in dark whatever a test chose. */
struct DarkThemeAfterwards
{
    // Runs even when an ASSERT ends a test early, so the process-wide choice never leaks into
    // later tests.
    ~DarkThemeAfterwards() { ThemeManager::setLastChosen (ThemeManager::Mode::dark); }
};
} // namespace

TEST (EditorTest, OpensAtItsDefaultSizeWithTheResizeLimitsAndAspectRatio)
{
    VeltraneProcessor processor;
    auto editor = openEditor (processor);
    EXPECT_EQ (editor->getWidth(), 1400);
    EXPECT_EQ (editor->getHeight(), 920);
    EXPECT_TRUE (editor->isResizable());

    auto* limits = editor->getConstrainer();
    ASSERT_NE (limits, nullptr);
    // The limits are 0.75 and 2 times the default size on each axis.
    EXPECT_EQ (limits->getMinimumWidth(), 1050);
    EXPECT_EQ (limits->getMinimumHeight(), 690);
    EXPECT_EQ (limits->getMaximumWidth(), 2800);
    EXPECT_EQ (limits->getMaximumHeight(), 1840);
    EXPECT_NEAR (limits->getFixedAspectRatio(), 1400.0 / 920.0, 1e-12);

    // A drag of the corner goes through the constrainer: the ratio and limits hold.
    for (const auto& [w, h] : { std::pair { 3000, 1000 }, std::pair { 900, 900 }, std::pair { 2100, 1500 } })
    {
        auto bounds = juce::Rectangle<int> (0, 0, w, h);
        // The flags mean a drag of the bottom and right edges, as the corner does. The empty
        // rectangle passes no screen area.
        limits->checkBounds (bounds, editor->getBounds(), {}, false, false, true, true);
        EXPECT_GE (bounds.getWidth(), 1050);
        EXPECT_LE (bounds.getWidth(), 2800);
        EXPECT_GE (bounds.getHeight(), 690);
        EXPECT_LE (bounds.getHeight(), 1840);
        // The tolerance allows for the ratio being kept in whole pixels.
        EXPECT_NEAR (static_cast<double> (bounds.getWidth()) / bounds.getHeight(), 1400.0 / 920.0, 0.01);
    }

    // Smaller or larger, the window is the 1400 x 920 layout drawn at a scale: every part keeps
    // its place and proportions.
    const auto layout = EditorLayout::compute (1400, 920);
    for (const auto& [w, h] : { std::pair { 1050, 690 }, std::pair { 2100, 1380 }, std::pair { 1400, 920 } })
    {
        editor->setSize (w, h);
        const auto scale = static_cast<float> (w) / 1400.0f;
        for (const auto& [part, placed] : { std::pair<juce::Component*, juce::Rectangle<int>> { &editor->zurovorez, layout.zurovorez }, { &editor->outputPanel, layout.output }, { &editor->topBar, layout.topBar }, { &editor->tour, layout.tour } })
        {
            // The child keeps its unscaled default bounds at every window size. Only its displayed
            // area changes.
            EXPECT_EQ (part->getBounds(), placed) << w;
            const auto shown = editor->getLocalArea (part, part->getLocalBounds().toFloat());
            // At 1050, scale 0.75, zurovorez's default 391..899 shows at 293.25..674.25.
            const auto expected = placed.toFloat() * scale;
            EXPECT_NEAR (shown.getX(), expected.getX(), 0.01f) << w;
            EXPECT_NEAR (shown.getY(), expected.getY(), 0.01f) << w;
            EXPECT_NEAR (shown.getRight(), expected.getRight(), 0.01f) << w;
            EXPECT_NEAR (shown.getBottom(), expected.getBottom(), 0.01f) << w;
        }
        // The corner that resizes the window stays in its corner, at its own size.
        ASSERT_NE (editor->resizableCorner, nullptr);
        EXPECT_EQ (editor->getLocalArea (editor->resizableCorner.get(), editor->resizableCorner->getLocalBounds()).getBottomRight(), juce::Point<int> (w, h));
    }
    // Checked after the last size, 1400, so the window's scaling lies above this child, not in its
    // own transform.
    EXPECT_TRUE (editor->zurovorez.getTransform().isIdentity());
}

TEST (EditorTest, ThePollFeedsTheMetersFromThePublishedLevels)
{
    VeltraneProcessor processor;
    auto editor = openEditor (processor);
    // Writes the chain's published levels directly, so no audio is processed. One poll must copy
    // them into both meters.
    processor.getChain().inputLevelL = 0.5f;
    processor.getChain().inputLevelR = 0.25f;
    processor.getChain().outputLevelL = 0.9f;
    processor.getChain().outputLevelR = 0.1f;
    editor->pollLevels();

    const auto& in = editor->outputPanel.inputMeter;
    const auto& out = editor->outputPanel.outputMeter;
    EXPECT_FLOAT_EQ (in.level[0], 0.5f);
    EXPECT_FLOAT_EQ (in.level[1], 0.25f);
    EXPECT_FLOAT_EQ (out.level[0], 0.9f);
    EXPECT_FLOAT_EQ (out.peak[1], 0.1f);
    EXPECT_FLOAT_EQ (out.peakHold[0], 60.0f);
}

TEST (EditorTest, TheHarmonyPanelShowsTheNoteTheVoicesFollow)
{
    // A played A4 (a tone of three harmonics) through the processor: the poll shows "A4"; with
    // the harmony off, a dash.
    VeltraneProcessor processor;
    processor.prepareToPlay (48000.0, 480);
    auto editor = openEditor (processor);
    EXPECT_EQ (editor->harmonyPanel.trackedNote.getText(), "-");

    juce::AudioBuffer<float> block (2, 480);
    juce::MidiBuffer midi;
    // 40 blocks of 480 at 48 kHz give 0.4 s of a 440 Hz tone, with harmonics at amplitudes 0.2,
    // 0.1 and 0.2 / 3.
    for (int b = 0; b < 40; ++b)
    {
        for (int i = 0; i < 480; ++i)
        {
            // Time comes from the absolute sample index, so consecutive blocks join without a
            // phase jump.
            const auto t = static_cast<double> (b * 480 + i) / 48000.0;
            auto x = 0.0;
            for (int h = 1; h <= 3; ++h)
                x += 0.2 / h * std::sin (2.0 * 3.141592653589793 * 440.0 * h * t);
            block.setSample (0, i, static_cast<float> (x));
            block.setSample (1, i, static_cast<float> (x));
        }
        processor.processBlock (block, midi);
    }
    editor->pollLevels();
    EXPECT_EQ (editor->harmonyPanel.trackedNote.getText(), "A4");

    // The value is normalized, so 0 sets the switch off. Four more blocks run before the poll
    // checks that the note reverts to a dash.
    processor.apvts.getParameter ("harmony.enabled")->setValueNotifyingHost (0.0f);
    for (int b = 0; b < 4; ++b)
        processor.processBlock (block, midi);
    editor->pollLevels();
    EXPECT_EQ (editor->harmonyPanel.trackedNote.getText(), "-");

    // MIDI note 60 reads as C4, so 69, the 440 Hz of A4, matches the tone above. Numbers below
    // zero show a dash.
    EXPECT_EQ (HarmonyModuleComponent::noteName (60), "C4");
    EXPECT_EQ (HarmonyModuleComponent::noteName (61), "C#4");
    EXPECT_EQ (HarmonyModuleComponent::noteName (21), "A0");
    EXPECT_EQ (HarmonyModuleComponent::noteName (-1), "-");
}

TEST (EditorTest, TheScopeDrawsWhatTheProcessorPlays)
{
    VeltraneProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    auto editor = openEditor (processor);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    // 8 blocks of a 220 Hz sine at amplitude 0.5 are processed before the editor polls the scope.
    for (int block = 0; block < 8; ++block)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (ch, i, 0.5f * std::sin (2.0f * juce::MathConstants<float>::pi * 220.0f * static_cast<float> (block * 512 + i) / 48000.0f));
        processor.processBlock (buffer, midi);
    }

    auto& scope = editor->motionPanel.scope;
    scope.poll();
    float largest = 0.0f;
    for (auto v : scope.ring)
        largest = std::max (largest, std::abs (v));
    // Only proves that nonzero samples reached the ring, not their shape.
    EXPECT_GT (largest, 0.01f);
}

TEST (EditorTest, TwoThemeSwitchesBringTheWindowBackPixelForPixel)
{
    DarkThemeAfterwards restore;
    VeltraneProcessor processor;
    auto editor = openEditor (processor);

    // Covers the default size, the minimum, the maximum and a size in between.
    for (const auto& [w, h] : { std::pair { 1400, 920 }, std::pair { 1050, 690 }, std::pair { 2100, 1380 }, std::pair { 2800, 1840 } })
    {
        editor->setSize (w, h);
        const auto dark = snapshot (*editor);
        saveSnapshot (dark, "editor-dark-" + juce::String (w) + "x" + juce::String (h) + ".png");

        editor->switchTheme();
        ASSERT_TRUE (editor->lookAndFeel.isLight());
        const auto light = snapshot (*editor);
        saveSnapshot (light, "editor-light-" + juce::String (w) + "x" + juce::String (h) + ".png");
        // Light and dark must differ in more than half the pixels.
        EXPECT_GT (differingPixels (dark, light), w * h / 2);

        // Every title keeps the accent of the palette it is drawn in.
        const auto& lightColours = editor->lookAndFeel.palette();
        ASSERT_EQ (lightColours, ThemeManager::makeLight());
        for (auto* title : { &editor->filterPanel.title, &editor->outputPanel.title, &editor->masterPanel.title })
            EXPECT_EQ (title->findColour (juce::Label::textColourId), lightColours.accent);
        EXPECT_EQ (editor->filterPanel.cutoff.label.findColour (juce::Label::textColourId), lightColours.textDim);
        EXPECT_EQ (editor->spacePanel.decay.label.findColour (juce::Label::textColourId), lightColours.textDim);
        // The knobs on the sphere view stay dark with it.
        EXPECT_EQ (editor->orbitKnob.label.findColour (juce::Label::textColourId), ThemeManager::darkColors().textDim);
        EXPECT_EQ (editor->motionAmountKnob.accent, ThemeManager::darkColors().accent);
        EXPECT_EQ (editor->outputPanel.gainReadout.findColour (juce::Label::textColourId), lightColours.textDim);
        EXPECT_EQ (editor->filterPanel.type.findColour (juce::ComboBox::backgroundColourId), lightColours.surface);
        EXPECT_EQ (editor->lookAndFeel.findColour (juce::PopupMenu::backgroundColourId), lightColours.panel);
        // The slider track uses the accent at alpha 0x99.
        EXPECT_EQ (editor->lookAndFeel.findColour (juce::Slider::trackColourId), lightColours.accent.withAlpha (static_cast<juce::uint8> (0x99)));

        editor->switchTheme();
        // A second switch must restore the dark image exactly.
        EXPECT_EQ (differingPixels (dark, snapshot (*editor)), 0);
    }
}

TEST (EditorTest, ANewEditorOpensInTheThemeLastChosenInTheProcess)
{
    DarkThemeAfterwards restore;
    VeltraneProcessor processor;
    {
        auto editor = openEditor (processor);
        editor->switchTheme();
    }
    auto editor = openEditor (processor);
    EXPECT_TRUE (editor->lookAndFeel.isLight());
    EXPECT_EQ (editor->lookAndFeel.findColour (juce::ComboBox::backgroundColourId), ThemeManager::makeLight().surface);
    EXPECT_EQ (editor->mixPanel.title.findColour (juce::Label::textColourId), ThemeManager::makeLight().accent);
    // Knobs too: a window opened in the light theme draws them in its accent.
    EXPECT_EQ (editor->filterPanel.cutoff.accent, ThemeManager::makeLight().accent);
}

// Two instances in one host: each window switches alone, and closing one leaves the other whole.
TEST (EditorTest, TwoEditorsSwitchTheirThemesIndependently)
{
    DarkThemeAfterwards restore;
    VeltraneProcessor first, second;
    auto one = openEditor (first);
    auto other = openEditor (second);
    // Taken before any switch, so each later comparison shows whether the first window's switches
    // reached this one.
    const auto otherBefore = snapshot (*other);

    one->switchTheme();
    EXPECT_TRUE (one->lookAndFeel.isLight());
    EXPECT_FALSE (other->lookAndFeel.isLight());
    EXPECT_EQ (one->filterPanel.cutoff.accent, ThemeManager::makeLight().accent);
    EXPECT_EQ (other->filterPanel.cutoff.accent, ThemeManager::makeDark().accent);
    EXPECT_EQ (differingPixels (otherBefore, snapshot (*other)), 0);

    other->switchTheme(); // to light
    other->switchTheme(); // and back
    // Closing the first window must leave nothing the second one draws with.
    one.reset();
    EXPECT_FALSE (other->lookAndFeel.isLight());
    EXPECT_EQ (differingPixels (otherBefore, snapshot (*other)), 0);
}

// A window opened in the light theme and switched to dark: every knob takes the dark accent.
TEST (EditorTest, KnobsFollowASwitchFromTheLightTheme)
{
    DarkThemeAfterwards restore;
    // The window opens light, so the one switch below goes to dark.
    ThemeManager::setLastChosen (ThemeManager::Mode::light);
    VeltraneProcessor processor;
    auto editor = openEditor (processor);
    editor->switchTheme();
    ASSERT_FALSE (editor->lookAndFeel.isLight());

    int knobs = 0;
    // The lambda is held in a std::function so it can call itself while recursing down the child
    // tree.
    std::function<void (juce::Component&)> visit = [&] (juce::Component& component)
    {
        if (auto* knob = dynamic_cast<RuzeKnob*> (&component))
        {
            ++knobs;
            EXPECT_EQ (knob->accent, ThemeManager::makeDark().accent) << knob->getName();
            EXPECT_EQ (knob->label.findColour (juce::Label::textColourId), ThemeManager::makeDark().textDim) << knob->getName();
        }
        for (auto* child : component.getChildren())
            visit (*child);
    };
    visit (*editor);
    // More than 30 knobs found shows the walk reached the panels, so the checks above actually
    // ran.
    EXPECT_GT (knobs, 30);
}

TEST (EditorTest, OpeningAndClosingManyTimesWhileAudioRunsIsSafe)
{
    VeltraneProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    // The thread feeds noise in [-0.25, 0.25) with a fixed seed for as long as running is true,
    // counting blocks.
    std::thread audio ([&]
                       {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        juce::Random random (7);
        while (running)
        {
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 256; ++i)
                    buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);
            processor.processBlock (buffer, midi);
            ++blocks;
        } });

    // Each pass opens an editor, polls every reader once, runs the message loop for 20 ms, and
    // destroys the editor at the end of the loop body.
    for (int i = 0; i < 25; ++i)
    {
        auto editor = openEditor (processor);
        editor->pollLevels();
        editor->motionPanel.scope.poll();
        editor->eqPanel.updateGraph();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    }
    running = false;
    // Joined before the checks and before the processor, which the thread uses, goes out of scope.
    audio.join();

    // Confirms the audio thread actually overlapped the openings. Any failure here shows only as a
    // crash or hang.
    EXPECT_GT (blocks.load(), 0);
}

TEST (EditorTest, TheLargestWindowFitsTheScreenWithItsFrameWithinTheLimits)
{
    using namespace veltrane::editorSize;
    struct Case
    {
        juce::Rectangle<int> screen;
        juce::Point<int> largest;
    };
    const Case cases[] {
        { { 0, 0, 1920, 1200 }, { 1658, 1090 } }, // (1200 - 110) x 1400 / 920, by height
        { { 0, 0, 3840, 2160 }, { 2800, 1840 } }, // the maximum
        { { 0, 0, 1280, 800 }, { 1050, 690 } }, // the minimum, though it does not fit
        { { 1920, 0, 1440, 2560 }, { 1424, 936 } }, // a tall screen: by width
    };
    for (const auto& c : cases)
    {
        // A 1920 x 1200 screen leaves 1090 of height, and 1090 x 1400 / 920 = 1658.7 gives width
        // 1658. The tall screen is limited by its 1440 width instead.
        const auto largest = largestFor (c.screen);
        EXPECT_EQ (largest, c.largest) << c.screen.toString();
        EXPECT_NEAR (static_cast<double> (largest.x) / largest.y, 1400.0 / 920.0, 0.002);
    }

    // From where a window stands: the room to the screen's far corner, in proportion.
    EXPECT_EQ (largestWithin ({ 1658, 1090 }, { 1491, 1100 }), juce::Point<int> (1491, 980));
    // 900 tall bounds the size: 900 x 1400 / 920 = 1369.6, giving 1369.
    EXPECT_EQ (largestWithin ({ 1658, 1090 }, { 1600, 900 }), juce::Point<int> (1369, 900));
    EXPECT_EQ (largestWithin ({ 1658, 1090 }, { 3000, 3000 }), juce::Point<int> (1658, 1090));
    // Room below the minimum still gives the minimum.
    EXPECT_EQ (largestWithin ({ 1658, 1090 }, { 400, 300 }), juce::Point<int> (1050, 690));

    // Opening: the default the first time, the kept size after, never past the largest.
    EXPECT_EQ (openingSize (0, 0, { 2800, 1840 }), juce::Point<int> (1400, 920));
    EXPECT_EQ (openingSize (0, 0, { 1050, 690 }), juce::Point<int> (1050, 690));
    EXPECT_EQ (openingSize (2100, 1380, { 2800, 1840 }), juce::Point<int> (2100, 1380));
    EXPECT_EQ (openingSize (2100, 1380, { 1658, 1090 }), juce::Point<int> (1658, 1090));
    // A kept size below the limits is raised to the minimum.
    EXPECT_EQ (openingSize (500, 300, { 2800, 1840 }), juce::Point<int> (1050, 690));
}

TEST (EditorTest, ANewWindowAndARestoredSessionOpenAtTheLastSizeAndTheme)
{
    const DarkThemeAfterwards darkAfterwards;
    VeltraneProcessor processor;
    {
        auto editor = openEditor (processor);
        // The size and theme set here must carry over to the next window on this processor.
        editor->setSize (2100, 1380);
        editor->switchTheme(); // to light
    }
    {
        auto editor = openEditor (processor);
        EXPECT_EQ (editor->getWidth(), 2100);
        EXPECT_EQ (editor->getHeight(), 1380);
        EXPECT_TRUE (editor->lookAndFeel.isLight());
    }

    // Another session: the state carries them, and this processor's window opens light even
    // where the last theme chosen in the process is dark.
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    // Setting the process-wide theme to dark shows that the restored processor's own saved theme
    // takes precedence.
    ThemeManager::setLastChosen (ThemeManager::Mode::dark);
    VeltraneProcessor restored;
    restored.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    auto editor = openEditor (restored);
    EXPECT_EQ (editor->getWidth(), 2100);
    EXPECT_EQ (editor->getHeight(), 1380);
    EXPECT_TRUE (editor->lookAndFeel.isLight());

    // A state without them opens as a fresh window does; nonsense in them is ignored.
    auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    ASSERT_NE (xml, nullptr);
    // Only the width is made invalid, yet the window below opens at the full default size, so the
    // saved height is not kept on its own. The unknown theme name falls back to the process-wide
    // dark.
    xml->setAttribute ("editorWidth", -5);
    xml->setAttribute ("editorTheme", "purple");
    juce::MemoryBlock odd;
    juce::AudioProcessor::copyXmlToBinary (*xml, odd);
    VeltraneProcessor fresh;
    fresh.setStateInformation (odd.getData(), static_cast<int> (odd.getSize()));
    auto freshEditor = openEditor (fresh);
    EXPECT_EQ (freshEditor->getWidth(), 1400);
    EXPECT_FALSE (freshEditor->lookAndFeel.isLight());
}
