#include "TourOverlay.h"

#include "compat/Fonts.h"
#include "ui/ThemeManager.h"

namespace
{
// The tour keeps its own colours in both themes: the dark palette's violet, panel and dim text,
// and the fixed colours of its card's body text and buttons.
const juce::Colour& violet() { return ThemeManager::darkColors().accent; }
const juce::Colour& cardFill() { return ThemeManager::darkColors().panel; }
const juce::Colour& counterColour() { return ThemeManager::darkColors().textDim; }

constexpr int cardWidth = 360, cardHeight = 160;
constexpr int buttonWidth = 86, buttonHeight = 28;

juce::Rectangle<int> boundsOf (const juce::Component& editor, const char* componentId)
{
    if (const auto* child = editor.findChildWithID (componentId))
        return child->getBounds();
    return {};
}
} // namespace

TourOverlay::TourOverlay()
    : titleFont (veltrane::fonts::make (15.0f, juce::Font::bold))
    , textFont (veltrane::fonts::make (12.5f))
    , counterFont (veltrane::fonts::make (10.5f))
{
    backButton.onClick = [this]
    {
        if (current > 0)
            goTo (current - 1);
    };
    nextStepButton.onClick = [this]
    {
        if (current + 1 < static_cast<int> (steps.size()))
            goTo (current + 1);
        else
            finish();
    };
    skipButton.onClick = [this]
    { finish(); };

    applyButtonColours();
    for (auto* button : { &backButton, &nextStepButton, &skipButton })
        addAndMakeVisible (button);

    setWantsKeyboardFocus (true);
}

void TourOverlay::applyButtonColours()
{
    for (auto* button : { &backButton, &nextStepButton, &skipButton })
    {
        button->setColour (juce::TextButton::buttonColourId, fixedColours::tourButton);
        button->setColour (juce::TextButton::buttonOnColourId, fixedColours::tourButtonOn);
        button->setColour (juce::TextButton::textColourOffId, fixedColours::tourButtonText);
        button->setColour (juce::TextButton::textColourOnId, fixedColours::tourButtonText);
    }
}

void TourOverlay::scheduleLaunch (juce::Component& editor, TourOverlay& overlay, int delayMs)
{
    overlay.launchTimer.schedule (editor, delayMs);
}

void TourOverlay::LaunchTimer::schedule (juce::Component& editorToCover, int delayMs)
{
    editor = &editorToCover;
    startTimer (juce::jmax (1, delayMs));
}

void TourOverlay::LaunchTimer::timerCallback()
{
    stopTimer();
    // The editor is held weakly: a window closed within the wait is left alone.
    if (editor != nullptr)
        overlay.launch (*editor);
}

juce::File TourOverlay::seenFlagFile()
{
    const auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory).getChildFile ("Veltrane");
    [[maybe_unused]] const auto created = folder.createDirectory();
    return folder.getChildFile ("tour_seen.flag");
}

bool TourOverlay::hasBeenSeen()
{
    // Only a file counts: a folder of that name is no flag.
    return seenFlagFile().existsAsFile();
}

void TourOverlay::forgetSeen()
{
    // Only a file is removed: a folder of that name is no flag and stays.
    if (const auto flag = seenFlagFile(); flag.existsAsFile())
    {
        [[maybe_unused]] const auto deleted = flag.deleteFile();
    }
}

void TourOverlay::markSeen()
{
    [[maybe_unused]] const auto written = seenFlagFile().replaceWithText ("seen");
}

