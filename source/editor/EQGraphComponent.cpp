/*
 * Draws an EQ curve for four band gains. responseAt sums one bell- or shelf-shaped weight per
 * band, buildCurve samples that sum on a log axis from 20 Hz to 20 kHz, and gainToY maps dB to
 * height around a zero line in the middle. setGains stores new gains and repaints only when they
 * change. paint calls refreshPaths, which rebuilds the curve, its fill and two strokes only when
 * the gains or the size differ from the last build. Each band also gets a handle at its own gain.
 */
#include "EQGraphComponent.h"

#include "ui/VeltraneLookAndFeel.h"

#include <cmath>

namespace
{
constexpr float inset = 2.0f;
constexpr float fullScaleDb = 12.0f;
constexpr float fullScaleHeight = 0.4f; // +-12 dB spans +-40 % of the height

// Where 200 Hz, 2 kHz, 5 kHz and 8 kHz fall on the 20 Hz .. 20 kHz log axis.
constexpr std::array<float, 4> handleFractions { 1.0f / 3.0f, 2.0f / 3.0f, 0.79931337f, 0.86735332f };

// The drawing area is the size less the 2-pixel inset on each side, and never negative.
float insetSize (int size) noexcept { return static_cast<float> (std::max (size - 4, 0)); }

// Boost moves the point up. For example, with y0 = 52 and h = 100, +12 dB gives 52 - 40 = 12 and
// -6 dB gives 72.
float gainToY (float gainDb, float y0, float h) noexcept { return y0 - (gainDb / fullScaleDb) * fullScaleHeight * h; }
} // namespace

// Each band's weight is 1 where the band acts and falls away around it. Low is 1/(1 + (f/200)^2):
// 0.5 at 200 Hz and near 1 below that. Mid and presence are bells that reach 1 at 2 kHz and 5 kHz,
// where their ratio is zero. High mirrors low: 0.5 at 8 kHz and near 1 above. So at 200 Hz with
// low = 6 dB, the low term adds 3 dB.
float EQGraphComponent::responseAt (float frequencyHz, float low, float mid, float presence, float high) noexcept
{
    const auto f = frequencyHz;
    const auto lowRatio = f / 200.0f;
    const auto midRatio = f / 2000.0f - 2000.0f / f;
    const auto presenceRatio = f / 5000.0f - 5000.0f / f;
    const auto highRatio = 8000.0f / f;

    return low / (1.0f + lowRatio * lowRatio) + mid / (1.0f + midRatio * midRatio) + presence / (1.0f + presenceRatio * presenceRatio)
           + high / (1.0f + highRatio * highRatio);
}

// This is the middle of the inset area: a height of 104 gives 2 + 50 = 52.
int EQGraphComponent::zeroLineY (int height) noexcept { return 2 + std::max (height - 4, 0) / 2; }

void EQGraphComponent::buildCurve (juce::Path& destination, int width, int height) const
{
    const auto w = insetSize (width);
    const auto h = insetSize (height);
    const auto y0 = static_cast<float> (zeroLineY (height));

    destination.clear();
    destination.preallocateSpace (3 * numCurvePoints + 8);

    for (int i = 0; i < numCurvePoints; ++i)
    {
        // t runs from 0 to 1 across the width. f = 20 x 1000^t puts 20 Hz at the left edge, 20 kHz
        // at the right and about 632 Hz in the middle.
        const auto t = static_cast<float> (i) / static_cast<float> (numCurvePoints - 1);
        const auto f = 20.0f * std::pow (1000.0f, t);
        const auto x = inset + t * w;
        const auto y = gainToY (responseAt (f, lowGain, midGain, presenceGain, highGain), y0, h);

        if (i == 0)
            destination.startNewSubPath (x, y);
        else
            destination.lineTo (x, y);
    }
}

juce::Path EQGraphComponent::makeCurve (int width, int height) const
{
    juce::Path path;
    buildCurve (path, width, height);
    return path;
}

