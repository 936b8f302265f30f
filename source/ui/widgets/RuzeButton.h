#pragma once

#include "ui/ThemeManager.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A glassy push or toggle button that can pulse and can draw an icon instead of its text.
    The owner starts the timer (the pulse clock, 66 ms ticks) when it wants the pulse. */
class RuzeButton : public juce::TextButton, private juce::Timer
{
public:
    explicit RuzeButton (const juce::String& name);
    ~RuzeButton() override;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    /** Re-reads the accent from the window's palette (a theme switch). */
    void lookAndFeelChanged() override;
    /** A disabled button is drawn faded, so that "nothing to undo" shows. */
    void enablementChanged() override { setAlpha (isEnabled() ? 1.0f : 0.4f); }

    using IconPainter = std::function<void (juce::Graphics&, juce::Rectangle<float> area, juce::Colour colour)>;

    juce::Colour accent;
    juce::Colour customColour { fixedColours::clear };
    juce::String labelText;
    IconPainter iconPainter;
    int shape = 0; // 0 = rounded rectangle (corner 5), 1 = pill
    bool pulsing = false;
    float pulseRate = 0.5f; // pulses per second
    float pulsePhase = 0.0f; // radians
    float iconScale = 0.55f;

    /** Starts or stops the pulse clock (66 ms ticks). */
    void setPulseClockRunning (bool shouldRun);
    bool isPulseClockRunning() const noexcept { return isTimerRunning(); }
    /** One tick of the pulse clock. */
    void advancePulse();

    /** The colour the button is drawn in: customColour when it is fully opaque, else accent. */
    juce::Colour baseColour() const noexcept;

private:
    void timerCallback() override { advancePulse(); }

    // Kept between paints: the body outline changes only with the size and shape, the gradients
    // only change their points and colours.
    juce::Path body;
    juce::Rectangle<float> bodyArea;
    float bodyCorner = -1.0f;
    juce::ColourGradient bodyGradient, sheenGradient;
    // The pulse's glow at full strength (two blurred shadows of the body), made again only when
    // the size or the colour changes; each frame draws it at the pulse's opacity.
    juce::Image glowImage;
    juce::Colour glowColour;
};
