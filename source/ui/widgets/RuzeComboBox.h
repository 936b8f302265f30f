#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A combo box drawn by the editor's look-and-feel, its text centred-left. */
class RuzeComboBox : public juce::ComboBox
{
public:
    explicit RuzeComboBox (const juce::String& name)
        : juce::ComboBox (name)
    {
        setJustificationType (juce::Justification::centredLeft);
    }
};
