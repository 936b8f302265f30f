#pragma once

#include "ContextMenu.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A combo box drawn by the editor's look-and-feel, its text centred-left. With onOpen set, a
    click opens that (a browser of its own) instead of the drop-down list; with items in its
    context menu, a right click opens that menu. */
class RuzeComboBox : public juce::ComboBox
{
public:
    explicit RuzeComboBox (const juce::String& name)
        : juce::ComboBox (name)
    {
        setJustificationType (juce::Justification::centredLeft);
    }

    std::function<void()> onOpen;
    ContextMenu contextMenu;

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.mods.isPopupMenu() && contextMenu.hasItems())
            contextMenu.show (*this);
        else
            juce::ComboBox::mouseDown (e);
    }

    void mouseUp (const juce::MouseEvent& e) override
    {
        if (! (e.mods.isPopupMenu() && contextMenu.hasItems()))
            juce::ComboBox::mouseUp (e);
    }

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
