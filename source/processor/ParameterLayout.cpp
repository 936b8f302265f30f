#include "ParameterText.h"
#include "PluginProcessor.h"

namespace
{
juce::String toJuceString (std::string_view text)
{
    return juce::String (text.data(), text.size());
}

/** The parameter's text with its unit, cut to what a host has room for (0: no limit). */
juce::String textFor (veltrane::Param p, float plainValue, int maximumLength)
{
    const auto text = veltrane::formatValue (p, plainValue);
    return maximumLength > 0 ? text.substring (0, maximumLength) : text;
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (veltrane::Param p)
{
    const auto& definition = veltrane::definition (p);
    const auto id = juce::ParameterID { toJuceString (definition.id), 0 };
    const auto name = toJuceString (definition.name);

    // Only the text conversions are ours; ranges, defaults and everything stored stay as they were.
    switch (definition.kind)
    {
        case veltrane::ParameterKind::toggle:
            return std::make_unique<juce::AudioParameterBool> (id,
                                                               name,
                                                               definition.defaultValue > 0.5f,
                                                               juce::AudioParameterBoolAttributes()
                                                                   .withStringFromValueFunction ([p] (bool on, int length)
                                                                                                 { return textFor (p, on ? 1.0f : 0.0f, length); })
                                                                   .withValueFromStringFunction ([p] (const juce::String& text)
                                                                                                 { return veltrane::parseValue (p, text) > 0.5f; }));

        case veltrane::ParameterKind::choice:
            return std::make_unique<juce::AudioParameterChoice> (id,
                                                                 name,
                                                                 juce::StringArray::fromTokens (toJuceString (definition.choices), "|", {}),
                                                                 static_cast<int> (definition.defaultValue),
                                                                 juce::AudioParameterChoiceAttributes()
                                                                     .withStringFromValueFunction ([p] (int index, int length)
                                                                                                   { return textFor (p, static_cast<float> (index), length); })
                                                                     .withValueFromStringFunction ([p] (const juce::String& text)
                                                                                                   { return static_cast<int> (veltrane::parseValue (p, text)); }));

        case veltrane::ParameterKind::floating:
            break;
    }

    return std::make_unique<juce::AudioParameterFloat> (id,
                                                        name,
                                                        juce::NormalisableRange<float> (definition.minimum, definition.maximum, definition.step, definition.skew, false),
                                                        definition.defaultValue,
                                                        juce::AudioParameterFloatAttributes()
                                                            .withStringFromValueFunction ([p] (float value, int length)
                                                                                          { return textFor (p, value, length); })
                                                            .withValueFromStringFunction ([p] (const juce::String& text)
                                                                                          { return veltrane::parseValue (p, text); }));
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout VeltraneProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        layout.add (makeParameter (static_cast<veltrane::Param> (i)));

    return layout;
}
