#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** What the preset browser lists and looks through: the factory presets (with the category each
    belongs to) and the user presets, the user's favourites (kept in a file beside the user
    presets), and the renaming and deleting of user presets. Message thread. */
class PresetCatalog
{
public:
    struct Entry
    {
        juce::String name;
        juce::String category; // a factory preset's ("Daily driver", "Atmospheric", ...) or "User"
        int program = -1; // the factory program, or -1 for a user preset
        juce::File file; // the user preset's file

        bool isFactory() const noexcept { return program >= 0; }
        /** How the favourites file names it: "factory/" or "user/" and the name. */
        juce::String favouriteKey() const;
    };

    explicit PresetCatalog (juce::File userFolder);

    /** The favourites file, in the user preset folder (not a preset: presets end in ".xml"). */
    static constexpr const char* favouritesFileName = "favourites.json";

    /** Lists the presets again and reads the favourites file. */
    void refresh();

    const std::vector<Entry>& getEntries() const noexcept { return entries; }

    /** The entries whose name or category holds every word of `query` (letter case ignored), in
        list order, the favourites first when asked. Positions in getEntries(). */
    std::vector<int> find (const juce::String& query, bool favouritesFirst) const;

    bool isFavourite (const Entry&) const;
    /** Stars or unstars an entry and writes the favourites file. A damaged file is first kept
        as "favourites.json.damaged", so nothing in it is lost. False when it cannot be written. */
    bool setFavourite (const Entry&, bool favourite);

    /** Non-empty after reading a favourites file that is no list of names: it is left as it was
        and the browser says so. */
    const juce::String& getNotice() const noexcept { return notice; }

    /** Renames a user preset's file (and the name inside it) to `newName`; a favourite keeps its
        star. Fails, saying why, for a factory preset, an empty name, a name with a path
        separator or one another user preset already has. */
    juce::Result rename (const Entry&, const juce::String& newName, juce::File& renamedFile);
    /** Deletes a user preset's file (to the trash where there is one) and its star. */
    juce::Result remove (const Entry&);

    /** The category words of factory program `program`, from its description. */
    static juce::String factoryCategory (int program);

private:
    void readFavourites();
    bool writeFavourites();

    juce::File folder;
    std::vector<Entry> entries;
    juce::StringArray favourites;
    juce::String notice;
    bool favouritesDamaged = false;
};
