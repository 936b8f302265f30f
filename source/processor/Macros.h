#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <string_view>

/** The four macro choices ("eq.preset", "master.style", "motion.type", "delay.mode"): choosing
    an item writes the fields of its row, each write a complete gesture so that hosts record it.
    Macros run on the message thread only. A choice changed there runs its macro at once (a
    preset, the renderer's --set, a control); a choice a host changes on another thread (its
    audio thread's automation, an LV2 host's value) is noted atomically and carried out on the
    message thread by a timer a moment later, so the audio thread never writes parameters or
    calls gestures for a macro. */
class Macros final : private juce::AudioProcessorParameter::Listener,
                     private juce::Timer
{
public:
    static constexpr std::array<std::string_view, 4> parameterIds { "eq.preset", "master.style", "motion.type", "delay.mode" };
    static bool isMacroChoice (std::string_view parameterId) noexcept;

    explicit Macros (juce::AudioProcessorValueTreeState& state);
    ~Macros() override;

    /** While one lives (on any thread), no choice runs its macro: stored values are being
        written back, and a choice restored after its fields must not overwrite them. */
    class Hold
    {
    public:
        explicit Hold (Macros& macrosToHold) noexcept
            : macros (macrosToHold) { ++macros.holds; }
        ~Hold() { --macros.holds; }
        Hold (const Hold&) = delete;
        Hold& operator= (const Hold&) = delete;

    private:
        Macros& macros;
    };

    /** Called on the message thread after a macro has run (the LV2 wrapper learns what it wrote
        from a report with the next block). */
    std::function<void()> onMacroApplied;

    /** A choice took `plainValue`, on whatever thread changed it (the parameters' listener
        calls this). Other IDs are ignored. */
    void choiceChanged (const juce::String& parameterId, float plainValue);

    /** Carries out the choices noted on other threads; the timer calls it (message thread). */
    void runDeferredMacros();

    /** True while runDeferredMacros writes: those writes answer a host's change, not the user. */
    bool isCarryingOutDeferredMacros() const noexcept { return carryingOutDeferred; }

private:
    static constexpr int noChoice = -1;

    void timerCallback() override { runDeferredMacros(); }
    // The parameters' own listener, not the value tree's: a host's change on its audio thread
    // then takes no lock beyond the framework's own notification.
    void parameterValueChanged (int parameterIndex, float newValue) override;
    void parameterGestureChanged (int, bool) override {}
    void apply (std::size_t macro, int item);
    void write (veltrane::Param target, float plainValue);

    std::array<juce::RangedAudioParameter*, veltrane::numParameters> parameters {};
    std::array<juce::RangedAudioParameter*, parameterIds.size()> choices {};
    std::atomic<int> holds { 0 };
    bool carryingOutDeferred = false; // message thread

    // The item each choice last held (in parameterIds order), so that re-selecting the current
    // item writes nothing; and the item noted on another thread, waiting for the message thread.
    std::array<std::atomic<int>, parameterIds.size()> lastItem {};
    std::array<std::atomic<int>, parameterIds.size()> deferredItem {};

    JUCE_DECLARE_NON_COPYABLE (Macros)
};
