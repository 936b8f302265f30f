/*
 * Builds the preset browser's items from the factory program names and the user preset files,
 * giving each item an ID from its index. It also maps IDs back to a program or a user position,
 * finds the item that shows a loaded preset, and works out where previous or next moves the
 * selection.
 */
#include "PresetList.h"

PresetList::PresetList (const juce::StringArray& factoryNames, const juce::Array<juce::File>& userFiles)
{
    const auto numPrograms = factoryNames.size();
    for (int i = 0; i < numPrograms; ++i)
        factoryItems.push_back ({ factoryNames[i], factoryId (i), {} });

    for (int j = 0; j < userFiles.size(); ++j)
        userItems.push_back ({ userFiles[j].getFileNameWithoutExtension(), userId (numPrograms, j), userFiles[j] });
}

juce::Array<juce::File> PresetList::listUserPresetFiles (const juce::File& folder)
{
    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.xml");

    // Names that differ only in letter case keep a fixed order, whatever order the folder gives.
    struct ByNameNoCase
    {
        static int compareElements (const juce::File& a, const juce::File& b)
        {
            const auto byName = a.getFileName().compareIgnoreCase (b.getFileName());
            // A case-sensitive tie-break, so "a.xml" and "A.xml" always sort the same way.
            return byName != 0 ? byName : a.getFileName().compare (b.getFileName());
        }
    };
    ByNameNoCase comparator;
    files.sort (comparator);
    return files;
}

int PresetList::programForId (int id, int numPrograms) noexcept
{
    return id >= 1 && id <= numPrograms ? id - 1 : -1;
}

int PresetList::userPositionForId (int id, int numPrograms) noexcept
{
    // There is no upper bound, so callers must check the position against the user item count;
    // with 17 programs, ID 50 gives -1.
    return id >= numPrograms + userIdOffset ? id - numPrograms - userIdOffset : -1;
}

int PresetList::idFor (const LoadedPreset& loaded) const
{
    if (! loaded.isUserPreset())
        return juce::isPositiveAndBelow (loaded.program, static_cast<int> (factoryItems.size())) ? factoryId (loaded.program) : 0;

    for (const auto& item : userItems)
        if (item.file.getFullPathName().equalsIgnoreCase (loaded.userFile.getFullPathName()))
            return item.id;

    return 0;
}

int PresetList::steppedIndex (int current, int count, int direction) noexcept
{
    if (direction < 0)
        return current >= 1 ? current - 1 : -1;

    // With nothing selected (-1), next gives 0; with count 0 it gives -1.
    return current < count - 1 ? current + 1 : -1;
}
