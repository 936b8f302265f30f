#include "PluginProcessor.h"

namespace
{
juce::String toJuceString (std::string_view text)
{
    return juce::String (text.data(), text.size());
}

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const veltrane::ParameterSpec& spec)
{
    const auto id = juce::ParameterID { toJuceString (spec.id), 0 };
    const auto name = toJuceString (spec.name);

    switch (spec.kind)
    {
        case veltrane::ParameterKind::toggle:
            return std::make_unique<juce::AudioParameterBool> (id, name, spec.defaultValue > 0.5f);

        case veltrane::ParameterKind::choice:
            return std::make_unique<juce::AudioParameterChoice> (id,
                                                                 name,
                                                                 juce::StringArray::fromTokens (toJuceString (spec.choices), "|", {}),
                                                                 static_cast<int> (spec.defaultValue));

        case veltrane::ParameterKind::floating:
            break;
    }

    return std::make_unique<juce::AudioParameterFloat> (id,
                                                        name,
                                                        juce::NormalisableRange<float> (spec.minimum, spec.maximum, spec.step, spec.skew, false),
                                                        spec.defaultValue);
}
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout VeltraneProcessor::createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& spec : veltrane::parameterTable)
        layout.add (makeParameter (spec));

    return layout;
}
