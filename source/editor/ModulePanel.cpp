/*
 * Implements the base of every module panel. It sets up the accent title and, when asked, the
 * enable switch, paints the rounded body with its status dot, and veils the body over the children
 * while the module is off. The switch's state-change callback keeps its "ON"/"OFF" text in step
 * and triggers the repaint that shows or removes the veil. Subclasses add their widgets with show
 * and fill lists with addChoiceItems.
 */
#include "ModulePanel.h"

#include "ui/Typography.h"
#include "ui/VeltraneLookAndFeel.h"

ModulePanel::ModulePanel (const juce::String& titleText, bool hasEnableSwitch)
    : hasEnable (hasEnableSwitch)
{
    title.setText (titleText, juce::dontSendNotification);
    title.setFont (veltrane::typography::title());
    title.setColour (juce::Label::textColourId, ThemeManager::darkColors().accent);
    // The colour set here is the dark theme's; the stored role lets a theme switch pick the right
    // colour again.
    title.getProperties().set (paletteRoleProperty, "accent");
    title.setInterceptsMouseClicks (false, false);
    addAndMakeVisible (title);

    if (hasEnable)
    {
        addAndMakeVisible (enableSwitch);
        // Whoever switches it (a click, a preset, the host), it says so and the panel follows.
        enableSwitch.onStateChange = [this]
        {
            const auto on = enableSwitch.getToggleState();
            // Only a real change of text repaints, so repeated notifications with the same state
            // do no work.
            if (enableSwitch.getButtonText() != (on ? "ON" : "OFF"))
            {
                enableSwitch.setButtonText (on ? "ON" : "OFF");
                repaint();
            }
        };
    }
}

juce::Rectangle<float> ModulePanel::statusDot() const
{
    // An empty switch bound means the switch has not been placed yet, so the dot falls back to the
    // corner; a 200-wide panel gets a 6 x 6 dot at x 188, y 5.
    if (hasEnable && ! enableSwitch.getBounds().isEmpty())
        return { static_cast<float> (enableSwitch.getX()) - 10.0f, static_cast<float> (enableSwitch.getBounds().getCentreY()) - 3.0f, 6.0f, 6.0f };
    return { static_cast<float> (getWidth()) - 12.0f, 5.0f, 6.0f, 6.0f };
}

void ModulePanel::paintOverChildren (juce::Graphics& g)
{
    if (! isSwitchedOff())
        return;
    // The body under the header row, veiled in the panel's own colour.
    const auto body = getLocalBounds().toFloat().withTrimmedTop (static_cast<float> (enableSwitch.getBottom() + 2)).reduced (1.0f);
    g.setColour (paletteOf (*this).panel.withAlpha (offVeilAlpha));
    g.fillRoundedRectangle (body, 7.0f);
}

void ModulePanel::makeListCaption (juce::Label& caption, const juce::String& text)
{
    caption.setText (text, juce::dontSendNotification);
    caption.setFont (veltrane::typography::text());
    caption.setJustificationType (juce::Justification::centred);
    caption.setColour (juce::Label::textColourId, ThemeManager::darkColors().textDim);
    caption.getProperties().set (paletteRoleProperty, "textDim");
    caption.setInterceptsMouseClicks (false, false);
}

void ModulePanel::show (std::initializer_list<juce::Component*> widgets)
{
    for (auto* widget : widgets)
        addAndMakeVisible (widget);
}

void ModulePanel::paint (juce::Graphics& g)
{
    const auto& colours = paletteOf (*this);
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (colours.panel);
    g.fillRoundedRectangle (bounds, 8.0f);
    g.setColour (colours.outline);
    g.drawRoundedRectangle (bounds.reduced (0.5f), 8.0f, 1.0f);
    // Off shows a dim dot; on shows the accent at 0xCC alpha.
    g.setColour (isSwitchedOff() ? colours.textDim : colours.accent.withAlpha (static_cast<juce::uint8> (0xCC)));
    g.fillEllipse (statusDot());
}

void addChoiceItems (juce::ComboBox& box, veltrane::Param choice)
{
    const auto items = veltrane::definition (choice).choices;
    // The parameter's choices arrive as one '|'-separated string. IDs start at 1, so "A|B|C" gives
    // A = 1, B = 2 and C = 3.
    const auto list = juce::StringArray::fromTokens (juce::String (items.data(), items.size()), "|", "");
    for (int i = 0; i < list.size(); ++i)
        box.addItem (list[i], i + 1);
}
