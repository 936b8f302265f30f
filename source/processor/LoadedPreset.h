#pragma once

#include <juce_core/juce_core.h>

/** Where the current settings came from: the defaults (a fresh processor, INIT), a factory
    program, a user preset file loaded or saved, or the randomizer. The preset list shows a
    preset as its selected item. */
struct LoadedPreset
{
    enum class Source
    {
        defaults,
        factory,
        user,
        random
    };

    Source source = Source::defaults;

    /** The factory program, or -1 when the settings came from anything else. */
    int program = -1;

    /** The user preset file, when source is user. */
    juce::File userFile;

    bool isUserPreset() const noexcept { return source == Source::user; }
};
