/*
 * Keeps two full snapshots of every parameter for A/B comparison, read through raw value pointers
 * cached at construction. The shown slot is always read live, while the other lives in values.
 * show saves the live settings into the shown slot, seeds an unfilled target with a copy, writes
 * only differing values with the macros held, then raises the shared reset flag. write and restore
 * carry both slots in a COMPARE child of the saved state.
 */
#include "CompareSlots.h"

#include "ParameterIds.h"
#include "PlainValue.h"

#include <charconv>
#include <cmath>

namespace
{
juce::String idOf (std::size_t parameter) { return veltrane::parameterId (static_cast<veltrane::Param> (parameter)); }

juce::String exactText (float value)
{
    char text[32] {};
    // The last byte is held back for the terminator written after the digits; with no precision
    // given, to_chars writes the shortest text that reads back as the same float.
    const auto result = std::to_chars (std::begin (text), std::end (text) - 1, value);
    *result.ptr = 0;
    return text;
}

bool readExact (const juce::String& text, float& value)
{
    const auto utf8 = text.toStdString();
    float parsed = 0.0f;
    const auto result = std::from_chars (utf8.data(), utf8.data() + utf8.size(), parsed);
    // A parse error or a non-finite result such as an infinity leaves value untouched and reports
    // failure.
    if (result.ec != std::errc() || ! std::isfinite (parsed))
        return false;
    value = parsed;
    return true;
}
} // namespace

CompareSlots::CompareSlots (juce::AudioProcessorValueTreeState& state, Macros& macrosToHold, std::atomic<bool>& reset)
    : apvts (state), macros (macrosToHold), resetRequested (reset)
{
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
    {
        // Index i is cast to Param here and indexes parameterTable in restore, so the table and
        // the enum share one order.
        rawValues[i] = apvts.getRawParameterValue (idOf (i));
        jassert (rawValues[i] != nullptr);
    }
}

CompareSlots::Values CompareSlots::currentValues() const
{
    Values current {};
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        current[i] = rawValues[i]->load();
    return current;
}

CompareSlots::Values CompareSlots::getSlot (int slot) const
{
    // The stored copy of the shown slot is only refreshed when another slot is shown, so it is
    // read from the parameters instead.
    return slot == shown ? currentValues() : values[static_cast<std::size_t> (slot)];
}

void CompareSlots::show (int slot)
{
    if (slot == shown || ! juce::isPositiveAndBelow (slot, numSlots))
        return;

    const auto next = static_cast<std::size_t> (slot);
    // Example, first switch from A to B: A takes the live values, B is unfilled and takes a copy
    // of A, so nothing differs below and only the reset flag is raised.
    values[static_cast<std::size_t> (shown)] = currentValues();
    filled[static_cast<std::size_t> (shown)] = true;
    if (! filled[next])
    {
        values[next] = values[static_cast<std::size_t> (shown)];
        filled[next] = true;
    }
    shown = slot;

    // The bypass is the user's switch, not part of a sound.
    const Macros::Hold holdMacros (macros);
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
    {
        // Skipping unchanged values keeps a switch from writing every parameter.
        if (static_cast<veltrane::Param> (i) == veltrane::Param::bypass || rawValues[i]->load() == values[next][i])
            continue;
        if (auto* parameter = apvts.getParameter (idOf (i)))
            veltrane::writePlainValue (*parameter, values[next][i]);
    }
    resetRequested.store (true);
}

void CompareSlots::copyToOther()
{
    // With two slots, 1 - shown is always the slot not shown.
    const auto other = static_cast<std::size_t> (1 - shown);
    values[other] = currentValues();
    filled[other] = true;
}

void CompareSlots::setShown (int slot) noexcept
{
    if (juce::isPositiveAndBelow (slot, numSlots))
        shown = slot;
}

void CompareSlots::write (juce::XmlElement& state) const
{
    // Old COMPARE elements go first, so saving twice into one state leaves a single one.
    state.deleteAllChildElementsWithTagName (elementName);
    // Until B has been used the state is as it always was.
    if (shown == 0 && ! filled[1])
        return;

    auto* compare = state.createNewChildElement (elementName);
    compare->setAttribute ("shown", slotName (shown));
    for (int slot = 0; slot < numSlots; ++slot)
    {
        // An unfilled slot that is not shown is left out, so restore leaves it empty.
        if (! holdsSettings (slot))
            continue;
        auto* element = compare->createNewChildElement ("SLOT");
        element->setAttribute ("name", slotName (slot));
        const auto slotValues = getSlot (slot);
        for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        {
            auto* value = element->createNewChildElement ("VALUE");
            value->setAttribute ("id", idOf (i));
            value->setAttribute ("value", exactText (slotValues[i]));
        }
    }
}

void CompareSlots::restore (const juce::XmlElement& state)
{
    filled = {};
    shown = 0;
    const auto* compare = state.getChildByName (elementName);
    if (compare == nullptr)
        return;

    // Any shown text other than B, including none, selects A.
    shown = compare->getStringAttribute ("shown") == "B" ? 1 : 0;
    for (const auto* element : compare->getChildWithTagNameIterator ("SLOT"))
    {
        const auto name = element->getStringAttribute ("name");
        if (name != "A" && name != "B")
            continue;

        // A slot starts from the defaults, so that a value missing or unreadable in it is one a
        // parameter can take.
        const auto slot = static_cast<std::size_t> (name == "B" ? 1 : 0);
        for (std::size_t i = 0; i < veltrane::numParameters; ++i)
            values[slot][i] = veltrane::parameterTable[i].defaultValue;
        for (const auto* value : element->getChildWithTagNameIterator ("VALUE"))
        {
            const auto found = veltrane::findParameterIndex (value->getStringAttribute ("id").toStdString());
            auto parsed = 0.0f;
            // An unknown id or unreadable text keeps the default; anything read is clamped, so
            // with a maximum of 1 the text 1.5 becomes 1.
            if (found < 0 || ! readExact (value->getStringAttribute ("value"), parsed))
                continue;
            const auto i = static_cast<std::size_t> (found);
            values[slot][i] = juce::jlimit (veltrane::parameterTable[i].minimum, veltrane::parameterTable[i].maximum, parsed);
        }
        filled[slot] = true;
    }
}
