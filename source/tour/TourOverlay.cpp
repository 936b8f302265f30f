/*
 * Dims the editor window and walks the user through a fixed list of steps, each a title, a body
 * text and the bounds of a region found by component ID among the editor's children. A LaunchTimer
 * delays the launch; launch shows the tour only when no flag file exists in the user's application
 * data folder, while start shows it regardless. Every step change goes through goTo, which sets
 * current, places the card and wraps the text in layoutCallout, then repaints. paint draws the
 * scrim with a hole over the target, the glow rings, the card, the title, the body and the
 * counter. finish writes the flag and hides the overlay, and resized takes the targets again from
 * the parent's current layout.
 */
#include "TourOverlay.h"

#include "ui/ThemeManager.h"
#include "ui/Typography.h"

namespace
{
// The tour keeps its own colours in both themes: the dark palette's violet, panel and dim text,
// and the fixed colours of its card's body text and buttons.
const juce::Colour& violet() { return ThemeManager::darkColors().accent; }
const juce::Colour& cardFill() { return ThemeManager::darkColors().panel; }
const juce::Colour& counterColour() { return ThemeManager::darkColors().textDim; }

// Local names for the class's card size; the rest are the card's inner spacing and button sizes,
// shared by the button layout, textArea and paint's title band.
constexpr int cardWidth = TourOverlay::cardWidth, cardHeight = TourOverlay::cardHeight;
constexpr int cardPadding = 14, titleHeight = 26, buttonWidth = 96, buttonHeight = 28, buttonGap = 8;

// Looks only at the editor's direct children and returns bounds in the editor's coordinates; with
// no child of that ID the empty rectangle means no highlight and a centred card for that step.
juce::Rectangle<int> boundsOf (const juce::Component& editor, const char* componentId)
{
    if (const auto* child = editor.findChildWithID (componentId))
        return child->getBounds();
    return {};
}
} // namespace

TourOverlay::TourOverlay()
    : titleFont (veltrane::typography::heading())
    , textFont (veltrane::typography::text())
    , counterFont (veltrane::typography::text())
{
    // The range check keeps current at 0 or above; layoutCallout also disables BACK on the first
    // step.
    backButton.onClick = [this]
    {
        if (current > 0)
            goTo (current - 1);
    };
    // On the last step, where the button reads DONE, the click ends the tour and marks it seen
    // instead of stepping on.
    nextStepButton.onClick = [this]
    {
        if (current + 1 < static_cast<int> (steps.size()))
            goTo (current + 1);
        else
            finish();
    };
    skipButton.onClick = [this]
    { finish(); };

    // Set here and again in start, because the window may re-colour text buttons in between.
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
    // A delay of 0 or below becomes 1 ms, so the launch still comes on a later timer pass.
    startTimer (juce::jmax (1, delayMs));
}

void TourOverlay::LaunchTimer::timerCallback()
{
    // Stopped first so the launch happens once per schedule.
    stopTimer();
    // The editor is held weakly: a window closed within the wait is left alone.
    if (editor != nullptr)
        overlay.launch (*editor);
}

juce::File TourOverlay::seenFlagFile()
{
    // The folder is created on every call so markSeen's write has a parent; a failed creation is
    // ignored here.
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
    // replaceWithText creates or overwrites the file; if writing fails the result is ignored and
    // the tour shows again at the next launch.
    [[maybe_unused]] const auto written = seenFlagFile().replaceWithText ("seen");
}

