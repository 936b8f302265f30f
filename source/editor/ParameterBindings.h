#pragma once

#include "processor/ParameterTable.h"
#include "ui/widgets/RuzeKnob.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

/** The attachments of one panel. Declare it after the widgets it binds, so it is destroyed
    first. Each bind also gives the widget its tooltip and an accessible title naming the
    parameter, so a screen reader says what the control is. */
class ParameterBindings
{
public:
    explicit ParameterBindings (juce::AudioProcessorValueTreeState& parameters)
        : apvts (parameters) {}

    void knob (RuzeKnob& knob, veltrane::Param parameter, const juce::String& tooltip);
    void comboBox (juce::ComboBox& box, veltrane::Param parameter, const juce::String& tooltip);
    void toggle (juce::Button& button, veltrane::Param parameter, const juce::String& tooltip);

    int size() const noexcept { return static_cast<int> (sliders.size() + boxes.size() + buttons.size()); }

    /** The property naming the parameter a widget is bound to (on the knob, box or button), so
        the window can be asked which widget sets what. */
    static constexpr const char* parameterIdProperty = "parameterId";

    /** What every knob's tooltip ends with: how to move it finely and how to type a value. */
    static constexpr const char* knobHint = "\nShift-drag or Shift-arrow keys: fine. Enter or right-click: type a value.";

private:
    juce::String accessibleTitle (const juce::String& parameterId) const;

    juce::AudioProcessorValueTreeState& apvts;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliders;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> boxes;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttons;
};