// Each handle uses its band's own gain, not the summed curve, so where bands overlap a handle can
// sit off the line. The gains here are in handleFractions' order: low, mid, presence, high.
std::array<juce::Point<float>, 4> EQGraphComponent::handlePositions (int width, int height) const noexcept
{
    const auto w = insetSize (width);
    const auto h = insetSize (height);
    const auto y0 = static_cast<float> (zeroLineY (height));
    const std::array<float, 4> gains { lowGain, midGain, presenceGain, highGain };

    std::array<juce::Point<float>, 4> positions;
    for (std::size_t band = 0; band < positions.size(); ++band)
        positions[band] = { inset + handleFractions[band] * w, gainToY (gains[band], y0, h) };
    return positions;
}

// The arguments come as low, mid, high, presence, unlike responseAt's order of low, mid, presence,
// high. If all four are unchanged, nothing is stored and there is no repaint.
void EQGraphComponent::setGains (float low, float mid, float high, float presence)
{
    // Comparing as arrays: an exact "did anything change", without float == in our code.
    const std::array<float, 4> next { low, mid, high, presence };
    if (next == std::array<float, 4> { lowGain, midGain, highGain, presenceGain })
        return;

    lowGain = low;
    midGain = mid;
    highGain = high;
    presenceGain = presence;
    repaint();
}

void EQGraphComponent::refreshPaths()
{
    const std::array<float, 4> gains { lowGain, midGain, highGain, presenceGain };
    // The paths are cached, so a repaint with the same gains and size reuses them as they are.
    if (gains == builtGains && builtWidth == getWidth() && builtHeight == getHeight())
        return;

    builtGains = gains;
    builtWidth = getWidth();
    builtHeight = getHeight();

    buildCurve (curve, builtWidth, builtHeight);

    const auto y0 = static_cast<float> (zeroLineY (builtHeight));
    // The fill closes the curve down to the zero line at both ends, so it shades the area between
    // the curve and that line.
    curveFill = curve;
    curveFill.lineTo (inset + insetSize (builtWidth), y0);
    curveFill.lineTo (inset, y0);
    curveFill.closeSubPath();

    // Both strokes are outlines made once here, so paint only has to fill them. The wider one is
    // drawn fainter underneath the thin one and gives a glow.
    juce::PathStrokeType (3.0f).createStrokedPath (wideStroke, curve);
    juce::PathStrokeType (1.5f).createStrokedPath (thinStroke, curve);
}

void EQGraphComponent::paint (juce::Graphics& g)
{
    const auto& colours = paletteOf (*this);
    const auto w = insetSize (getWidth());
    const auto h = insetSize (getHeight());
    const auto y0 = zeroLineY (getHeight());

    g.setColour (colours.surface.withAlpha (static_cast<juce::uint8> (0x80)));
    g.fillRoundedRectangle (inset, inset, w, h, 4.0f);

    g.setColour (colours.outline);
    g.fillRect (inset, static_cast<float> (y0), w, 1.0f);

    // The paths are drawn after the background and zero line so the curve lies above them; the
    // handles come last, on top of everything.
    refreshPaths();

    g.setColour (colours.accent.withAlpha (static_cast<juce::uint8> (0x26)));
    g.fillPath (curveFill);
    g.setColour (colours.accent.withAlpha (static_cast<juce::uint8> (0x66)));
    g.fillPath (wideStroke);
    g.setColour (colours.accent);
    g.fillPath (thinStroke);

    for (const auto& centre : handlePositions (getWidth(), getHeight()))
    {
        g.setColour (colours.accentCyan);
        g.fillEllipse (centre.x - 3.5f, centre.y - 3.5f, 7.0f, 7.0f);
        g.setColour (colours.panel);
        g.fillEllipse (centre.x - 1.5f, centre.y - 1.5f, 3.0f, 3.0f);
    }
}
