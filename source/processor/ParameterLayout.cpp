#include "PluginProcessor.h"

namespace
{
juce::String toJuceString (std::string_view text)
{
    return juce::String (text.data(), text.size());
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const veltrane::ParameterDefinition& definition)
{
    const auto id = juce::ParameterID { toJuceString (definition.id), 0 };
    const auto name = toJuceString (definition.name);

    switch (definition.kind)
    {
        case veltrane::ParameterKind::toggle:
            return std::make_unique<juce::AudioParameterBool> (id, name, definition.defaultValue > 0.5f);

        case veltrane::ParameterKind::choice:
            return std::make_unique<juce::AudioParameterChoice> (id,
                                                                 name,
                                                                 juce::StringArray::fromTokens (toJuceString (definition.choices), "|", {}),
                                                                 static_cast<int> (definition.defaultValue));

        case veltrane::ParameterKind::floating:
            break;
    }

    return std::make_unique<juce::AudioParameterFloat> (id,
                                                        name,
                                                        juce::NormalisableRange<float> (definition.minimum, definition.maximum, definition.step, definition.skew, false),
                                                        definition.defaultValue);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout VeltraneProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& definition : veltrane::parameterTable)
        layout.add (makeParameter (definition));

    return layout;
}
