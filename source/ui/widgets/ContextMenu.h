#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The right-click menu of a control: the items the window adds to it (MIDI learn) and what
    choosing one does. Knobs, switches and lists carry one each. */
struct ContextMenu
{
    /** Adds the window's items (none set: the control has no menu of its own beyond its own). */
    std::function<void (juce::PopupMenu&)> addItems;
    /** Called with a chosen item's ID while the control lives. */
    std::function<void (int)> onItem;

    bool hasItems() const noexcept { return addItems != nullptr; }

    /** Shows `menu` with the window's items after what it holds, at `target`. */
    void show (juce::Component& target, juce::PopupMenu menu = {}, std::function<void (int)> ownItems = {}) const;
};
