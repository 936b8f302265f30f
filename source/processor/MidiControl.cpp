/*
 * Carries MIDI Program Change and learned Control Change messages from the audio thread to the
 * parameters. handle() only stores into atomics: the last program number, and each bound
 * controller's latest value with a moved flag. applyPending, run by a 20 ms timer or by a caller,
 * takes those flags and writes the parameters under an EditHistory::Ignore. Bindings live in
 * parameterFor, one int per controller, which learn, bind and restore fill and write saves as XML.
 */
#include "MidiControl.h"

#include "ParameterIds.h"

MidiControl::MidiControl (juce::AudioProcessorValueTreeState& state, EditHistory& editHistory)
    : apvts (state), history (editHistory)
{
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        parameters[i] = apvts.getParameter (veltrane::parameterId (static_cast<veltrane::Param> (i)));
    // -1 marks a controller unbound; 0 would bind it to the first parameter.
    for (auto& binding : parameterFor)
        binding.store (noParameter);
    startTimer (20);
}

MidiControl::~MidiControl() { stopTimer(); }

void MidiControl::handle (const juce::MidiBuffer& midi) noexcept
{
    for (const auto event : midi)
    {
        // A program change needs two bytes and a controller three; shorter events are skipped.
        if (event.numBytes < 2)
            continue;
        // Masking off the channel makes every channel count.
        const auto status = event.data[0] & 0xF0;
        const auto first = event.data[1] & 0x7F;
        if (status == 0xC0)
            pendingProgram.store (first);
        else if (status == 0xB0 && event.numBytes >= 3 && first < numControllers)
        {
            // The compare-exchange takes the learning target once; the same event then moves the
            // newly bound parameter, because the binding check follows.
            if (auto target = learning.load(); target != noParameter && learning.compare_exchange_strong (target, noParameter))
            {
                bind (first, static_cast<veltrane::Param> (target));
                learned.store (true);
            }
            // Only the latest value per controller is kept, so several moves within one timer tick
            // make one write.
            if (parameterFor[static_cast<std::size_t> (first)].load() != noParameter)
            {
                controllerValue[static_cast<std::size_t> (first)].store (event.data[2] & 0x7F);
                controllerMoved[static_cast<std::size_t> (first)].store (true);
            }
        }
    }
}

void MidiControl::applyPending()
{
    // Covers both the program load and the controller writes, so neither becomes an edit step.
    const EditHistory::Ignore notAnEdit (history);
    // Only the last program change since the previous call is loaded.
    if (const auto program = pendingProgram.exchange (-1); program >= 0 && loadProgram != nullptr)
        loadProgram (program);

    for (std::size_t controller = 0; controller < numControllers; ++controller)
    {
        if (! controllerMoved[controller].exchange (false))
            continue;
        const auto target = parameterFor[controller].load();
        if (target == noParameter)
            continue;
        if (auto* parameter = parameters[static_cast<std::size_t> (target)])
        {
            // Each write is a complete gesture so hosts record it; a value of 64 becomes 64/127,
            // about 0.504 normalised.
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (static_cast<float> (controllerValue[controller].load()) / 127.0f);
            parameter->endChangeGesture();
        }
    }

    // Learning happens in handle() on the audio thread; the window hears of it only from here.
    if (learned.exchange (false))
        bindingsChanged.sendChangeMessage();
}

void MidiControl::learn (veltrane::Param parameter) noexcept { learning.store (static_cast<int> (parameter)); }

void MidiControl::forget (veltrane::Param parameter) noexcept
{
    for (auto& binding : parameterFor)
        if (binding.load() == static_cast<int> (parameter))
            binding.store (noParameter);
}

int MidiControl::controllerFor (veltrane::Param parameter) const noexcept
{
    for (int controller = 0; controller < numControllers; ++controller)
        if (parameterFor[static_cast<std::size_t> (controller)].load() == static_cast<int> (parameter))
            return controller;
    return -1;
}

void MidiControl::bind (int controller, veltrane::Param parameter) noexcept
{
    // A CC element without a number reads -1 and is ignored here.
    if (! juce::isPositiveAndBelow (controller, numControllers) || static_cast<std::size_t> (parameter) >= veltrane::numParameters)
        return;
    // Forgetting first keeps one controller per parameter; the store replaces the controller's old
    // parameter, keeping one parameter per controller.
    forget (parameter);
    parameterFor[static_cast<std::size_t> (controller)].store (static_cast<int> (parameter));
}

void MidiControl::write (juce::XmlElement& state) const
{
    // Old bindings are removed first so saving twice leaves one element; none is created without a
    // binding.
    state.deleteAllChildElementsWithTagName (elementName);
    juce::XmlElement* bindings = nullptr;
    for (int controller = 0; controller < numControllers; ++controller)
    {
        const auto target = parameterFor[static_cast<std::size_t> (controller)].load();
        if (target == noParameter)
            continue;
        if (bindings == nullptr)
            bindings = state.createNewChildElement (elementName);
        auto* binding = bindings->createNewChildElement ("CC");
        binding->setAttribute ("number", controller);
        binding->setAttribute ("id", veltrane::parameterId (static_cast<veltrane::Param> (target)));
    }
}

void MidiControl::restore (const juce::XmlElement& state)
{
    // Cleared before reading, so a state without the element leaves no bindings; unknown IDs are
    // skipped.
    for (auto& binding : parameterFor)
        binding.store (noParameter);
    const auto* bindings = state.getChildByName (elementName);
    if (bindings == nullptr)
        return;

    for (const auto* binding : bindings->getChildWithTagNameIterator ("CC"))
        if (const auto found = veltrane::findParameterIndex (binding->getStringAttribute ("id").toStdString()); found >= 0)
            bind (binding->getIntAttribute ("number", -1), static_cast<veltrane::Param> (found));
}
