#include "TopBarComponent.h"

#include "processor/PluginProcessor.h"

TopBarComponent::TopBarComponent (VeltraneProcessor& p, juce::AudioProcessorValueTreeState& parameters)
    : processor (p), apvts (parameters)
{
    themeButton.setTooltip ("Switch between the dark and the light theme");
    themeButton.onClick = [this]
    {
        if (onThemeToggle)
            onThemeToggle();
    };
    addAndMakeVisible (themeButton);
    juce::ignoreUnused (processor, apvts);
}

void TopBarComponent::resized()
{
    themeButton.setBounds (getLocalBounds().removeFromRight (90).reduced (8, 22));
}
