/*
 * Wires MIDI learn into right-click menus. attach walks a component tree, and for each knob, list
 * or switch tagged with a parameter ID it installs callbacks. One callback adds the learn and
 * forget items, and the other routes the chosen item to MidiControl through choose. The item IDs
 * must start where the knob slider's own added items start.
 */
#include "MidiLearnMenu.h"

#include "ParameterBindings.h"
#include "ui/widgets/RuzeComboBox.h"
#include "ui/widgets/RuzeKnob.h"
#include "ui/widgets/RuzeSwitch.h"

namespace MidiLearnMenu
{
// The build fails if learnItem and the knob slider's first added item ever differ.
static_assert (static_cast<int> (learnItem) == static_cast<int> (KnobSlider::firstAddedItem));

void addItems (juce::PopupMenu& menu, const MidiControl& midiControl, veltrane::Param parameter)
{
    menu.addSeparator();
    // A negative controller means none is bound, so there is no heading and forget stays disabled.
    const auto controller = midiControl.controllerFor (parameter);
    if (controller >= 0)
        menu.addSectionHeader ("MIDI CC " + juce::String (controller));
    menu.addItem (learnItem, "Learn MIDI CC", true, midiControl.isLearning (parameter));
    menu.addItem (forgetItem, "Forget MIDI CC", controller >= 0);
}

void choose (int item, MidiControl& midiControl, veltrane::Param parameter)
{
    if (item == learnItem)
    {
        // Choosing learn again while this parameter is learning cancels instead of restarting.
        if (midiControl.isLearning (parameter))
            midiControl.cancelLearning();
        else
            midiControl.learn (parameter);
    }
    else if (item == forgetItem)
        midiControl.forget (parameter);
}

void attach (juce::Component& root, MidiControl& midiControl)
{
    // Knobs carry their parameter's ID on the knob, lists and switches on themselves.
    ContextMenu* menu = nullptr;
    // A knob's menu lives on its inner slider, while lists and switches own theirs; any other
    // component gets no menu but is still searched for children.
    if (auto* knob = dynamic_cast<RuzeKnob*> (&root))
        menu = &knob->slider.contextMenu;
    else if (auto* box = dynamic_cast<RuzeComboBox*> (&root))
        menu = &box->contextMenu;
    else if (auto* toggle = dynamic_cast<RuzeSwitch*> (&root))
        menu = &toggle->contextMenu;

    // The ID is read from the component itself, where ParameterBindings stored it. A negative
    // index, or a component without a menu, leaves that component unchanged.
    if (const auto index = veltrane::findParameterIndex (root.getProperties()[ParameterBindings::parameterIdProperty].toString().toStdString()); menu != nullptr && index >= 0)
    {
        const auto parameter = static_cast<veltrane::Param> (index);
        // Both lambdas keep midiControl by reference, so it must outlive every widget attached
        // here.
        menu->addItems = [&midiControl, parameter] (juce::PopupMenu& items)
        { addItems (items, midiControl, parameter); };
        menu->onItem = [&midiControl, parameter] (int item)
        { choose (item, midiControl, parameter); };
    }
    // The walk goes through the whole subtree, including the children of a widget that matched.
    for (auto* child : root.getChildren())
        attach (*child, midiControl);
}
} // namespace MidiLearnMenu
