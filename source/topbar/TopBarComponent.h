#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class VeltraneProcessor;

/** The bar across the top of the window. */
class TopBarComponent : public juce::Component
{
public:
    TopBarComponent (VeltraneProcessor& processor, juce::AudioProcessorValueTreeState& parameters);

    /** Called when the user asks for the other theme. */
    std::function<void()> onThemeToggle;

    void resized() override;

private:
    VeltraneProcessor& processor;
    juce::AudioProcessorValueTreeState& apvts;
    juce::TextButton themeButton { "THEME" };
};
