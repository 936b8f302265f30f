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
    /** One timer tick: reads what the ring holds that is new, then repaints if anything came
        (unless the strip was a flat silent line and stays one). */
    void poll();

    /** True when the last 512 points are all exactly zero: the strip is a flat line. */
    bool showsOnlySilence() const noexcept { return zeroRun >= numPoints; }

    void paint (juce::Graphics&) override;

    static constexpr int numPoints = 512;
    std::array<float, numPoints> ring {};
    int writeIndex = 0;

private:
    void timerCallback() override { poll(); }

    ScopeRing* source = nullptr;
    int zeroRun = numPoints; // newest points that are exactly zero (the ring starts silent)
    std::array<float, numPoints> incoming {};
    juce::Path path; // kept between paints
};