std::vector<TourOverlay::Step> TourOverlay::buildSteps (const juce::Component& editor)
{
    const auto delayPanel = boundsOf (editor, "delayPanel");
    const auto masterPanel = boundsOf (editor, "masterPanel");
    // The bottom-row step outlines the delay and master panels together; when one is missing the
    // other is used, and when both are missing the empty target gives a centred card.
    const auto lowerRow = delayPanel.isEmpty() ? masterPanel : masterPanel.isEmpty() ? delayPanel
                                                                                     : delayPanel.getUnion (masterPanel);

    return {
        { "Welcome to Veltrane!",
          "A quick tour. Veltrane turns one melodic line - guitar, voice, strings, anything with a melody - into a layered, "
          "wide sound: harmony voices, a doubler, echoes and a reverb, placed by seven spheres in the Zurovorez view. Click NEXT "
          "(or anywhere outside this card) to continue.",
          {} },
        { "Top Bar - Presets & Randomizer",
          "The box in the middle names what is loaded (a * once you change it) and opens the 17 factory presets and your own; "
          "< and > step through them. SAVE keeps your settings as a preset, INIT puts everything back to its default. The violet "
          "dice button randomizes for a fresh sound. On the right: the menu button (three bars) with the audio settings and "
          "this tour, the theme button and BYPASS.",
          boundsOf (editor, "topBar") },
        { "Filter",
          "A low pass, high pass, band pass, notch, comb or formant filter from the list, with CUTOFF, RESONANCE, DRIVE for "
          "grit and ENV to sweep it with your playing. SERIES sends the harmony voices through it too. The ON switch turns the "
          "module off.",
          boundsOf (editor, "filterPanel") },
        { "Harmony Engine",
          "Two voices in the key and scale you choose, each an interval from the note you play (+3 is the scale's third, +7 its "
          "fifth). VOL A and VOL B set their levels, SPREAD their stereo spread, HUMAN a slight looseness, TRACKING how they "
          "follow your notes and FORMANT their vowel.",
          boundsOf (editor, "harmonyPanel") },
        { "Zurovorez - the heart of Veltrane",
          "Each sphere stands for a part of the sound: VOICE A, VOICE B, DUAL, DELAY, SHIMMER, DRY and CORE. Drag one left or "
          "right to pan it and up or down to change its height (hover a sphere to read what its height does); the wheel over "
          "it moves it nearer or farther. Double-click resets a sphere, right-click mutes it. A module switched off fades its "
          "sphere. ORBIT turns the galaxy behind them, MOTION sets how far they sway while RUZE MOTION is on.",
          boundsOf (editor, "zurovorez") },
        { "Mix",
          "WET is how much processed sound you hear, DRY your own sound. HARM sets how much of the harmony voices reaches the "
          "wet sound and SPACE how loud the reverb is. KILL DRY removes your own sound entirely.",
          boundsOf (editor, "mixPanel") },
        { "EQ - Three Bands and Presence",
          "Pick a preset from the list (Warm Ruze, Bright Lead, Air Lift and more) or set LOW, MID, HIGH and PRESENCE "
          "yourself; the curve above them shows the result.",
          boundsOf (editor, "eqPanel") },
        { "SPACE - the reverb",
          "The room around your sound. DECAY sets how long the tail rings, SIZE how big the room is, DIFFUSION how smooth the "
          "echoes blend, SHIMMER adds an octave rising through the tail, MOD gently moves it. FREEZE holds the tail for as long "
          "as it is on - play over it. The SPACE knob in MIX sets how much of it you hear.",
          boundsOf (editor, "spacePanel") },
        { "LEVELS - IN / OUT Meters",
          "Watch your input arriving (IN) and the output leaving (OUT). INPUT sets the level going in, GAIN the level coming "
          "out, WIDTH the width of the whole output, and LIMITER keeps it from clipping.",
          boundsOf (editor, "outputPanel") },
        { "Bottom row - your effects toolkit",
          "DELAY: echoes in five modes (Stereo, Ping Pong, Multi Tap, Reverse, Shimmer Echo) with TIME, FEEDBACK, TONE, DUCK "
          "and WIDTH; SYNC locks them to the host tempo. DUAL VOICE: a doubled, detuned copy of you. RUZE MOTION: an LFO that "
          "moves the TARGET you pick. DYNAMICS: a compressor and a GATE. MASTER: saturation styles, WIDTH, GLUE and DEPTH.",
          lowerRow },
        { "Tempo Sync - echoes locked to your host",
          "With SYNC on, the delay time is a note value of the host tempo, chosen in the list beside the mode (1/8, 1/8D, "
          "1/4 ...): 009 Lunar Blues and 014 Sunrise Lead play 1/8 notes, 013 Aurora Lead dotted eighths. Change the tempo "
          "and the echoes follow. The SYNC switch in RUZE MOTION locks the LFO to the same note value.",
          delayPanel },
        { "You're all set!",
          "Click the violet dice button anytime for a new sound. The menu button (three bars) at the top right holds the audio "
          "settings and starts this tour again. Click DONE to start playing.",
          {} },
    };
}

