/*
 * Builds the LEVELS panel. It holds captioned IN and OUT meters, the output gain knob with a dB
 * read-out in the header, the limiter switch, and input and width knobs. The read-out follows the
 * gain slider through a value callback installed before binding, and is set once more after
 * binding. resized takes every box from panelLayout::output.
 */
#include "OutputModuleComponent.h"

#include "PanelLayouts.h"
#include "ui/ThemeManager.h"
#include "ui/Typography.h"

OutputModuleComponent::OutputModuleComponent (juce::AudioProcessorValueTreeState& parameters)
    : ModulePanel ("LEVELS", false), bindings (parameters)
{
    inputMeter.setCaption ("IN");
    outputMeter.setCaption ("OUT");
    // This text is replaced at the end of the constructor by the bound gain's own value.
    gainReadout.setText ("-3.2 dB", juce::dontSendNotification);
    gainReadout.setFont (veltrane::typography::text());
    gainReadout.setColour (juce::Label::textColourId, ThemeManager::darkColors().textDim);
    gainReadout.getProperties().set (paletteRoleProperty, "textDim");
    gainReadout.setInterceptsMouseClicks (false, false);
    show ({ &inputMeter, &outputMeter, &gain, &limiter, &input, &width, &gainReadout });

    // Set before the attachment, so the value it writes on creation (a restored state, a preset
    // loaded before the window opened) reaches the read-out too.
    gain.slider.onValueChange = [this]
    { gainReadout.setText (readoutText (gain.slider.getValue()), juce::dontSendNotification); };

    bindings.knob (gain, veltrane::Param::outputGain, "Output gain");
    bindings.toggle (limiter, veltrane::Param::outputLimiter, "Peak limiter on the output, so the signal cannot clip");
    bindings.knob (input, veltrane::Param::inputGain, "Input gain, before every module");
    bindings.knob (width, veltrane::Param::outputWidth, "Stereo width of the output: 0 mono, 1 as it is, 2 twice as wide");
    // Set again because binding may leave the slider's value unchanged, and an unchanged slider
    // sends no value-change callback.
    gainReadout.setText (readoutText (gain.slider.getValue()), juce::dontSendNotification);
}

// Formats with one decimal and the unit, so -3.2 gives "-3.2 dB".
juce::String OutputModuleComponent::readoutText (double gainDb) { return juce::String (gainDb, 1) + " dB"; }

void OutputModuleComponent::resized()
{
    const auto layout = panelLayout::output (getWidth(), getHeight());
    title.setBounds (layout.title);
    gainReadout.setBounds (layout.readout);
    inputMeter.setBounds (layout.inputMeter);
    outputMeter.setBounds (layout.outputMeter);
    gain.setBounds (layout.gain);
    limiter.setBounds (layout.limiter);
    input.setBounds (layout.input);
    width.setBounds (layout.width);
}
