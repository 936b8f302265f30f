/*
 * Tells LV2 and VST3 hosts every parameter value again at set moments, either at once on the
 * calling thread or, through reportPending, with the next block. It also undoes a host's replay of
 * stale values after a state restore. stateRestoreStarting and stateRestored must bracket the
 * restore: they take snapshots of the normalised values before and after it and arm
 * restoreWatchPending. blockStarting clears that flag, so the mend runs only in the first block
 * after a restore, and programChosen disarms it.
 */
#include "HostReporting.h"

#include <cmath>

// Each table parameter and the bypass are looked up once; later loops index parameterObjects
// without a null check, so every ID must exist in the tree.
HostReporting::HostReporting (juce::AudioProcessor& owner, juce::AudioProcessorValueTreeState& parameters, Macros& macroChoices)
    : processor (owner), macros (macroChoices)
{
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
    {
        const auto& id = veltrane::parameterTable[i].id;
        parameterObjects[i] = parameters.getParameter (juce::String (id.data(), id.size()));
        jassert (parameterObjects[i] != nullptr);
    }

    bypassParameter = parameters.getParameter ("bypass");
    jassert (bypassParameter != nullptr);
}

void HostReporting::reportAll()
{
    // Formats other than LV2 and VST3 hear nothing from here, whichever moment called this.
    if (! isLv2() && ! isVst3())
        return;

    // `bypass` is no parameter LV2 hosts know.
    for (auto* parameter : processor.getParameters())
        if (! isLv2() || parameter != bypassParameter)
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void HostReporting::prepared()
{
    if (isLv2())
        reportAll();
}

void HostReporting::programLoaded()
{
    if (isLv2())
        reportAll();
}

void HostReporting::macroApplied()
{
    if (isLv2())
        reportPending.store (true);
}

void HostReporting::stateRestoreStarting() noexcept
{
    // Cleared first, so a block that starts during the restore does not run the mend on
    // half-written snapshots.
    restoreWatchPending.store (false);
    for (std::size_t i = 0; i < parameterObjects.size(); ++i)
        valuesBeforeRestore[i].store (parameterObjects[i]->getValue(), std::memory_order_relaxed);
}

void HostReporting::stateRestored()
{
    for (std::size_t i = 0; i < parameterObjects.size(); ++i)
        restoredValues[i].store (parameterObjects[i]->getValue(), std::memory_order_relaxed);
    // Release pairs with the acquire exchange in blockStarting, so the audio thread sees the
    // restoredValues stores made before it.
    restoreWatchPending.store (true, std::memory_order_release);

    // A VST3 wrapper does not listen while it restores a state: the report waits for the block.
    if (isLv2())
        reportAll();
    else if (isVst3())
        reportPending.store (true);
}

void HostReporting::blockStarting()
{
    // The relaxed load skips the read-modify-write on almost every block; the exchange lets only
    // one block run the mend.
    if (restoreWatchPending.load (std::memory_order_relaxed) && restoreWatchPending.exchange (false, std::memory_order_acquire))
        restoreValuesReplayedOverAState();

    if (reportPending.load (std::memory_order_relaxed) && reportPending.exchange (false))
        reportAll();
}

void HostReporting::restoreValuesReplayedOverAState() noexcept
{
    // Values travel to hosts and back as normalised floats; a plain value's round trip through
    // its range may move the last bits, hence the small margin.
    constexpr float sameValue = 1.0e-6f;
    // Writing a restored choice back must not run its macro, which would overwrite its restored
    // fields.
    const Macros::Hold holdMacros (macros);
    for (std::size_t i = 0; i < parameterObjects.size(); ++i)
    {
        auto* parameter = parameterObjects[i];
        const auto now = parameter->getValue();
        const auto restored = restoredValues[i].load (std::memory_order_relaxed);
        // Example: 0.2 before the restore, 0.7 restored, 0.2 now goes back to 0.7; 0.5 now, a
        // host's own change, stands.
        if (std::abs (now - restored) > sameValue && std::abs (now - valuesBeforeRestore[i].load (std::memory_order_relaxed)) <= sameValue)
            parameter->setValueNotifyingHost (restored);
    }
}
