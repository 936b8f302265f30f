#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class ScopeRing;

/** A waveform strip of the newest 512 points the processor publishes through its scope ring.
    Its 33 ms timer copies what is new and repaints; nothing else touches the audio thread. */
class WaveScopeComponent : public juce::Component, private juce::Timer
{
public:
    WaveScopeComponent();
    ~WaveScopeComponent() override;

    /** The ring to read (the processor's); null draws a flat line. */
    void setSource (ScopeRing* scopeRing) noexcept { source = scopeRing; }

    /** Appends samples to the 512-point ring (oldest first). */
    void append (const float* samples, int count) noexcept;
    /** One timer tick: reads what the ring holds that is new, then repaints if anything came. */
    void poll();

    void paint (juce::Graphics&) override;

    static constexpr int numPoints = 512;
    std::array<float, numPoints> ring {};
    int writeIndex = 0;

private:
    void timerCallback() override { poll(); }

    ScopeRing* source = nullptr;
    std::array<float, numPoints> incoming {};
    juce::Path path; // kept between paints
};
