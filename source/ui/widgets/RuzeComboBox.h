#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A combo box drawn by the editor's look-and-feel, its text centred-left. With onOpen set, a
    click opens that (a browser of its own) instead of the drop-down list. */
class RuzeComboBox : public juce::ComboBox
{
public:
    explicit RuzeComboBox (const juce::String& name)
        : juce::ComboBox (name)
    {
        setJustificationType (juce::Justification::centredLeft);
    }

    std::function<void()> onOpen;

    void showPopup() override
    {
        if (onOpen != nullptr)
        {
            onOpen();
            // The box counts itself open until its list closes; there is no list to close.
            hidePopup();
        }
        else
            juce::ComboBox::showPopup();
    }
};
