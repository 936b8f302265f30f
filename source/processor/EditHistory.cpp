/*
 * Records parameter edits as undoable steps, each holding before and after values plus the loaded
 * preset record and shown compare slot on either side. User gestures arrive through the processor
 * listener: the first open gesture snapshots every value and the last to close compares against
 * it; other changes go through recordChange, which snapshots around a callback. push drops any
 * redo tail and caps the list at maxSteps, and position counts the steps currently applied. apply
 * writes a step forwards or backwards and restores what else it changed.
 */
#include "EditHistory.h"

#include "ParameterIds.h"
#include "PlainValue.h"

namespace
{
juce::String idOf (std::size_t parameter) { return veltrane::parameterId (static_cast<veltrane::Param> (parameter)); }
} // namespace

EditHistory::EditHistory (juce::AudioProcessor& processorToWatch, juce::AudioProcessorValueTreeState& state, Macros& macrosToHold, PresetManager& presetManager, CompareSlots& compareSlots, std::atomic<bool>& reset)
    : processor (processorToWatch), apvts (state), macros (macrosToHold), presets (presetManager), slots (compareSlots), resetRequested (reset)
{
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
    {
        rawValues[i] = apvts.getRawParameterValue (idOf (i));
        jassert (rawValues[i] != nullptr);
    }
    processor.addListener (this);
}

EditHistory::~EditHistory() { processor.removeListener (this); }

juce::String EditHistory::stepNameFor (veltrane::Param parameter)
{
    const auto& definition = veltrane::definition (parameter);
    const auto id = veltrane::parameterId (parameter);

    // A sphere's three coordinates are one control, named as the view names the sphere.
    if (id.startsWith ("zurovorez.") && (id.endsWith (".x") || id.endsWith (".y") || id.endsWith (".z")))
    {
        static const std::pair<const char*, const char*> spheres[] {
            { "dry", "Dry" }, { "voiceA", "Voice A" }, { "voiceB", "Voice B" }, { "dual", "Dual" }, { "delay", "Delay" }, { "shimmer", "Shimmer" }, { "core", "Core" }
        };
        const auto node = id.fromFirstOccurrenceOf (".", false, false).upToFirstOccurrenceOf (".", false, false);
        for (const auto& [key, name] : spheres)
            if (node == key)
                return juce::String (name) + " Sphere";
    }
    return juce::String (definition.name.data(), definition.name.size());
}

EditHistory::Values EditHistory::currentValues() const
{
    Values values {};
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        values[i] = rawValues[i]->load();
    return values;
}

bool EditHistory::isUsersGesture() const
{
    // The thread first: the rest is the message thread's own.
    return juce::MessageManager::existsAndIsCurrentThread() && ignoreDepth == 0 && ! macros.isCarryingOutDeferredMacros();
}

void EditHistory::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    if (! isUsersGesture() || ! juce::isPositiveAndBelow (parameterIndex, static_cast<int> (veltrane::numParameters)))
        return;

    // Only the first of overlapping gestures takes the snapshot, so the step is named after the
    // control touched first.
    if (openGestures++ == 0)
    {
        gestureBefore = currentValues();
        gestureParameter = static_cast<std::size_t> (parameterIndex);
    }
}

