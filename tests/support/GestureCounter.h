/*
 * Listens to every parameter of the processor from construction until destruction, counting per
 * parameter index the gestures begun and ended and the value changes, and marking any change made
 * while that index has no open gesture.
 */
#pragma once

#include "processor/PluginProcessor.h"

#include <map>
#include <set>

/** Counts, per parameter index, the change gestures begun and ended, the value changes, and the
    changes made outside a gesture. */
struct GestureCounter : juce::AudioProcessorParameter::Listener
{
    explicit GestureCounter (VeltraneProcessor& p)
        : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }
    ~GestureCounter() override
    {
        /* Removal must happen before the processor goes away. */
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }

    void parameterValueChanged (int index, float) override
    {
        ++changes[index];
        /* The set holds one entry per index, so two begins on one index are closed by its first
           end. */
        if (open.count (index) == 0)
            ++changesOutsideGesture;
    }
    void parameterGestureChanged (int index, bool starting) override
    {
        ++(starting ? begun : ended)[index];
        if (starting)
            open.insert (index);
        else
            open.erase (index);
    }

    VeltraneProcessor& processor;
    std::map<int, int> begun, ended, changes;
    std::set<int> open;
    int changesOutsideGesture = 0;
};
