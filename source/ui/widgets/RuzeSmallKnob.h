#pragma once

#include "RuzeKnob.h"

/** The compact knob: a smaller caption; the body size follows the width like every knob. */
class RuzeSmallKnob : public RuzeKnob
{
public:
    explicit RuzeSmallKnob (const juce::String& name)
        : RuzeKnob (name, true) {}
};
