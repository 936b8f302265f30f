/*
 * Runs a stereo meter: feed raises each channel's level and peak to the new values, and the 33 ms
 * timer's decay scales them down, counting held peaks down first. levelToProportion maps values
 * onto a -60 to 0 dB bar, and barLayout gives the geometry that paint and the change test share.
 * To avoid needless paints, currentLook reduces the state to quarter-pixel rows and hot flags.
 * paint stores that look, and decay repaints only when the look differs.
 */
#include "LevelMeterComponent.h"

#include "ui/Typography.h"
#include "ui/VeltraneLookAndFeel.h"

#include <cmath>

namespace
{
constexpr float captionHeight = static_cast<float> (veltrane::typography::lineHeight);
constexpr float labelHalfHeight = 0.5f * captionHeight; // the end marks' labels reach this far past the bars
constexpr float silence = 0.001f; // -60 dB: the bottom of the meter
// On the 60 dB scale, -6 dB sits at (60 - 6) / 60 = 0.9.
constexpr float hotLevel = 0.9f; // proportion of -6 dB
constexpr int timerIntervalMs = 33;

struct ScaleMark
{
    const char* text;
    float fraction;
};
// Each fraction is the mark's distance down from the top: -24 dB lies 24 / 60 = 0.4 of the height
// down.
constexpr std::array<ScaleMark, 5> scaleMarks { { { "0", 0.0f }, { "-6", 0.1f }, { "-12", 0.2f }, { "-24", 0.4f }, { "-48", 0.8f } } };
} // namespace

LevelMeterComponent::LevelMeterComponent()
    : scaleFont (veltrane::typography::text())
{
    for (auto& gradient : barGradients)
    {
        // Two placeholder stops are added once, so paint can recolour stops 0 and 1 in place.
        gradient.isRadial = false;
        gradient.addColour (0.0, fixedColours::clear);
        gradient.addColour (1.0, fixedColours::clear);
    }

    startTimer (timerIntervalMs);
}

LevelMeterComponent::~LevelMeterComponent() { stopTimer(); }

void LevelMeterComponent::feed (float left, float right) noexcept
{
    const std::array<float, 2> values { left, right };
    for (std::size_t c = 0; c < 2; ++c)
    {
        const auto v = values[c];
        // Here values only raise level and peak; lowering is decay's work, so several feeds
        // between ticks keep the largest.
        if (v > level[c])
            level[c] = v;
        if (v > peak[c])
        {
            peak[c] = v;
            // A new peak restarts the hold: 60 ticks of 33 ms, about two seconds.
            peakHold[c] = static_cast<float> (holdTicks);
        }
    }
}

void LevelMeterComponent::decay() noexcept
{
    for (std::size_t c = 0; c < 2; ++c)
    {
        level[c] *= decayFactor;
        if (peakHold[c] > 0.0f)
            peakHold[c] -= 1.0f;
        else
            peak[c] *= decayFactor;
    }

    // A silent or steady meter costs nothing: only a visible change asks for a paint.
    if (showsSomethingNew())
        repaint();
}

float LevelMeterComponent::levelToProportion (float linear) noexcept
{
    // The negated test also catches NaN.
    const auto v = ! (linear > 0.0001f) ? 0.0001f : linear;
    const auto dB = std::max (20.0f * std::log10 (v), -100.0f);
    // Example: 0.5 is about -6.02 dB, giving 53.98 / 60, about 0.8997; anything under -60 dB
    // clamps to 0.
    return juce::jlimit (0.0f, 1.0f, (dB + 60.0f) / 60.0f);
}

LevelMeterComponent::BarLayout LevelMeterComponent::barLayout (int width, int height, bool hasCaption, bool reserveScale) noexcept
{
    const auto w = static_cast<float> (width);
    const auto h = static_cast<float> (height);
    const auto t = hasCaption ? captionHeight : 0.0f;
    const auto labels = drawsScaleLabels (width, reserveScale);

    // The scale has a column of its own, so the bars never cover it.
    BarLayout layout;
    // Example: a 60-wide meter with its scale gets (60 - 4 - 24) / 2 - 1 = 15 per bar, with bars
    // at x 2 and 19 and the scale column at 35.
    layout.barWidth = (w - 4.0f - (labels ? scaleWidth : 0.0f)) / 2.0f - 1.0f;
    // With labels, the bars are inset by half a label height, so the label centred on the top mark
    // stays inside the meter.
    layout.top = t + (labels ? labelHalfHeight : 2.0f);
    layout.height = h - t - (labels ? 2.0f * labelHalfHeight : 4.0f);
    layout.leftX = 2.0f;
    layout.rightX = layout.barWidth + 4.0f;
    layout.scaleX = layout.rightX + layout.barWidth + 1.0f;
    return layout;
}