// Only the automatic launch checks the flag; start alone always shows the tour.
void TourOverlay::launch (juce::Component& editor)
{
    if (hasBeenSeen())
        return;
    start (editor);
}

void TourOverlay::start (juce::Component& editor)
{
    // Steps are rebuilt on each start so the targets match the layout of the moment, and the tour
    // always begins at the first step.
    steps = buildSteps (editor);
    current = 0;

    // A theme switch before the launch re-colours every text button in the window; the tour's
    // buttons keep their own colours.
    applyButtonColours();

    // The window places the tour over itself (at its layout's size, scaled with it); a parent
    // that has not is covered whole.
    if (getBounds().isEmpty())
        setBounds (editor.getLocalBounds());
    setVisible (true);
    toFront (true);
    // Needs steps, current and the overlay's bounds already set, since the card is placed within
    // getWidth and getHeight.
    layoutCallout();
    repaint();
}

// Example: a top bar at (0,0,800,40) in an 800x600 window grows by 8 to (-8,-8,816,56) and is cut
// to the window reduced by 3, giving (3,3,794,45), so the whole outline stays visible.
juce::Rectangle<float> TourOverlay::highlightFor (juce::Rectangle<int> target, juce::Rectangle<int> window)
{
    if (target.isEmpty())
        return {};
    // Kept inside the window, so that a region at its edge (the top bar) is outlined all round.
    return target.toFloat().expanded (8.0f).getIntersection (window.toFloat().reduced (3.0f));
}

// What is left of the card after the padding, the title band and the button row with a 10 px gap
// above it.
juce::Rectangle<int> TourOverlay::textArea (juce::Rectangle<int> cardArea)
{
    auto area = cardArea.reduced (cardPadding);
    area.removeFromTop (titleHeight);
    area.removeFromBottom (buttonHeight + 10);
    return area;
}

void TourOverlay::wrapText (juce::GlyphArrangement& glyphs, const juce::Font& font, const juce::String& text, juce::Rectangle<int> area)
{
    glyphs.clear();
    // The first baseline sits one ascent below the area's top, so the first line starts at the top
    // edge; lines wrap at the area's width, but nothing limits them to its height.
    glyphs.addJustifiedText (font, text, static_cast<float> (area.getX()), static_cast<float> (area.getY()) + font.getAscent(), static_cast<float> (area.getWidth()), juce::Justification::topLeft);
}

// Without a target the card is centred; otherwise it is centred under the target and kept at least
// 20 px from the edges.
juce::Rectangle<int> TourOverlay::cardBounds (juce::Rectangle<int> target, int width, int height)
{
    if (target.isEmpty())
        return { width / 2 - cardWidth / 2, height / 2 - cardHeight / 2, cardWidth, cardHeight };

    const auto anchorX = target.getX() + target.getWidth() / 2;
    const auto anchorY = target.getBottom();

    // anchorX above cardWidth / 2 + 19 means anchorX - cardWidth / 2 is at least 20, so the left
    // margin holds; nearer the left edge the card is pinned at x = 20.
    const auto x = anchorX > cardWidth / 2 + 19 ? juce::jmin (anchorX - cardWidth / 2, width - cardWidth - 20) : 20;
    // Under a top bar ending at y = 40 the card goes 16 px below it, at y = 56, unless that would
    // push it within 20 px of the bottom.
    auto y = anchorY > 3 ? juce::jmin (anchorY + 16, height - cardHeight - 20) : 20;

    // No room below the target: the card goes above it.
    if (y + cardHeight > height - 20)
        y = target.getY() >= cardHeight + 37 ? target.getY() - cardHeight - 16 : 20;

    return { x, y, cardWidth, cardHeight };
}

