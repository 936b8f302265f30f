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
    /** One decay tick (the timer's work): levels x 0.92; held peaks count down, then x 0.92. */
    void decay() noexcept;

    /** Position of a linear level on the meter: 0 at -60 dB (and below), 1 at 0 dB, linear in dB. */
    static float levelToProportion (float linear) noexcept;

    void setCaption (const juce::String& text);
    void paint (juce::Graphics&) override;

    bool showScale = true;
    juce::String caption;
    std::array<float, 2> level {}, peak {}, peakHold {};

    static constexpr int holdTicks = 60;
    static constexpr float decayFactor = 0.92f;

private:
    void timerCallback() override { decay(); }
};
