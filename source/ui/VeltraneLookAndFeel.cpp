/*
 * Draws the editor's knobs, sliders, buttons, switches, combo boxes, labels, group outlines,
 * tooltips and pop-up bubbles in the window's own palette. The constructor takes the theme last
 * chosen in the process; setTheme copies the matching palette and refreshColors writes its
 * fourteen roles, plus the framework's widget colour IDs, into the look and feel's colour table so
 * that findColour and the inherited drawing follow the theme. Most draw methods read the copied
 * palette directly, while drawTooltip reads the colour table. A gradient and several paths are
 * kept as members and overwritten on each draw rather than rebuilt.
 */
#include "VeltraneLookAndFeel.h"

#include "ThemeManager.h"
#include "ui/Typography.h"

#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Alpha is a byte from 0 to 255, not a proportion: 0x80 gives about half opacity, 0x40 about a
// quarter.
juce::Colour withAlpha (juce::Colour colour, int alpha)
{
    return colour.withAlpha ((juce::uint8) alpha);
}
} // namespace

// The scratch gradient starts with exactly two clear stops, at 0 and 1, so that gradient() can
// later overwrite stops 0 and 1 in place without adding any.
VeltraneLookAndFeel::VeltraneLookAndFeel()
    : scratchGradient (fixedColours::clear, 0.0f, 0.0f, fixedColours::clear, 1.0f, 0.0f, false)
{
    // Top edge and tip of the arrow in units of the box: scaled to (8, 0.21 h) per combo box.
    comboArrow.addTriangle (0.0f, 0.0f, 8.0f, 0.0f, 4.0f, 1.0f);
    // A new window opens in whichever theme a switch in any window of this process last chose,
    // dark if none has switched yet.
    setTheme (ThemeManager::lastChosen());
}

void VeltraneLookAndFeel::setTheme (ThemeManager::Mode newMode)
{
    mode = newMode;
    // The palette is copied, so a later switch in another window leaves this one unchanged;
    // refreshColors must follow, or findColour keeps answering with the old theme.
    colours = ThemeManager::colorsFor (newMode);
    refreshColors();
}

const ThemeColors& paletteOf (const juce::Component& component)
{
    // A component whose look and feel is some other class gets the dark palette.
    if (const auto* lookAndFeel = dynamic_cast<const VeltraneLookAndFeel*> (&component.getLookAndFeel()))
        return lookAndFeel->palette();
    return ThemeManager::darkColors();
}

bool isLightTheme (const juce::Component& component)
{
    const auto* lookAndFeel = dynamic_cast<const VeltraneLookAndFeel*> (&component.getLookAndFeel());
    // A component without this look and feel counts as dark, matching paletteOf's fallback.
    return lookAndFeel != nullptr && lookAndFeel->isLight();
}