void TourOverlay::layoutCallout()
{
    // resized can arrive before start has filled steps; then nothing is placed.
    if (! juce::isPositiveAndBelow (current, static_cast<int> (steps.size())))
        return;

    card = cardBounds (steps[static_cast<std::size_t> (current)].target, getWidth(), getHeight());

    // SKIP TOUR on the left, BACK and NEXT on the right, the counter between them.
    const auto buttonY = card.getBottom() - cardPadding - buttonHeight;
    skipButton.setBounds (card.getX() + 12, buttonY, buttonWidth, buttonHeight);
    nextStepButton.setBounds (card.getRight() - 12 - buttonWidth, buttonY, buttonWidth, buttonHeight);
    // BACK is placed from NEXT's left edge, so the two stay together at the card's right side.
    backButton.setBounds (nextStepButton.getX() - buttonGap - buttonWidth, buttonY, buttonWidth, buttonHeight);

    wrapText (stepText, textFont, steps[static_cast<std::size_t> (current)].text, textArea (card));
    counterText = "Step " + juce::String (current + 1) + " of " + juce::String (static_cast<int> (steps.size()));
    backButton.setEnabled (current > 0);
    const juce::String nextText = current + 1 == static_cast<int> (steps.size()) ? "DONE" : "NEXT";
    // The text changes only between the last step and the others, so it is set only when it
    // differs.
    if (nextStepButton.getButtonText() != nextText)
        nextStepButton.setButtonText (nextText);
}

void TourOverlay::goTo (int step)
{
    // No range check: every caller checks the step before calling.
    current = step;
    layoutCallout();
    repaint();
}

void TourOverlay::finish()
{
    // SKIP TOUR and DONE both mark the tour seen, so neither is shown again by launch.
    markSeen();
    setVisible (false);
    // The parent repaints so the area the scrim covered is drawn again.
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

    // Outside clicks do nothing on the last step, so only DONE or SKIP TOUR end the tour.
    if (current + 1 < static_cast<int> (steps.size()))
        goTo (current + 1);
}

void TourOverlay::paint (juce::Graphics& g)
{
    if (steps.empty())
        return;

    // current is clamped so paint never indexes outside steps.
    const auto& step = steps[static_cast<std::size_t> (juce::jlimit (0, static_cast<int> (steps.size()) - 1, current))];
    const auto highlight = highlightFor (step.target, getLocalBounds());
    // Steps without a target (the first and the last) dim the whole window.
    if (highlight.isEmpty())
        g.fillAll (fixedColours::tourScrim);
    else
    {
        // The region the step explains stays undimmed, inside its outline.
        juce::Path scrim;
        scrim.addRectangle (getLocalBounds().toFloat());
        scrim.addRoundedRectangle (highlight, 10.0f);
        // With even-odd filling the inner rounded rectangle becomes a hole in the scrim.
        scrim.setUsingNonZeroWinding (false);
        g.setColour (fixedColours::tourScrim);
        g.fillPath (scrim);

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
            // Each ring grows by half its value on every side: from 9 px down to 1.5 px beyond the
            // outline.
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

    // The same band that textArea removes from the top, so the title never overlaps the body text.
    const auto titleBand = card.reduced (cardPadding).removeFromTop (titleHeight);
    g.setColour (violet());
    g.setFont (titleFont);
    g.drawText (step.title, titleBand, juce::Justification::topLeft, false);

    g.setColour (fixedColours::tourBodyText);
    stepText.draw (g);

    g.setColour (counterColour());
    g.setFont (counterFont);
    // The counter is centred in the gap between SKIP TOUR's right edge and BACK's left edge, on
    // the buttons' row.
    g.drawText (counterText,
                juce::Rectangle<int> (skipButton.getRight(), skipButton.getY(), backButton.getX() - skipButton.getRight(), buttonHeight),
                juce::Justification::centred,
                true);
}
