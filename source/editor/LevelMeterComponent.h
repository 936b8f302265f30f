#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** A stereo peak meter with peak hold. The editor feeds it the published levels; its own 33 ms
    timer decays them. */
class LevelMeterComponent : public juce::Component, private juce::Timer
{
public:
    LevelMeterComponent();
    ~LevelMeterComponent() override;

    /** New linear levels: a level jumps up to a higher value; a new peak is held 60 ticks. */
    void feed (float left, float right) noexcept;
    /** One decay tick (the timer's work): levels x 0.92; held peaks count down, then x 0.92.
        Repaints only when the drawing would differ from the last one painted. */
    void decay() noexcept;

    /** Position of a linear level on the meter: 0 at -60 dB (and below), 1 at 0 dB, linear in dB. */
    static float levelToProportion (float linear) noexcept;

    /** Where the two bars go in a meter of this size. */
    struct BarLayout
    {
        float barWidth = 0, top = 0, height = 0, leftX = 0, rightX = 0;
        float scaleX = 0; // where the scale's column starts
    };
    static BarLayout barLayout (int width, int height, bool hasCaption, bool reserveScale) noexcept;

    /** The dB scale's column, right of the bars: room for "-48" in the window's text. */
    static constexpr float scaleWidth = 24.0f;
    /** Whether the scale is drawn: when it is wanted and the meter is at least 40 wide (its
        column beside two bars). */
    static bool drawsScaleLabels (int width, bool reserveScale) noexcept { return reserveScale && width >= 40; }

    /** True when the current values would draw something other than the last paint did. */
    bool showsSomethingNew() const noexcept;

    void setCaption (const juce::String& text);
    void paint (juce::Graphics&) override;

    bool showScale = true;
    juce::String caption;
    std::array<float, 2> level {}, peak {}, peakHold {};

    static constexpr int holdTicks = 60;
    static constexpr float decayFactor = 0.92f;

private:
    void timerCallback() override { decay(); }

    /** What one channel shows, in quarter pixels: a repaint is due only when this changes. */
    struct ChannelLook
    {
        int barTop = -1, peakY = -1;
        bool hot = false, peakHot = false;

        bool operator== (const ChannelLook& other) const noexcept
        {
            return barTop == other.barTop && peakY == other.peakY && hot == other.hot && peakHot == other.peakHot;
        }
    };
    using Look = std::array<ChannelLook, 2>;
    Look currentLook() const noexcept;

    Look lastPainted;
    bool paintedOnce = false;
    juce::Font scaleFont;
    std::array<juce::ColourGradient, 2> barGradients; // reused: only colours and points change
};
