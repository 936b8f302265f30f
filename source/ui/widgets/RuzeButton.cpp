/*
 * Draws a glassy button in layers: a three-stop body gradient, an outline, an optional pulsing
 * glow, a gloss band and a foot shade, then an icon or the label text. A timer started by
 * setPulseClockRunning advances pulsePhase each tick and repaints; paintButton turns that phase
 * into a 0 to 1 strength that brightens the body and fades the glow. The body path, both gradients
 * and the glow image are kept between paints and rebuilt only when the size, corner or colour
 * changes. The accent follows the window's palette through lookAndFeelChanged.
 */
#include "RuzeButton.h"

#include "ui/Typography.h"
#include "ui/VeltraneLookAndFeel.h"

#include <cmath>

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;
// A slow breath (a third of a pulse a second or so) looks as smooth at 15 frames a second as at
// 30, for half the drawing.
constexpr int pulseIntervalMs = 66;
// The phase step assumes 15 ticks a second.
constexpr float ticksPerSecond = 15.0f;
} // namespace

RuzeButton::RuzeButton (const juce::String& name)
    : juce::TextButton (name)
    , accent (ThemeManager::darkColors().accent)
    , bodyGradient (fixedColours::clear, 0.0f, 0.0f, fixedColours::clear, 0.0f, 1.0f, false)
    , sheenGradient (fixedColours::clear, 0.0f, 0.0f, fixedColours::clear, 0.0f, 1.0f, false)
{
    // The middle stop gives the body gradient three stops (0, 0.55, 1), which paintButton sets by
    // index 0 to 2.
    bodyGradient.addColour (0.55, fixedColours::clear);
}

void RuzeButton::lookAndFeelChanged()
{
    accent = paletteOf (*this).accent;
    repaint();
}

RuzeButton::~RuzeButton()
{
    // No tick may reach a half-destroyed button.
    stopTimer();
}

void RuzeButton::setPulseClockRunning (bool shouldRun)
{
    if (shouldRun)
        startTimer (pulseIntervalMs);
    else
        stopTimer();
}

void RuzeButton::advancePulse()
{
    // At the default 0.5 pulses a second, each tick adds 0.5 / 15 × 2π ≈ 0.21 radians, so one
    // pulse takes 30 ticks, about 2 seconds at 66 ms.
    pulsePhase += pulseRate * (1.0f / ticksPerSecond) * twoPi;
    while (pulsePhase >= twoPi)
        pulsePhase -= twoPi;
    repaint();
}

juce::Colour RuzeButton::baseColour() const noexcept
{
    // Any customColour with alpha below 0xFF falls back to the palette accent.
    return customColour.getAlpha() == 0xFF ? customColour : accent;
}

void RuzeButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    const auto& c = paletteOf (*this);
    // The one-pixel inset keeps the 1-pixel outline inside the component; a button 2 pixels or
    // less across gives an empty area and draws nothing.
    const float w = (float) juce::jmax (getWidth() - 2, 0);
    const float h = (float) juce::jmax (getHeight() - 2, 0);
    const juce::Rectangle<float> area { 1.0f, 1.0f, w, h };
    if (area.isEmpty())
        return;

    const auto b = baseColour();
    // A pill's corner is half the height: 12 for a 24-pixel body.
    const float corner = shape == 1 ? 0.5f * h : 5.0f;
    // p runs from 0 to 1 with the phase: 0.5 at phase 0, 1 at π/2.
    const float p = pulsing ? 0.5f + 0.5f * std::sin (pulsePhase) : 0.0f;
    const bool on = getToggleState();

    // The path is rebuilt only when the area or corner changes.
    if (area != bodyArea || std::abs (corner - bodyCorner) > 1.0e-4f)
    {
        body.clear();
        body.addRoundedRectangle (area, corner);
        bodyArea = area;
        bodyCorner = corner;
    }

    // Body: three stops down the button.
    juce::Colour top, middle, bottom;
    if (on)
    {
        top = b.withAlpha ((juce::uint8) 0x66);
        middle = b.withAlpha ((juce::uint8) 0x33);
        bottom = b.withAlpha ((juce::uint8) 0x1A);
    }
    else
    {
        top = c.surface.brighter (0.22f);
        middle = c.surface;
        bottom = c.surface.darker (0.28f);
        if (down)
        {
            top = top.darker (0.1f);
            bottom = bottom.darker (0.1f);
        }
        if (highlighted)
        {
            top = top.brighter (0.05f);
            middle = middle.brighter (0.03f);
        }
    }
    if (pulsing)
    {
        top = top.brighter (0.2f * p);
        middle = middle.brighter (0.1f * p);
        bottom = bottom.brighter (0.1f * p);
    }
    bodyGradient.point1 = area.getTopLeft();
    bodyGradient.point2 = area.getBottomLeft();
    bodyGradient.setColour (0, top);
    bodyGradient.setColour (1, middle);
    bodyGradient.setColour (2, bottom);
    g.setGradientFill (bodyGradient);
    g.fillPath (body);

    // While pulsing, the outline's alpha follows p from 0.55 to 0.9.
    if (pulsing)
        g.setColour (b.withAlpha (0.55f + 0.35f * p));
    else
        g.setColour ((on ? b : c.outline).withAlpha ((juce::uint8) 0xD9));
    g.strokePath (body, juce::PathStrokeType (1.0f));

    if (pulsing)
    {
        // Blurring is costly: the glow is blurred once and faded with the pulse.
        if (! glowImage.isValid() || glowImage.getWidth() != getWidth() || glowImage.getHeight() != getHeight() || glowColour != b)
        {
            glowImage = juce::Image (juce::Image::ARGB, juce::jmax (1, getWidth()), juce::jmax (1, getHeight()), true);
            juce::Graphics glowGraphics (glowImage);
            juce::DropShadow (b.withAlpha (0.3f), 14, {}).drawForPath (glowGraphics, body);
            juce::DropShadow (b.withAlpha (0.55f), 6, {}).drawForPath (glowGraphics, body);
            glowColour = b;
        }
        // The cached glow fades with the pulse, from 0.45 to 0.9 opacity.
        g.setOpacity (0.45f + 0.45f * p);
        g.drawImageAt (glowImage, 0, 0);
        g.setOpacity (1.0f);
    }

    // Gloss over the upper part.
    const juce::Rectangle<float> gloss { area.getX() + 3.0f, area.getY() + 2.5f, w - 6.0f, juce::jmin (0.42f * h, h) - 3.0f };
    // With h = 30 the gloss is 0.42 × 30 - 3 = 9.6 pixels high; below about 7 pixels of height it
    // is empty and skipped.
    if (! gloss.isEmpty())
    {
        sheenGradient.point1 = gloss.getTopLeft();
        sheenGradient.point2 = gloss.getBottomLeft();
        sheenGradient.setColour (0, fixedColours::buttonGloss);
        sheenGradient.setColour (1, fixedColours::buttonGloss.withAlpha ((juce::uint8) 0));
        g.setGradientFill (sheenGradient);
        g.fillRoundedRectangle (gloss, corner);
    }

    // Foot shade over the lower 30 %, kept inside the body's outline.
    {
        const auto foot = area.withTop (area.getY() + 0.7f * h);
        const juce::Graphics::ScopedSaveState state (g);
        // Clipping to the lower rectangle and filling the whole body path shades only the foot
        // while following the rounded corners.
        g.reduceClipRegion (foot.getSmallestIntegerContainer());
        sheenGradient.point1 = foot.getTopLeft();
        sheenGradient.point2 = foot.getBottomLeft();
        sheenGradient.setColour (0, fixedColours::buttonShade.withAlpha ((juce::uint8) 0));
        sheenGradient.setColour (1, fixedColours::buttonShade);
        g.setGradientFill (sheenGradient);
        g.fillPath (body);
    }

    const auto content = on ? b : (highlighted ? c.text : c.textDim);

    if (iconPainter)
    {
        // For a 40 × 24 body the icon square is 24 × 0.55 = 13.2 pixels, centred on the body.
        const float side = juce::jmin (w, h) * iconScale;
        iconPainter (g, juce::Rectangle<float> (side, side).withCentre (area.getCentre()), content);
        return;
    }

    g.setColour (content);
    g.setFont (veltrane::typography::title());
    // Without labelText the button's name is drawn, fitted to one line.
    g.drawFittedText (labelText.isNotEmpty() ? labelText : getName(), getLocalBounds(), juce::Justification::centred, 1);
}