void VeltraneLookAndFeel::refreshColors()
{
    const auto& c = colours;
    // Each custom palette colour ID paired with its field, so that any component using this look
    // and feel can look a role up with findColour.
    const std::pair<PaletteColourIds, juce::Colour> roles[] {
        { backgroundColourId, c.background },
        { panelColourId, c.panel },
        { panelAltColourId, c.panelAlt },
        { surfaceColourId, c.surface },
        { surfaceRaisedColourId, c.surfaceRaised },
        { textColourId, c.text },
        { textDimColourId, c.textDim },
        { outlineColourId, c.outline },
        { accentColourId, c.accent },
        { accentBlueColourId, c.accentBlue },
        { accentCyanColourId, c.accentCyan },
        { accentMagentaColourId, c.accentMagenta },
        { accentPinkColourId, c.accentPink },
        { accentAltColourId, c.accentAlt },
    };
    for (const auto& [id, colour] : roles)
        setColour (id, colour);

    // Stock widget colour IDs, set so that parts drawn by the inherited drawing code also follow
    // the palette.
    setColour (juce::Slider::backgroundColourId, c.surface);
    setColour (juce::Slider::thumbColourId, c.accent);
    setColour (juce::Slider::trackColourId, withAlpha (c.accent, 0x99));
    setColour (juce::Slider::rotarySliderFillColourId, c.accent);
    setColour (juce::Slider::rotarySliderOutlineColourId, c.outline);

    setColour (juce::ComboBox::backgroundColourId, c.surface);
    setColour (juce::ComboBox::textColourId, c.text);
    setColour (juce::ComboBox::outlineColourId, c.outline);
    setColour (juce::ComboBox::arrowColourId, c.textDim);

    setColour (juce::PopupMenu::backgroundColourId, c.panel);
    setColour (juce::PopupMenu::textColourId, c.text);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, withAlpha (c.accent, 0x4C));

    setColour (juce::TextButton::buttonColourId, c.surface);
    setColour (juce::TextButton::buttonOnColourId, withAlpha (c.accent, 0x66));
    setColour (juce::TextButton::textColourOffId, c.textDim);
    setColour (juce::TextButton::textColourOnId, c.accent);

    setColour (juce::ToggleButton::textColourId, c.text);
    setColour (juce::ToggleButton::tickColourId, c.accent);
    setColour (juce::ToggleButton::tickDisabledColourId, c.textDim);

    setColour (juce::Label::textColourId, c.text);
    setColour (juce::GroupComponent::outlineColourId, c.outline);

    // The framework's own scheme would leave these light-on-dark in both themes: the menu's
    // highlighted and header rows, the slider value pop-up and tooltips follow the palette too.
    setColour (juce::PopupMenu::highlightedTextColourId, c.text);
    setColour (juce::PopupMenu::headerTextColourId, c.textDim);
    setColour (juce::BubbleComponent::backgroundColourId, c.panel);
    setColour (juce::BubbleComponent::outlineColourId, c.outline);
    setColour (juce::TooltipWindow::backgroundColourId, c.panel);
    setColour (juce::TooltipWindow::textColourId, c.text);
    setColour (juce::TooltipWindow::outlineColourId, c.outline);
}

const juce::Identifier& VeltraneLookAndFeel::accentOverrideId()
{
    static const juce::Identifier id { "accentOverride" };
    return id;
}

juce::Colour VeltraneLookAndFeel::rotaryAccentFor (const juce::Slider& slider)
{
    // Only a property that exists overrides the palette; when it does, the slider keeps that
    // accent in both themes.
    if (const auto* value = slider.getProperties().getVarPointer (accentOverrideId()))
        return juce::Colour::fromString (value->toString()); // skips anything but hex digits

    return paletteOf (slider).accent;
}

// Worked example for an 80 x 80 knob at the origin, taking 80 as not below smallKnobWidth: arc
// area 72 x 72 from (4, 4), centre (40, 40), arc radius 36; inset 6 leaves a 60 x 60 body of
// radius 30, a pointer 18 long and 2 thick, and a cap of radius 2.5. Both radii use the shorter
// side, so non-square bounds still give a round knob.
VeltraneLookAndFeel::KnobGeometry VeltraneLookAndFeel::knobGeometry (float x, float y, float width, float height) noexcept
{
    KnobGeometry k;
    k.isSmall = width < (float) smallKnobWidth;
    k.arcArea = { x + 4.0f, y + 4.0f, width - 8.0f, height - 8.0f };
    k.centre = k.arcArea.getCentre();
    k.arcRadius = 0.5f * juce::jmin (k.arcArea.getWidth(), k.arcArea.getHeight());
    k.bodyInset = k.isSmall ? 4.0f : 6.0f;
    const auto body = k.arcArea.reduced (k.bodyInset);
    k.bodyRadius = 0.5f * juce::jmin (body.getWidth(), body.getHeight());
    k.pointerLength = (k.isSmall ? 0.55f : 0.6f) * k.bodyRadius;
    k.pointerThickness = k.isSmall ? 1.5f : 2.0f;
    k.capRadius = k.isSmall ? 1.5f : 2.5f;
    return k;
}

