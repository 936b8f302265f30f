/*
 * Stores the peak levels and motion flag the editor's poll passes in, and paints the sphere view
 * as a single fill of the dark background.
 */
#include "ZurovorezComponent.h"

#include "ThemeManager.h"

ZurovorezComponent::ZurovorezComponent (juce::AudioProcessorValueTreeState& parameters)
    : apvts (parameters)
{
    // Opaque is set because paint fills every pixel, so JUCE need not paint whatever lies behind
    // the view.
    setOpaque (true);
}

void ZurovorezComponent::setLevels (float inputLeft, float outputLeft, float outputRight) noexcept
{
    inputLevel = inputLeft;
    outputLevelL = outputLeft;
    outputLevelR = outputRight;
}

void ZurovorezComponent::setMotionActive (bool active) noexcept { motionActive = active; }

void ZurovorezComponent::paint (juce::Graphics& g)
{
    // The view always draws in the dark palette.
    g.fillAll (ThemeManager::darkColors().background);
}
