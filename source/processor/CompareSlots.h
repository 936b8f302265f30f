#pragma once

#include "Macros.h"
#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

/** A/B compare: two complete settings. The parameters are always the shown slot's settings;
    the other slot keeps its own until it is shown again. A slot never shown holds nothing, and
    showing it first takes the current settings into it. Message thread. */
class CompareSlots
{
public:
    CompareSlots (juce::AudioProcessorValueTreeState& state, Macros& macros, std::atomic<bool>& resetRequested);

    static constexpr int numSlots = 2;
    using Values = std::array<float, veltrane::numParameters>;

    /** 0 for A, 1 for B. */
    int getShown() const noexcept { return shown; }
    static juce::String slotName (int slot) { return slot == 0 ? "A" : "B"; }

    /** Keeps the current settings in the shown slot and writes `slot`'s (every one as a gesture,
        the macros held off, the engines cleared as a preset load clears them). */
    void show (int slot);
    /** The current settings into the slot not shown. */
    void copyToOther();
    /** Marks `slot` as shown without writing anything: undo puts the values back itself. */
    void setShown (int slot) noexcept;

    /** What `slot` holds: the current settings for the shown one. */
    Values getSlot (int slot) const;
    bool holdsSettings (int slot) const noexcept { return slot == shown || filled[static_cast<std::size_t> (slot)]; }

    /** Adds both slots and the shown one to a state being saved, and reads them back: every
        value as the shortest text that reads back as the same float. A state without them
        shows A, with B empty. */
    void write (juce::XmlElement& state) const;
    void restore (const juce::XmlElement& state);

    static constexpr const char* elementName = "COMPARE";

private:
    Values currentValues() const;

    juce::AudioProcessorValueTreeState& apvts;
    Macros& macros;
    std::atomic<bool>& resetRequested;
    std::array<std::atomic<float>*, veltrane::numParameters> rawValues {};
    std::array<Values, numSlots> values {};
    std::array<bool, numSlots> filled {};
    int shown = 0;
};