// Radians clockwise from straight up, since drawRotarySlider takes x from sin and y from minus
// cos: position 0 gives 1.25π, pointing down-left; 0.5 gives 2π, straight up; 1 gives 2.75π,
// down-right. The pointer meets the end of the filled arc only when the slider's rotary range runs
// from 1.25π to 2.75π.
float VeltraneLookAndFeel::pointerAngle (float position) noexcept
{
    return 1.25f * pi + position * 1.5f * pi;
}

// Rewrites the single member gradient in place rather than building one per draw, relying on the
// two stops the constructor gave it. The returned reference is overwritten by the next call, so
// each caller hands it straight to setGradientFill.
const juce::ColourGradient& VeltraneLookAndFeel::gradient (juce::Colour colour1, juce::Point<float> point1, juce::Colour colour2, juce::Point<float> point2, bool radial)
{
    scratchGradient.point1 = point1;
    scratchGradient.point2 = point2;
    scratchGradient.isRadial = radial;
    scratchGradient.setColour (0, colour1);
    scratchGradient.setColour (1, colour2);
    return scratchGradient;
}

// The colour the button passes in is ignored; the fill comes from the button's state: toggled on
// shows the accent at 0x40 alpha, pressed darkens the surface, and hovering brightens whichever
// fill was chosen.
void VeltraneLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour, bool highlighted, bool down)
{
    juce::ignoreUnused (backgroundColour);
    const auto& c = colours;
    const bool on = button.getToggleState();

    auto fill = on ? withAlpha (c.accent, 0x40) : (down ? c.surface.darker (0.1f) : c.surface);
    if (highlighted)
        fill = fill.brighter (0.08f);

    // Inset half a pixel so the 1-pixel outline falls on whole pixels instead of blurring across
    // two.
    const auto area = button.getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (fill);
    g.fillRoundedRectangle (area, 5.0f);
    g.setColour (on ? withAlpha (c.accent, 0xB2) : c.outline);
    g.drawRoundedRectangle (area, 5.0f, 1.0f);

    if (on)
    {
        // A soft centre light fading out towards the corners.
        g.setGradientFill (gradient (withAlpha (c.accent, 0x26), area.getCentre(), fixedColours::clear, area.getTopLeft(), true));
        g.fillRoundedRectangle (area, 5.0f);
    }
}

void VeltraneLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down)
{
    juce::ignoreUnused (highlighted, down);
    g.setFont (veltrane::typography::title());
    // The colour comes from the palette, not from the TextButton text colour IDs set in
    // refreshColors, so changing those IDs does not change this text.
    g.setColour (button.getToggleState() ? colours.accent : colours.text);
    g.drawFittedText (button.getButtonText(), button.getLocalBounds(), juce::Justification::centred, 1);
}

// A 32 x 16 track at x = 2, centred vertically, holds a 13.44-pixel knob at x = 4 when off and
// 18.56 when on, 2 pixels in from either end (2 + 32 - 2 - 13.44 = 18.56); vertically 1.28 pixels
// in from top and bottom. The caption starts at x = 38, after the track, and dims unless hovered.
void VeltraneLookAndFeel::drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool highlighted, bool down)
{
    juce::ignoreUnused (down);
    const auto& c = colours;
    const bool on = button.getToggleState();
    const auto h = (float) button.getHeight();

    const juce::Rectangle<float> track { 2.0f, (h - 16.0f) * 0.5f, 32.0f, 16.0f };
    g.setColour (on ? withAlpha (c.accent, 0x59) : c.surface);
    g.fillRoundedRectangle (track, 8.0f);
    g.setColour (on ? c.accent : c.outline);
    g.drawRoundedRectangle (track, 8.0f, 1.0f);

    g.setColour (on ? c.accent : c.textDim);
    g.fillEllipse (on ? 18.56f : 4.0f, track.getY() + 1.28f, 13.44f, 13.44f);

    g.setFont (veltrane::typography::text());
    g.setColour (highlighted ? c.text : c.textDim);
    g.drawFittedText (button.getButtonText(), { 38, 0, button.getWidth() - 40, button.getHeight() }, juce::Justification::centredLeft, 1);
}