std::vector<TourOverlay::Step> TourOverlay::buildSteps (const juce::Component& editor)
{
    const auto delayPanel = boundsOf (editor, "delayPanel");
    const auto masterPanel = boundsOf (editor, "masterPanel");
    const auto lowerRow = delayPanel.isEmpty() ? masterPanel : masterPanel.isEmpty() ? delayPanel
                                                                                     : delayPanel.getUnion (masterPanel);

    return {
        { "Welcome to Veltrane!",
          "A quick tour. Veltrane is a cinematic effect for any instrument - guitar, vocal, synth, piano, strings, anything with a melody. "
          "Built around 7 interactive Zurovorez spheres. Click NEXT (or anywhere outside this card) to continue.",
          {} },
        { "Top Bar - Presets & Randomizer",
          "17 factory presets in three flavours: Daily Drivers (mix-ready, transparent), Character (distinctive personalities), "
          "Atmospheric (cinematic). SAVE keeps your own tweaks. INIT resets everything. The glowing violet RUZE button at the centre "
          "is the randomizer - one click for a fresh musical sound. The MENU button at the right side holds the audio settings and "
          "lets you re-launch this tour.",
          boundsOf (editor, "topBar") },
        { "Filter",
          "LP / HP / BP / Notch with drive and an envelope follower. Click the ON switch to bypass.",
          boundsOf (editor, "filterPanel") },
        { "Harmony Engine",
          "Pitch-shifted harmony quantised to your Key + Scale. Two independent voices (A & B) you can pan, level, and detune. "
          "Voice A's sphere also drives formant character. Voice B's sphere controls how much pitch wandering (humanise).",
          boundsOf (editor, "harmonyPanel") },
        { "Zurovorez - the heart of Veltrane",
          "Drag any sphere to change a dimension of its sound. X = pan or width. Y = brightness or character. Z = depth or amount. "
          "Each sphere maps to its module - disable Delay or Dual and watch its sphere fade out. The CORE sphere controls global "
          "stereo width and reverb decay.",
          boundsOf (editor, "zurovorez") },
        { "Mix",
          "WET = how much processed signal you hear. DRY = your original sound. KILL DRY removes the dry entirely (good for "
          "atmospheric presets). HARM and SPACE are sub-sends: fine-tune how much harmony and reverb reach the wet bus.",
          boundsOf (editor, "mixPanel") },
        { "EQ - 4-Band Parametric",
          "Pick a preset (Warm Ruze, Bright Lead, Air Lift...) or sculpt your own with Low / Mid / High / Presence.",
          boundsOf (editor, "eqPanel") },
        { "SPACE - the reverb",
          "The room around your sound. DECAY sets how long the tail rings, SIZE how big the room is, DIFFUSION how smooth the "
          "echoes blend, SHIMMER adds an octave rising through the tail, MOD gently moves it. FREEZE holds the tail for as long "
          "as it is on - play over it. The SPACE knob in MIX sets how much of it you hear.",
          boundsOf (editor, "spacePanel") },
        { "LEVELS - IN / OUT Meters",
          "Watch your input signal arriving and the processed output leaving. Output gain + a peak limiter live here so the "
          "plugin can't clip your DAW.",
          boundsOf (editor, "outputPanel") },
        { "Bottom row - your effects toolkit",
          "DELAY (5 modes: stereo, ping-pong, multi-tap, reverse, shimmer-echo - with tempo-sync to host BPM). DUAL VOICE "
          "(analog-style Haas doubler). RUZE MOTION (LFO that can sync to host tempo; targets filter / delay feedback / shimmer / "
          "stereo width). DYNAMICS (gate + compressor). MASTER (saturation styles + width).",
          lowerRow },
        { "MIDI Sync - your DAW-locked delays",
          "Several presets ship tempo-synced. Sunrise Lead locks to 1/8 notes. Aurora Lead uses dotted-1/8 (the iconic "
          "sustained-lead feel). Lunar Blues syncs 1/8 for in-the-pocket blues. Change your DAW tempo and the delay follows. "
          "Motion's LFO can also sync (toggle motion.sync) to lock modulation to your BPM x your chosen division.",
          delayPanel },
        { "You're all set!",
          "Click the violet moon button anytime for a new sound. The MENU button at the top right holds the audio settings and "
          "re-launches this tour. Click DONE to start playing.",
          {} },
    };
}

void TourOverlay::launch (juce::Component& editor)
{
    if (hasBeenSeen())
        return;

    steps = buildSteps (editor);
    current = 0;

    // A theme switch before the launch re-colours every text button in the window; the tour's
    // buttons keep their own colours.
    applyButtonColours();

    setBounds (0, 0, editor.getWidth(), editor.getHeight());
    setVisible (true);
    toFront (true);
    layoutCallout();
    repaint();
}

juce::Rectangle<int> TourOverlay::cardBounds (juce::Rectangle<int> target, int width, int height)
{
    if (target.isEmpty())
        return { width / 2 - cardWidth / 2, height / 2 - cardHeight / 2, cardWidth, cardHeight };

    const auto anchorX = target.getX() + target.getWidth() / 2;
    const auto anchorY = target.getBottom();

    const auto x = anchorX > 199 ? juce::jmin (anchorX - cardWidth / 2, width - cardWidth - 20) : 20;
    auto y = anchorY > 3 ? juce::jmin (anchorY + 16, height - cardHeight - 20) : 20;

    // No room below the target: the card goes above it.
    if (y + cardHeight > height - 20)
        y = target.getY() >= 197 ? target.getY() - cardHeight - 16 : 20;

    return { x, y, cardWidth, cardHeight };
}

