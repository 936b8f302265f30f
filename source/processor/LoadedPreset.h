#pragma once

#include <juce_core/juce_core.h>

/** Where the current settings came from: the factory program or the user preset file that was
    loaded (or saved) last. The preset list shows it as the selected item. */
struct LoadedPreset
{
    /** The factory program, or -1 when a user preset file came last. */
    int program = 0;

    /** The user preset file, when program is -1. */
    juce::File userFile;

    bool isUserPreset() const noexcept { return program < 0; }
};
