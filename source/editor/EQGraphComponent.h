#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A stylised drawing of the equaliser's four gains (not its exact response). */
class EQGraphComponent : public juce::Component
{
public:
    /** The drawn response in dB at a frequency for the four gains in dB. */
    static float responseAt (float frequencyHz, float lowGain, float midGain, float presenceGain, float highGain) noexcept;

    /** The curve's 201 points (20 Hz to 20 kHz, logarithmic) for a component of this size. */
    juce::Path makeCurve (int width, int height) const;

    void setGains (float low, float mid, float high, float presence);
    void paint (juce::Graphics&) override;

    float lowGain = 0, midGain = 0, highGain = 0, presenceGain = 0;
};