void TourOverlay::layoutCallout()
{
    if (! juce::isPositiveAndBelow (current, static_cast<int> (steps.size())))
        return;

    card = cardBounds (steps[static_cast<std::size_t> (current)].target, getWidth(), getHeight());

    const auto buttonY = card.getY() + 120;
    skipButton.setBounds (card.getX() + 12, buttonY, buttonWidth, buttonHeight);
    backButton.setBounds (card.getX() + 170, buttonY, buttonWidth, buttonHeight);
    nextStepButton.setBounds (card.getX() + 262, buttonY, buttonWidth, buttonHeight);

    counterText = "Step " + juce::String (current + 1) + " of " + juce::String (static_cast<int> (steps.size()));
    backButton.setEnabled (current > 0);
    const juce::String nextText = current + 1 == static_cast<int> (steps.size()) ? "DONE" : "NEXT";
    if (nextStepButton.getButtonText() != nextText)
        nextStepButton.setButtonText (nextText);
}

void TourOverlay::goTo (int step)
{
    current = step;
    layoutCallout();
    repaint();
}

void TourOverlay::finish()
{
    markSeen();
    setVisible (false);
    if (auto* editor = getParentComponent())
        editor->repaint();
}

void TourOverlay::resized()
{
    // The window laid out again (the tour follows it, as the last of its children): the targets
    // are where the regions are now.
    if (! steps.empty())
        if (const auto* editor = getParentComponent())
            steps = buildSteps (*editor);
    layoutCallout();
}

void TourOverlay::mouseDown (const juce::MouseEvent& event)
{
    // Inside the card a click does nothing; outside it steps on, except on the last step.
    if (card.contains (event.getPosition()))
        return;

    if (current + 1 < static_cast<int> (steps.size()))
        goTo (current + 1);
}

void TourOverlay::paint (juce::Graphics& g)
{
    if (steps.empty())
        return;

    g.fillAll (fixedColours::tourScrim);

    const auto& step = steps[static_cast<std::size_t> (juce::jlimit (0, static_cast<int> (steps.size()) - 1, current))];
    if (! step.target.isEmpty())
    {
        const auto highlight = step.target.toFloat().expanded (8.0f);

        // A soft glow: six faint rings, the widest the faintest, then the outline itself.
        struct Ring
        {
            float grow;
            juce::uint8 alpha;
        };
        static constexpr Ring rings[] { { 18.0f, 0x4C }, { 15.0f, 0x40 }, { 12.0f, 0x33 }, { 9.0f, 0x26 }, { 6.0f, 0x1A }, { 3.0f, 0x0D } };
        for (const auto& ring : rings)
        {
            g.setColour (violet().withAlpha (ring.alpha));
            g.drawRoundedRectangle (highlight.expanded (ring.grow / 2.0f), 10.0f, 2.0f);
        }
        g.setColour (violet());
        g.drawRoundedRectangle (highlight, 10.0f, 2.0f);
    }

    const auto cardArea = card.toFloat();
    g.setColour (cardFill());
    g.fillRoundedRectangle (cardArea, 10.0f);
    g.setColour (violet().withAlpha (static_cast<juce::uint8> (0xB2)));
    g.drawRoundedRectangle (cardArea, 10.0f, 1.5f);

    auto content = card.reduced (14);
    content.removeFromBottom (36); // the buttons' row
    const auto titleBand = content.removeFromTop (juce::jmin (22, content.getHeight()));

    g.setColour (violet());
    g.setFont (titleFont);
    g.drawText (step.title, titleBand, juce::Justification::topLeft, false);

    g.setColour (fixedColours::tourBodyText);
    g.setFont (textFont);
    g.drawFittedText (step.text, content, juce::Justification::topLeft, 6);

    g.setColour (counterColour());
    g.setFont (counterFont);
    g.drawText (counterText,
                juce::Rectangle<int> (card.getX() + 14, card.getBottom() - 14, 100, 12),
                juce::Justification::centredLeft,
                true);
}
