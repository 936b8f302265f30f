#include "MidiLearnMenu.h"

#include "ParameterBindings.h"
#include "ui/widgets/RuzeKnob.h"

namespace MidiLearnMenu
{
namespace
{
    int parameterIndexFor (const juce::String& id)
    {
        for (std::size_t i = 0; i < veltrane::numParameters; ++i)
            if (id == juce::String (veltrane::parameterTable[i].id.data(), veltrane::parameterTable[i].id.size()))
                return static_cast<int> (i);
        return -1;
    }
} // namespace

static_assert (static_cast<int> (learnItem) == static_cast<int> (KnobSlider::firstAddedItem));

void addItems (juce::PopupMenu& menu, const MidiControl& midiControl, veltrane::Param parameter)
{
    menu.addSeparator();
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
    if (auto* knob = dynamic_cast<RuzeKnob*> (&root))
    {
        const auto index = parameterIndexFor (knob->getProperties()[ParameterBindings::parameterIdProperty].toString());
        if (index >= 0)
        {
            const auto parameter = static_cast<veltrane::Param> (index);
            knob->slider.addMenuItems = [&midiControl, parameter] (juce::PopupMenu& menu)
            { addItems (menu, midiControl, parameter); };
            knob->slider.onMenuItem = [&midiControl, parameter] (int item)
            { choose (item, midiControl, parameter); };
        }
    }
    for (auto* child : root.getChildren())
        attach (*child, midiControl);
}
} // namespace MidiLearnMenu
