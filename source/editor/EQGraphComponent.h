#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

/** A stylised drawing of the equaliser's four gains (not its exact response). */
class EQGraphComponent : public juce::Component
{
public:
    /** The drawn response in dB at a frequency for the four gains in dB. */
    static float responseAt (float frequencyHz, float lowGain, float midGain, float presenceGain, float highGain) noexcept;

    /** The curve's 201 points (20 Hz to 20 kHz, logarithmic) for a component of this size. */
    juce::Path makeCurve (int width, int height) const;

    /** Centres of the low, mid, presence and high handles for a component of this size. */
    std::array<juce::Point<float>, 4> handlePositions (int width, int height) const noexcept;

    /** The zero-dB line's row: the middle of the inset area, in whole pixels. */
    static int zeroLineY (int height) noexcept;

    void setGains (float low, float mid, float high, float presence);
    void paint (juce::Graphics&) override;

    float lowGain = 0, midGain = 0, highGain = 0, presenceGain = 0;

    static constexpr int numCurvePoints = 201;

private:
    void buildCurve (juce::Path& destination, int width, int height) const;
    void refreshPaths();

    // The drawn paths, rebuilt only when the gains or the size differ from these.
    juce::Path curveFill, wideStroke, thinStroke, curve;
    std::array<float, 4> builtGains {};
    int builtWidth = -1, builtHeight = -1;
};
