#pragma once

#include "LoadedPreset.h"

#include <juce_core/juce_core.h>

#include <vector>

/** The items of the preset browser: the factory programs with IDs 1 to N, then the user preset
    files with IDs N + 100 onwards in file-name order. IDs N + 1 to N + 99 are never used, so a
    user item can never be taken for a program. */
class PresetList
{
public:
    static constexpr int userIdOffset = 100;

    struct Item
    {
        juce::String name;
        int id = 0;
        juce::File file; // user items only
    };

    PresetList() = default;
    PresetList (const juce::StringArray& factoryNames, const juce::Array<juce::File>& userFiles);

    /** The "*.xml" files (not folders) directly in `folder`, sorted by file name ignoring case. */
    static juce::Array<juce::File> listUserPresetFiles (const juce::File& folder);

    const std::vector<Item>& getFactoryItems() const noexcept { return factoryItems; }
    const std::vector<Item>& getUserItems() const noexcept { return userItems; }

    /** The ID of factory program `program` (0-based). */
    static int factoryId (int program) noexcept { return program + 1; }
    /** The ID of the user preset at `position` (0-based) among `numPrograms` programs. */
    static int userId (int numPrograms, int position) noexcept { return numPrograms + userIdOffset + position; }

    /** The factory program an ID stands for, or -1. */
    static int programForId (int id, int numPrograms) noexcept;
    /** The position in the user listing an ID stands for, or -1 (not a user ID). */
    static int userPositionForId (int id, int numPrograms) noexcept;

    /** The item that shows a loaded preset: the program's item, or the item of the same file
        (full path, letter case ignored); 0 when the list has none. */
    int idFor (const LoadedPreset& loaded) const;

    /** Where previous (direction -1) or next (+1) moves among `count` selectable items from
        `current` (-1: nothing selected); -1 when it does not move. There is no wrap-around, and
        with nothing selected next goes to the first item and previous stays put. */
    static int steppedIndex (int current, int count, int direction) noexcept;

private:
    std::vector<Item> factoryItems, userItems;
};
