/*
 * Binds widgets to parameters of the shared AudioProcessorValueTreeState. Each binder sets the
 * tooltip, accessible title and description, tags the widget with the parameter ID for later
 * lookup, and keeps the attachment that syncs the widget both ways. The attachments live as long
 * as this object does.
 */
#include "ParameterBindings.h"

#include "processor/ParameterIds.h"

juce::String ParameterBindings::accessibleTitle (const juce::String& parameterId) const
{
    auto* parameter = apvts.getParameter (parameterId);
    jassert (parameter != nullptr);
    // A missing parameter asserts in debug builds and falls back to the raw ID; names are cut to
    // 64 characters.
    return parameter != nullptr ? parameter->getName (64) : parameterId;
}

void ParameterBindings::knob (RuzeKnob& knob, veltrane::Param parameter, const juce::String& tooltip)
{
    const auto id = veltrane::parameterId (parameter);
    // Only knob tooltips get knobHint appended; the accessible description keeps the plain text.
    knob.slider.setTooltip (tooltip + knobHint);
    knob.slider.setTitle (accessibleTitle (id));
    knob.slider.setDescription (tooltip);
    // The ID goes on the knob rather than its slider, because MidiLearnMenu::attach reads it from
    // the knob.
    knob.getProperties().set (parameterIdProperty, id);
    sliders.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, id, knob.slider));
}

void ParameterBindings::comboBox (juce::ComboBox& box, veltrane::Param parameter, const juce::String& tooltip)
{
    const auto id = veltrane::parameterId (parameter);
    box.setTooltip (tooltip);
    box.setTitle (accessibleTitle (id));
    box.setDescription (tooltip);
    box.getProperties().set (parameterIdProperty, id);
    boxes.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (apvts, id, box));
}

void ParameterBindings::toggle (juce::Button& button, veltrane::Param parameter, const juce::String& tooltip)
{
    const auto id = veltrane::parameterId (parameter);
    button.setTooltip (tooltip);
    button.setTitle (accessibleTitle (id));
    button.setDescription (tooltip);
    button.getProperties().set (parameterIdProperty, id);
    buttons.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (apvts, id, button));
}
