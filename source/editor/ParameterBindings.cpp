#include "ParameterBindings.h"

juce::String ParameterBindings::accessibleTitle (const juce::String& parameterId) const
{
    auto* parameter = apvts.getParameter (parameterId);
    jassert (parameter != nullptr);
    return parameter != nullptr ? parameter->getName (64) : parameterId;
}

void ParameterBindings::knob (RuzeKnob& knob, const juce::String& parameterId, const juce::String& tooltip)
{
    knob.slider.setTooltip (tooltip);
    knob.slider.setTitle (accessibleTitle (parameterId));
    knob.slider.setDescription (tooltip);
    sliders.push_back (std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (apvts, parameterId, knob.slider));
}

void ParameterBindings::comboBox (juce::ComboBox& box, const juce::String& parameterId, const juce::String& tooltip)
{
    box.setTooltip (tooltip);
    box.setTitle (accessibleTitle (parameterId));
    box.setDescription (tooltip);
    boxes.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (apvts, parameterId, box));
}

void ParameterBindings::toggle (juce::Button& button, const juce::String& parameterId, const juce::String& tooltip)
{
    button.setTooltip (tooltip);
    button.setTitle (accessibleTitle (parameterId));
    button.setDescription (tooltip);
    buttons.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (apvts, parameterId, button));
}
