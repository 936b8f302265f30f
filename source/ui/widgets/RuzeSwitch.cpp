/*
 * Paints an on/off switch as a rounded track with a sliding thumb and the caption to its right,
 * and sends right clicks to the context menu when it has items. The press and release handlers
 * test the same condition, so a menu click neither starts nor finishes a toggle in the base
 * button.
 */
#include "RuzeSwitch.h"

#include "ui/Typography.h"
#include "ui/VeltraneLookAndFeel.h"

RuzeSwitch::RuzeSwitch (const juce::String& name)
    : juce::ToggleButton (name)
{
    setTitle (name);
    // Kept for code that looks a switch's caption up as a label; the button draws the text.
    hiddenLabel.setText (name, juce::dontSendNotification);
}

void RuzeSwitch::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    juce::ignoreUnused (highlighted, down);
    const auto& c = paletteOf (*this);
    const bool on = getToggleState();
    const auto h = (float) getHeight();

    // The track is 28 x 14 pixels at x = 2, centred vertically. For a height of 24 it starts at y
    // = 5.
    const juce::Rectangle<float> track { 2.0f, (h - 14.0f) * 0.5f, 28.0f, 14.0f };
    g.setColour (on ? c.accent.withAlpha ((juce::uint8) 0x4C) : c.surface);
    g.fillRoundedRectangle (track, 7.0f);
    g.setColour (on ? c.accent : c.outline);
    // The outline is inset by half a pixel, so its one-pixel stroke covers exactly x 2 to 30, the
    // track's own width.
    g.drawRoundedRectangle (2.5f, track.getY() + 0.5f, 27.0f, 13.0f, 7.0f, 1.0f);

    // The thumb is 11.2 wide. Off, it spans 4 to 15.2; on, it spans 16.8 to 28. Either way it sits
    // two pixels inside the track's ends, and the 1.4 offset centres it in the 14-pixel height.
    const juce::Point<float> thumb { on ? 16.8f : 4.0f, track.getY() + 1.4f };
    g.setColour (on ? c.accent : c.textDim);
    g.fillEllipse (thumb.x, thumb.y, 11.2f, 11.2f);

    if (on)
    {
        g.setColour (c.accent.withAlpha ((juce::uint8) 0x80));
        // The halo reaches two pixels past the thumb on every side and is drawn over it at half
        // alpha.
        g.fillEllipse (thumb.x - 2.0f, thumb.y - 2.0f, 15.2f, 15.2f);
    }

    g.setFont (veltrane::typography::text());
    g.setColour (c.textDim);
    // The caption starts at 34, four pixels past the track's end, keeps a 2-pixel right margin and
    // is fitted to one line.
    g.drawFittedText (getButtonText(), { 34, 0, getWidth() - 36, getHeight() }, juce::Justification::centredLeft, 1);
}

void RuzeSwitch::mouseDown (const juce::MouseEvent& e)
{
    // Returning without calling the base keeps the button from arming a toggle on a menu click.
    if (e.mods.isPopupMenu() && contextMenu.hasItems())
    {
        contextMenu.show (*this);
        return;
    }
    juce::ToggleButton::mouseDown (e);
}

void RuzeSwitch::mouseUp (const juce::MouseEvent& e)
{
    // This swallows the matching release, so the base class never completes a click it did not see
    // start.
    if (e.mods.isPopupMenu() && contextMenu.hasItems())
        return;
    juce::ToggleButton::mouseUp (e);
}