// Draws everything itself and ignores the passed button rectangle, so the arrow always sits from
// 16 to 8 pixels in from the right edge.
void VeltraneLookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW, int buttonH, juce::ComboBox& box)
{
    juce::ignoreUnused (isButtonDown, buttonX, buttonY, buttonW, buttonH, box);
    const auto& c = colours;
    const auto w = (float) width;
    const auto h = (float) height;

    g.setColour (c.surface);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);
    g.setColour (c.outline);
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 5.0f, 1.0f);

    // With d = 0.3 h around the middle e = 0.5 h: top edge at e - 0.3 d, tip at e + 0.4 d.
    const float d = 0.3f * h;
    const float e = 0.5f * h;
    const float top = e - 0.3f * d;
    g.setColour (c.textDim);
    // The unit triangle, 8 wide and 1 tall, is stretched only vertically, to 0.7 d = 0.21 h; e.g.
    // h = 30 gives d = 9, a top edge at 15 - 2.7 = 12.3 and a tip 6.3 lower, at 18.6.
    g.fillPath (comboArrow, juce::AffineTransform::scale (1.0f, 0.7f * d).translated (w - 16.0f, top));
}

void VeltraneLookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // Leaves 6 pixels on the left and 16 on the right, keeping the text clear of the arrow drawn
    // in the last 16 pixels.
    label.setBounds (6, 1, box.getWidth() - 22, box.getHeight() - 2);
    label.setFont (veltrane::typography::text());
}

void VeltraneLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    // While the label is being edited its editor shows the text, so nothing is drawn under it.
    if (label.isBeingEdited())
        return;

    // isEnabled() is false when the label or any parent is disabled.
    g.setColour (withAlpha (label.findColour (juce::Label::textColourId), label.isEnabled() ? 0xFF : 0x80));

    const auto font = getLabelFont (label);
    g.setFont (font);
    const auto area = label.getLocalBounds().reduced (2, 0);
    // As many lines as whole font heights fit, at least one: a 40-pixel label in a 14.5-pixel font
    // gets 2 lines, since 40 / 14.5 = 2.76 is truncated.
    const int lines = juce::jmax (1, (int) ((float) area.getHeight() / font.getHeight()));
    g.drawFittedText (label.getText(), area, label.getJustificationType(), lines, label.getMinimumHorizontalScale());
}

void VeltraneLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos, float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    // Only sliderPos is used: the track is inset 8 pixels at each end and the value bar is clamped
    // to it, so a position past either end never draws outside the track.
    juce::ignoreUnused (minSliderPos, maxSliderPos, slider);
    const auto& c = colours;
    const bool vertical = style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical
                          || style == juce::Slider::TwoValueVertical || style == juce::Slider::ThreeValueVertical;

    const auto fx = (float) x;
    const auto fy = (float) y;
    const auto w = (float) width;
    const auto h = (float) height;

    juce::Rectangle<float> track, value;
    juce::Point<float> thumb;

    // A vertical slider fills from the bottom of the track up to the thumb; a horizontal one from
    // the left end to the thumb.
    if (vertical)
    {
        const float cx = fx + 0.5f * w;
        track = { cx - 2.0f, fy + 8.0f, 4.0f, h - 16.0f };
        const float from = juce::jlimit (track.getY(), track.getBottom(), sliderPos);
        value = { track.getX(), from, 4.0f, track.getBottom() - from };
        thumb = { cx, sliderPos };
    }
    else
    {
        const float cy = fy + 0.5f * h;
        track = { fx + 8.0f, cy - 2.0f, w - 16.0f, 4.0f };
        const float to = juce::jlimit (track.getX(), track.getRight(), sliderPos);
        value = { track.getX(), track.getY(), to - track.getX(), 4.0f };
        thumb = { sliderPos, cy };
    }

    g.setColour (c.surface);
    g.fillRoundedRectangle (track, 2.0f);
    g.setColour (withAlpha (c.accent, 0xB2));
    g.fillRoundedRectangle (value, 2.0f);

    const auto thumbArea = juce::Rectangle<float> (14.0f, 14.0f).withCentre (thumb);
    // A vertical thumb is shaded radially from its centre out 7 pixels; a horizontal one linearly
    // from top to bottom across its 14 pixels.
    if (vertical)
        g.setGradientFill (gradient (c.surfaceRaised, thumb, c.surface, thumb.translated (-7.0f, 0.0f), true));
    else
        g.setGradientFill (gradient (c.surfaceRaised, thumb.translated (0.0f, -7.0f), c.surface, thumb.translated (0.0f, 7.0f), false));
    g.fillEllipse (thumbArea);
    g.setColour (c.accent);
    g.drawEllipse (thumbArea, 1.5f);
}

