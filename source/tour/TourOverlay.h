#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** The first-run guided tour, drawn over the whole editor: the window dimmed, one region at a
    time outlined with a violet glow and explained on a card. Hidden until it runs; finishing or
    skipping writes a flag file so that it does not come back. Message thread only. */
class TourOverlay : public juce::Component
{
public:
    struct Step
    {
        juce::String title, text;
        juce::Rectangle<int> target; // editor coordinates; empty for a step without a region
    };

    TourOverlay();

    /** The editor's wait between opening and the tour start. */
    static constexpr int launchDelayMs = 700;

    /** Runs launch (editor) once, `delayMs` from now, unless the editor or the overlay has been
        deleted meanwhile (a window closed within the wait). The editor calls this once from its
        constructor: `TourOverlay::scheduleLaunch (*this, tourOverlay);` */
    static void scheduleLaunch (juce::Component& editor, TourOverlay& overlay, int delayMs = launchDelayMs);

    /** Unless the flag file says the tour was seen: gathers the step targets from `editor`'s
        children (by component ID), covers the editor and comes to the front at step 1. */
    void launch (juce::Component& editor);
    /** The same whether seen or not: the menu's "Re-launch Tour". */
    void start (juce::Component& editor);

    /** "tour_seen.flag" in the user's application-data folder "Veltrane" (which it asks the
        file system to create). The tour counts as seen while this is a file. */
    static juce::File seenFlagFile();
    static bool hasBeenSeen();
    /** Deletes the flag (failure ignored), so that the next editor shows the tour again. */
    static void forgetSeen();
    /** Writes "seen" into the flag file; a flag that cannot be written leaves the tour unseen. */
    void markSeen();

    /** The twelve steps with their targets taken from `editor`'s children as they are now. */
    static std::vector<Step> buildSteps (const juce::Component& editor);

    /** The card's size: room for the longest step's text in the window's text size. */
    static constexpr int cardWidth = 480, cardHeight = 240;
    /** Where the card goes in a `width` x `height` overlay: under the middle of the target's
        bottom edge, kept inside the overlay; centred for a step without a target. */
    static juce::Rectangle<int> cardBounds (juce::Rectangle<int> target, int width, int height);
    /** Where a step's text is drawn on a card: under the title, over the buttons' row. */
    static juce::Rectangle<int> textArea (juce::Rectangle<int> card);
    /** A step's text wrapped at the width of `area`, from its top-left corner, never squeezed. */
    static void wrapText (juce::GlyphArrangement& glyphs, const juce::Font& font, const juce::String& text, juce::Rectangle<int> area);

    /** The outline around a step's target in a window: 8 pixels out, kept 3 inside the window's
        edges; empty for a step without a target. */
    static juce::Rectangle<float> highlightFor (juce::Rectangle<int> target, juce::Rectangle<int> window);

    /** Places the card and the buttons for the current step. */
    void layoutCallout();

    const std::vector<Step>& getSteps() const noexcept { return steps; }
    int getCurrentStep() const noexcept { return current; }
    juce::Rectangle<int> getCard() const noexcept { return card; }
    /** The counter under the card's text, e.g. "Step 3 of 12". */
    const juce::String& getCounterText() const noexcept { return counterText; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    void goTo (int step);
    void finish();
    void applyButtonColours();

    std::vector<Step> steps;
    int current = 0;
    juce::TextButton backButton { "BACK" };
    juce::TextButton nextStepButton { "NEXT" };
    juce::TextButton skipButton { "SKIP TOUR" };
    juce::Rectangle<int> card;
    juce::String counterText; // "Step n of m", made when the step changes
    juce::GlyphArrangement stepText; // the step's text wrapped on its card, made when the step changes

    const juce::Font titleFont, textFont, counterFont;

    /** The delayed launch, owned by the overlay: it dies with the window, so nothing is left
        behind when the window closes (or the program quits) before it fires. */
    class LaunchTimer : private juce::Timer
    {
    public:
        explicit LaunchTimer (TourOverlay& overlayToLaunch)
            : overlay (overlayToLaunch) {}
        ~LaunchTimer() override { stopTimer(); }
        void schedule (juce::Component& editorToCover, int delayMs);

    private:
        void timerCallback() override;
        TourOverlay& overlay;
        juce::Component::SafePointer<juce::Component> editor;
    };
    LaunchTimer launchTimer { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TourOverlay)
};
