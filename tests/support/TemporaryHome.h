#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

/** A fresh, empty HOME for one test: the user preset folder and the tour flag land in it, and
    it is removed afterwards. The previous HOME comes back when the test ends. */
class TemporaryHome
{
public:
    TemporaryHome()
    {
        if (const char* previous = std::getenv ("HOME"))
            previousHome = previous;

        folder.createDirectory();
        ::setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TemporaryHome()
    {
        if (previousHome.has_value())
            ::setenv ("HOME", previousHome->c_str(), 1);
        else
            ::unsetenv ("HOME");

        // Folders a test made read-only must be writable again to be removed.
        for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findDirectories))
            entry.getFile().setReadOnly (false);
        folder.setReadOnly (false);
        folder.deleteRecursively();
    }

    const juce::File& home() const noexcept { return folder; }
    juce::File applicationFolder() const { return folder.getChildFile (".config").getChildFile ("Veltrane"); }
    juce::File presetFolder() const { return applicationFolder().getChildFile ("Presets"); }
    juce::File flagFile() const { return applicationFolder().getChildFile ("tour_seen.flag"); }

private:
    std::optional<std::string> previousHome;
    // A name no other test process can take: tests run side by side, and a name that is merely
    // free when looked at can be taken by both (and one's clean-up then empties the other's home).
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("veltrane-home-" + juce::Uuid().toString());

    JUCE_DECLARE_NON_COPYABLE (TemporaryHome)
};
