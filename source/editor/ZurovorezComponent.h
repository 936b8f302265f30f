#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

/** The sphere view in the middle of the window. */
class ZurovorezComponent : public juce::Component
{
public:
    explicit ZurovorezComponent (juce::AudioProcessorValueTreeState& parameters);

    /** From the editor's 33 ms poll: input-left, output-left and output-right peak levels. */
    void setLevels (float inputLeft, float outputLeft, float outputRight) noexcept;
    /** From the editor's 33 ms poll: whether the motion module is on. */
    void setMotionActive (bool active) noexcept;

    void paint (juce::Graphics&) override;

private:
    juce::AudioProcessorValueTreeState& apvts;
    float inputLevel = 0, outputLevelL = 0, outputLevelR = 0;
    bool motionActive = false;
};
