#pragma once

#include "processor/MidiControl.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** Adds "Learn MIDI CC" and "Forget MIDI CC" to the right-click menu of every knob, list and
    switch under `root` that is bound to a parameter. */
namespace MidiLearnMenu
{
enum Item
{
    learnItem = 100, // KnobSlider::firstAddedItem
    forgetItem
};

void attach (juce::Component& root, MidiControl& midiControl);

/** The menu's items for `parameter`: learn (ticked while learning; choosing it again stops),
    and forget, enabled when a controller is bound, under a heading naming that controller. */
void addItems (juce::PopupMenu& menu, const MidiControl& midiControl, veltrane::Param parameter);
void choose (int item, MidiControl& midiControl, veltrane::Param parameter);
} // namespace MidiLearnMenu