LevelMeterComponent::Look LevelMeterComponent::currentLook() const noexcept
{
    const auto layout = barLayout (getWidth(), getHeight(), caption.isNotEmpty(), showScale);
    const auto quarterPixels = [&] (float proportion)
    { return juce::roundToInt (4.0f * layout.height * (1.0f - proportion)); };

    Look look;
    for (std::size_t c = 0; c < 2; ++c)
    {
        const auto n = levelToProportion (level[c]);
        // -1 marks an empty bar; quarter-pixel rows are never negative, so a bar vanishing still
        // counts as a change.
        look[c].barTop = n > 0.0f ? quarterPixels (n) : -1;
        look[c].hot = n > hotLevel;

        // This is the same silence test paint uses, so the change test and the drawing agree on
        // whether a peak mark shows.
        if (peak[c] > silence)
        {
            const auto np = levelToProportion (peak[c]);
            look[c].peakY = quarterPixels (np);
            look[c].peakHot = np > hotLevel;
        }
    }
    return look;
}

// Before the first paint there is nothing to compare against, so this reports a change.
bool LevelMeterComponent::showsSomethingNew() const noexcept { return ! paintedOnce || ! (currentLook() == lastPainted); }

void LevelMeterComponent::setCaption (const juce::String& text)
{
    if (caption == text)
        return;
    caption = text;
    repaint();
}

void LevelMeterComponent::paint (juce::Graphics& g)
{
    const auto& colours = paletteOf (*this);
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    g.setColour (colours.surface);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);
    g.setColour (colours.outline);
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 3.0f, 1.0f);

    const auto hasCaption = caption.isNotEmpty();
    if (hasCaption)
    {
        g.setColour (colours.text);
        g.setFont (veltrane::typography::strong());
        g.drawText (caption, juce::Rectangle<float> (0.0f, 0.0f, w, captionHeight), juce::Justification::centred, false);
    }

    const auto layout = barLayout (getWidth(), getHeight(), hasCaption, showScale);
    const std::array<float, 2> barX { layout.leftX, layout.rightX };

    for (std::size_t c = 0; c < 2; ++c)
    {
        const auto x = barX[c];
        const auto n = levelToProportion (level[c]);
        if (n > 0.0f)
        {
            const auto barTop = layout.top + layout.height * (1.0f - n);
            const auto k = n > hotLevel ? colours.accentMagenta : colours.accent.withAlpha (static_cast<juce::uint8> (0xD9));

            auto& gradient = barGradients[c];
            gradient.point1 = { x, barTop };
            gradient.point2 = { x, layout.top + layout.height };
            gradient.setColour (0, k);
            // Each bar fades from its colour at the top to 0x66 alpha at the foot, and turns
            // magenta above -6 dB.
            gradient.setColour (1, k.withAlpha (static_cast<juce::uint8> (0x66)));
            g.setGradientFill (gradient);
            g.fillRoundedRectangle (x, barTop, layout.barWidth, layout.height * n, 2.0f);
        }

        if (peak[c] > silence)
        {
            const auto np = levelToProportion (peak[c]);
            g.setColour (np > hotLevel ? colours.accentMagenta : colours.accentCyan);
            // The 2-pixel mark starts 1.5 pixels above the peak's row.
            g.fillRect (x, layout.top + layout.height * (1.0f - np) - 1.5f, layout.barWidth, 2.0f);
        }
    }

    if (drawsScaleLabels (getWidth(), showScale))
    {
        g.setColour (colours.textDim);
        g.setFont (scaleFont);
        for (const auto& mark : scaleMarks)
        {
            const auto y = layout.top + mark.fraction * layout.height;
            g.drawText (mark.text, juce::Rectangle<float> (layout.scaleX, y - labelHalfHeight, w - layout.scaleX - 1.0f, 2.0f * labelHalfHeight), juce::Justification::centredRight, false);
        }
    }

    // Records what this paint drew, so decay's next comparison is against what is on screen.
    lastPainted = currentLook();
    paintedOnce = true;
}