// Layers back to front: the whole arc in the outline colour, the filled part twice (a 6-pixel glow
// at 0x40 alpha under the 2.5-pixel line), a shadow offset by (2, 3), the shaded body, its rim,
// the pointer and the cap. The arcs use the slider's rotary angles; the pointer uses pointerAngle.
void VeltraneLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto& c = colours;
    const auto accent = rotaryAccentFor (slider);
    const auto k = knobGeometry ((float) x, (float) y, (float) width, (float) height);
    const auto m = k.centre;
    const juce::PathStrokeType arcStroke (2.5f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    // arcPath is a reused member, so it is cleared before each arc is added.
    arcPath.clear();
    arcPath.addCentredArc (m.x, m.y, k.arcRadius, k.arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (c.outline);
    g.strokePath (arcPath, arcStroke);

    arcPath.clear();
    // The filled arc ends at the same proportion of the range: start 1.25π, end 2.75π and position
    // 0.5 give an end of 2π.
    arcPath.addCentredArc (m.x, m.y, k.arcRadius, k.arcRadius, 0.0f, rotaryStartAngle, rotaryStartAngle + (rotaryEndAngle - rotaryStartAngle) * sliderPosProportional, true);
    g.setColour (withAlpha (accent, 0x40));
    g.strokePath (arcPath, juce::PathStrokeType (6.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (accent);
    g.strokePath (arcPath, arcStroke);

    const float r = k.bodyRadius;
    const auto body = juce::Rectangle<float> (2.0f * r, 2.0f * r).withCentre (m);
    g.setColour (fixedColours::knobShadow);
    g.fillEllipse (body.translated (2.0f, 3.0f));
    g.setGradientFill (gradient (c.surfaceRaised, { m.x - 0.3f * r, m.y - 0.4f * r }, c.surface, { m.x + 0.3f * r, m.y + 0.5f * r }, true));
    g.fillEllipse (body);
    g.setColour (withAlpha (c.surfaceRaised.brighter (0.15f), 0x99));
    g.drawEllipse (body.reduced (0.5f), 1.0f);

    const float angle = pointerAngle (sliderPosProportional);
    const juce::Point<float> tip { m.x + k.pointerLength * std::sin (angle), m.y - k.pointerLength * std::cos (angle) };
    g.setColour (accent);
    g.drawLine ({ m, tip }, k.pointerThickness);

    g.setColour (withAlpha (c.text, 0xB2));
    g.fillEllipse (juce::Rectangle<float> (2.0f * k.capRadius, 2.0f * k.capRadius).withCentre (m));
}

// The panel starts 8 pixels down so the 16-pixel title strip at y = 0 straddles its top edge; the
// strip is filled with the panel colour to cut the outline where the title sits. The strip is the
// text width plus 10, rounded up, from x = 10, and the text starts at x = 12; an empty title
// leaves the outline whole.
void VeltraneLookAndFeel::drawGroupComponentOutline (juce::Graphics& g, int width, int height, const juce::String& text, const juce::Justification& justification, juce::GroupComponent& group)
{
    juce::ignoreUnused (justification, group);
    const auto& c = colours;
    const auto w = (float) width;
    const auto h = (float) height;

    g.setColour (c.panel);
    g.fillRoundedRectangle (0.0f, 8.0f, w, h - 8.0f, 8.0f);
    g.setColour (c.outline);
    g.drawRoundedRectangle (0.5f, 8.5f, w - 1.0f, h - 9.0f, 8.0f, 1.0f);

    if (text.isEmpty())
        return;

    const auto font = veltrane::typography::title();
    const int t = (int) std::ceil (veltrane::fonts::stringWidth (font, text) + 10.0f);
    g.setColour (c.panel);
    g.fillRect (10, 0, t, 16);
    g.setFont (font);
    g.setColour (c.textDim);
    g.drawText (text, 12, 0, t, 16, juce::Justification::centredLeft, true);
}

namespace
{
// Shared by getTooltipBounds and drawTooltip, so the size reserved for a tooltip matches the text
// later drawn in it; lines are balanced in length within 400 pixels.
juce::TextLayout tooltipLayout (const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification (juce::Justification::centred);
    s.append (text, veltrane::typography::text(), colour);
    juce::TextLayout layout;
    layout.createLayoutWithBalancedLineLengths (s, 400.0f);
    return layout;
}
} // namespace

// Adds 16 pixels of width and 8 of height around the text. A pointer right of the area's centre
// puts the tip w + 12 to its left, otherwise 24 to its right; below the centre it goes h + 6
// above, otherwise 6 below; the result is then pulled inside parentArea.
juce::Rectangle<int> VeltraneLookAndFeel::getTooltipBounds (const juce::String& tipText, juce::Point<int> screenPos, juce::Rectangle<int> parentArea)
{
    const auto layout = tooltipLayout (tipText, colours.text);
    const auto w = (int) std::ceil (layout.getWidth() + 16.0f);
    const auto h = (int) std::ceil (layout.getHeight() + 8.0f);
    // Beside the pointer, on the side of the window with room.
    return juce::Rectangle<int> (screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                 screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6,
                                 w,
                                 h)
        .constrainedWithin (parentArea);
}

// The colours come from the colour table that refreshColors fills, not from the palette member, so
// a theme switch shows here only once refreshColors has run.
void VeltraneLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    const auto bounds = juce::Rectangle<int> (width, height).toFloat();
    g.setColour (findColour (juce::TooltipWindow::backgroundColourId));
    g.fillRoundedRectangle (bounds, 5.0f);
    g.setColour (findColour (juce::TooltipWindow::outlineColourId));
    g.drawRoundedRectangle (bounds.reduced (0.5f), 5.0f, 1.0f);
    tooltipLayout (text, findColour (juce::TooltipWindow::textColourId)).draw (g, bounds);
}

void VeltraneLookAndFeel::drawBubble (juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip, const juce::Rectangle<float>& body)
{
    juce::ignoreUnused (bubble);
    bubblePath.clear();
    // The body is inset half a pixel for a crisp outline; the arrow's base is at most 15 pixels
    // and at most a fifth of the body's width and height, so a small bubble keeps a proportionate
    // arrow.
    bubblePath.addBubble (body.reduced (0.5f), body.getUnion ({ tip.x, tip.y, 1.0f, 1.0f }), tip, 5.0f, juce::jmin (15.0f, body.getWidth() * 0.2f, body.getHeight() * 0.2f));

    g.setColour (colours.panel);
    g.fillPath (bubblePath);
    g.setColour (colours.outline);
    g.strokePath (bubblePath, juce::PathStrokeType (1.0f));
}

int VeltraneLookAndFeel::getSliderPopupPlacement (juce::Slider&)
{
    // Above the knob where there is room, so the pop-up never hides the caption below it.
    return juce::BubbleComponent::above | juce::BubbleComponent::below;
}

juce::PopupMenu::Options VeltraneLookAndFeel::getOptionsForComboBoxPopupMenu (juce::ComboBox& box, juce::Label& label)
{
    // Keeps the inherited menu options and changes only the row height, which comboMenuRowHeight
    // derives from the combo box label's height.
    return juce::LookAndFeel_V4::getOptionsForComboBoxPopupMenu (box, label).withStandardItemHeight (comboMenuRowHeight (label.getHeight()));
}