void EditHistory::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    // An end with no open gesture is dropped before the count is touched, and only the end that
    // closes the count builds a step.
    if (openGestures == 0 || ! isUsersGesture() || ! juce::isPositiveAndBelow (parameterIndex, static_cast<int> (veltrane::numParameters)) || --openGestures > 0)
        return;

    Step step;
    step.name = stepNameFor (static_cast<veltrane::Param> (gestureParameter));
    const auto after = currentValues();
    // Every parameter that moved during the gesture is kept, not only the one gestured.
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        if (after[i] != gestureBefore[i])
            step.changes.push_back ({ i, gestureBefore[i], after[i] });
    if (step.changes.empty())
        return;

    step.loadedBefore = step.loadedAfter = presets.getLoadedRecord();
    step.slotBefore = step.slotAfter = slots.getShown();
    step.endedAtMs = juce::Time::getMillisecondCounterHiRes();

    // A wheel burst or a run of arrow keys on one control is one step.
    if (position > 0 && position == steps.size())
    {
        auto& last = steps.back();
        if (last.changes.size() == 1 && step.changes.size() == 1 && last.changes.front().parameter == step.changes.front().parameter
            && last.loadedBefore == last.loadedAfter && step.endedAtMs - last.endedAtMs < mergeWindowMs)
        {
            last.changes.front().after = step.changes.front().after;
            last.endedAtMs = step.endedAtMs;
            // A burst that returns to where it began, 1000 up to 1100 and back, leaves no step at
            // all.
            if (last.changes.front().after == last.changes.front().before)
            {
                steps.pop_back();
                --position;
            }
            historyChanged.sendChangeMessage();
            return;
        }
    }
    push (std::move (step));
}

void EditHistory::recordChange (const juce::String& name, bool resetsEngines, const std::function<void()>& change)
{
    Step step;
    step.name = name;
    step.resetsEngines = resetsEngines;
    const auto before = currentValues();
    step.loadedBefore = presets.getLoadedRecord();
    step.slotBefore = slots.getShown();
    {
        // The Ignore scope keeps gesture callbacks raised inside change from recording steps of
        // their own.
        const Ignore ignore (*this);
        change();
    }
    const auto after = currentValues();
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        if (after[i] != before[i])
            step.changes.push_back ({ i, before[i], after[i] });
    step.loadedAfter = presets.getLoadedRecord();
    step.slotAfter = slots.getShown();
    step.endedAtMs = juce::Time::getMillisecondCounterHiRes();

    // A step is kept if any value, the loaded record or the shown slot changed.
    if (step.changes.empty() && step.loadedBefore == step.loadedAfter && step.slotBefore == step.slotAfter)
        return;
    push (std::move (step));
}

void EditHistory::push (Step&& step)
{
    // A new step discards the undone steps after position; past maxSteps the oldest is dropped.
    steps.erase (steps.begin() + static_cast<std::ptrdiff_t> (position), steps.end());
    steps.push_back (std::move (step));
    while (steps.size() > maxSteps)
        steps.pop_front();
    position = steps.size();
    historyChanged.sendChangeMessage();
}

void EditHistory::apply (const Step& step, bool forward)
{
    {
        const Ignore ignore (*this);
        const Macros::Hold holdMacros (macros);
        for (const auto& change : step.changes)
            if (auto* parameter = apvts.getParameter (idOf (change.parameter)))
                veltrane::writePlainValue (*parameter, forward ? change.after : change.before);
    }
    // The record and slot are only restored when the step changed them.
    if (step.loadedBefore != step.loadedAfter)
        presets.restoreLoadedRecord (forward ? step.loadedAfter : step.loadedBefore);
    if (step.slotBefore != step.slotAfter)
        slots.setShown (forward ? step.slotAfter : step.slotBefore);
    if (step.resetsEngines)
        resetRequested.store (true);
    historyChanged.sendChangeMessage();
}

bool EditHistory::undo()
{
    // Refused while a gesture is open, since its before snapshot would no longer match the values
    // undo writes.
    if (! canUndo() || openGestures > 0)
        return false;
    // steps[position - 1] is the last applied step: undo steps back then applies it reversed, and
    // redo applies steps[position] then steps forward.
    --position;
    apply (steps[position], false);
    return true;
}

bool EditHistory::redo()
{
    if (! canRedo() || openGestures > 0)
        return false;
    apply (steps[position], true);
    ++position;
    return true;
}

void EditHistory::clear()
{
    steps.clear();
    position = 0;
    historyChanged.sendChangeMessage();
}

juce::String EditHistory::getUndoName() const { return canUndo() ? steps[position - 1].name : juce::String(); }

juce::String EditHistory::getRedoName() const { return canRedo() ? steps[position].name : juce::String(); }
