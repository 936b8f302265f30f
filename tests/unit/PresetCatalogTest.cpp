/*
 * Tests a catalog that lists factory presets together with XML user presets from the user preset
 * folder, finds them by words of name or category, keeps favourites in a file beside the presets,
 * and renames and removes user presets. Each test sets up a TemporaryHome first, writes the user
 * presets it needs, and only then constructs the catalog it checks. The helpers write a minimal
 * preset file, turn the indexes that find returns into names, and look up an entry by its exact
 * name. Favourites and renames are checked again through a second catalog built afterwards, so
 * what counts is what reached the disk.
 */
#include "TemporaryHome.h"

#include "processor/PresetManager.h"
#include "topbar/PresetCatalog.h"

#include <gtest/gtest.h>

namespace
{
// Writes a one-parameter preset whose file name and name attribute are both name; a failed write
// fails the current test but the file is still returned.
juce::File writeUserPreset (const juce::String& name)
{
    const auto file = PresetManager::getUserPresetFolder().getChildFile (name + ".xml");
    EXPECT_TRUE (file.replaceWithText ("<VELTRANEFXP version=\"1\"><preset name=\"" + name + "\" values=\"plain\"><param id=\"mix.wet\" value=\"0.5\"/></preset></VELTRANEFXP>"));
    return file;
}

// find answers with indexes into getEntries(); the names keep the order find gave, so the tests
// below check that order as well as the matches.
juce::StringArray namesOf (const PresetCatalog& catalog, const std::vector<int>& found)
{
    juce::StringArray names;
    for (const auto index : found)
        names.add (catalog.getEntries()[static_cast<std::size_t> (index)].name);
    return names;
}

// Matches the name exactly, letter case included, and throws when no entry has it, which the
// removal test relies on.
const PresetCatalog::Entry& entryNamed (const PresetCatalog& catalog, const juce::String& name)
{
    for (const auto& entry : catalog.getEntries())
        if (entry.name == name)
            return entry;
    throw std::runtime_error ("no entry " + name.toStdString());
}

juce::File favouritesFile() { return PresetManager::getUserPresetFolder().getChildFile (PresetCatalog::favouritesFileName); }
} // namespace

TEST (PresetCatalog, SearchMatchesEveryWordInTheNameOrTheCategory)
{
    TemporaryHome home;
    writeUserPreset ("Mein Klang");
    writeUserPreset (juce::String::fromUTF8 ("\xc3\x9c"
                                             "berblues"));
    const PresetCatalog catalog (PresetManager::getUserPresetFolder());
    // Two user presets written here, so the catalog holds 17 factory presets besides them.
    EXPECT_EQ (catalog.getEntries().size(), 19u);
    EXPECT_EQ (PresetCatalog::factoryCategory (8), "Daily driver");

    struct Case
    {
        const char* query;
        const char* found;
    };
    // Each expected result lists the names in catalog order joined by "|", and an empty one means
    // no entry matched; every word of the query must be found, and words may come from the name
    // and the category together.
    const Case cases[] {
        { "lunar", "009 Lunar Blues" },
        { "LUNAR", "009 Lunar Blues" },
        { "atmospheric", "005 Infinite Freeze|008 Shimmer Cathedral|017 Stardust Shimmer" },
        { "daily blues", "009 Lunar Blues" }, // a word of the category and one of the name
        { "blues", "009 Lunar Blues|\xc3\x9c"
                   "berblues" },
        { "klang user", "Mein Klang" },
        { "\xc3\xbc"
          "ber",
          "\xc3\x9c"
          "berblues" }, // letter case ignored beyond ASCII too
        { "  shimmer   cathedral ", "008 Shimmer Cathedral" },
        { "nothing like this", "" },
    };
    for (const auto& item : cases)
        EXPECT_EQ (namesOf (catalog, catalog.find (juce::String::fromUTF8 (item.query), false)).joinIntoString ("|"), juce::String::fromUTF8 (item.found)) << item.query;
    // An empty query matches every entry.
    EXPECT_EQ (catalog.find ({}, false).size(), 19u);
}

TEST (PresetCatalog, FavouritesAreKeptInAFileAndShownFirstWhenAsked)
{
    TemporaryHome home;
    writeUserPreset ("My Lead");
    {
        PresetCatalog catalog (PresetManager::getUserPresetFolder());
        EXPECT_FALSE (favouritesFile().exists()); // absent: nothing starred, nothing said
        EXPECT_TRUE (catalog.getNotice().isEmpty());
        ASSERT_TRUE (catalog.setFavourite (entryNamed (catalog, "My Lead"), true));
        ASSERT_TRUE (catalog.setFavourite (entryNamed (catalog, "012 Neon Phrygian"), true));
        ASSERT_TRUE (catalog.setFavourite (entryNamed (catalog, "001 Moonlit Fifths"), true));
        // Starring and then unstarring leaves Moonlit Fifths out of the saved favourites; the
        // block then ends this catalog, so the one below sees only what was written.
        ASSERT_TRUE (catalog.setFavourite (entryNamed (catalog, "001 Moonlit Fifths"), false));
    }

    PresetCatalog catalog (PresetManager::getUserPresetFolder());
    EXPECT_TRUE (catalog.isFavourite (entryNamed (catalog, "My Lead")));
    EXPECT_TRUE (catalog.isFavourite (entryNamed (catalog, "012 Neon Phrygian")));
    EXPECT_FALSE (catalog.isFavourite (entryNamed (catalog, "001 Moonlit Fifths")));
    // With favourites first, the two starred presets lead and keep the catalog's own order between
    // them, factory before user, and the rest follow.
    const auto first = namesOf (catalog, catalog.find ({}, true));
    EXPECT_EQ (first[0], "012 Neon Phrygian");
    EXPECT_EQ (first[1], "My Lead");
    EXPECT_EQ (first[2], "001 Moonlit Fifths");
    EXPECT_EQ (namesOf (catalog, catalog.find ({}, false))[0], "001 Moonlit Fifths");
    // A search with favourites first still filters: only presets matching "lead" appear, the
    // starred one ahead.
    EXPECT_EQ (namesOf (catalog, catalog.find ("lead", true)).joinIntoString ("|"), "My Lead|002 Dual Orbit Lead|013 Aurora Lead|014 Sunrise Lead");
}

TEST (PresetCatalog, ADamagedFavouritesFileIsIgnoredWithANoticeAndKeptWhenANewOneIsWritten)
{
    TemporaryHome home;
    // JSON cut off before its list closes, so the file cannot be parsed.
    const juce::String damaged = "{\"favourites\": [\"factory/009 Lunar Blues\", ";
    ASSERT_TRUE (PresetManager::getUserPresetFolder().getChildFile (PresetCatalog::favouritesFileName).replaceWithText (damaged));

    PresetCatalog catalog (PresetManager::getUserPresetFolder());
    EXPECT_FALSE (catalog.isFavourite (entryNamed (catalog, "009 Lunar Blues")));
    EXPECT_TRUE (catalog.getNotice().contains ("could not be read")) << catalog.getNotice();
    EXPECT_EQ (favouritesFile().loadFileAsString(), damaged); // reading leaves it alone

    // Saving a new favourite moves the unreadable file aside under the same name plus ".damaged"
    // rather than overwriting it, and the notice says where.
    ASSERT_TRUE (catalog.setFavourite (entryNamed (catalog, "003 Angelic Thirds"), true));
    EXPECT_EQ (favouritesFile().getSiblingFile (juce::String (PresetCatalog::favouritesFileName) + ".damaged").loadFileAsString(), damaged);
    EXPECT_TRUE (catalog.getNotice().contains (".damaged"));
    const PresetCatalog reread (PresetManager::getUserPresetFolder());
    EXPECT_TRUE (reread.isFavourite (entryNamed (reread, "003 Angelic Thirds")));
    // The file just written parses, so a fresh catalog has nothing to report.
    EXPECT_TRUE (reread.getNotice().isEmpty());
}

TEST (PresetCatalog, UserPresetsAreRenamedAndDeletedAndFactoryPresetsAreNot)
{
    TemporaryHome home;
    writeUserPreset ("My Lead");
    writeUserPreset ("Other");
    PresetCatalog catalog (PresetManager::getUserPresetFolder());
    ASSERT_TRUE (catalog.setFavourite (entryNamed (catalog, "My Lead"), true));

    struct Case
    {
        const char* from;
        const char* to;
        bool works;
    };
    // The cases run in order on one catalog, each starting from the name the case before left; a
    // refused rename must leave the list of names as it was.
    const Case cases[] {
        { "My Lead", "My Big Lead", true }, // spaces
        { "My Big Lead", "\xc3\x9cnic\xc3\xb8"
                         "de \xce\xa9mega",
          true }, // letters beyond ASCII
        { "\xc3\x9cnic\xc3\xb8"
          "de \xce\xa9mega",
          "other",
          false }, // another preset's name, in any letter case
        { "Other", "OTHER", true }, // its own name in other letters
        { "OTHER", "", false },
        { "OTHER", "a/b", false },
        { "OTHER", ".hidden", false },
        { "009 Lunar Blues", "Mine", false },
    };
    for (const auto& item : cases)
    {
        const auto from = juce::String::fromUTF8 (item.from), to = juce::String::fromUTF8 (item.to);
        SCOPED_TRACE ((from + " -> " + to).toStdString());
        const auto before = namesOf (catalog, catalog.find ({}, false));
        const auto entry = entryNamed (catalog, from);
        juce::File renamed;
        EXPECT_EQ (catalog.rename (entry, to, renamed).wasOk(), item.works);
        if (! item.works)
        {
            EXPECT_EQ (namesOf (catalog, catalog.find ({}, false)), before);
            continue;
        }
        EXPECT_EQ (renamed.getFileName(), to + ".xml");
        EXPECT_TRUE (renamed.existsAsFile());
        const auto document = juce::parseXML (renamed);
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (document->getChildByName ("preset")->getStringAttribute ("name"), to);
        EXPECT_EQ (entryNamed (catalog, to).file, renamed);
        // A rename that changes only letter case can keep a file at the old path where the file
        // system ignores case, so the old file's absence is checked only for other renames.
        if (! to.equalsIgnoreCase (from))
        {
            EXPECT_FALSE (entry.file.exists());
        }
    }
    // The star followed the renamed preset.
    const auto unicodeName = juce::String::fromUTF8 ("\xc3\x9cnic\xc3\xb8"
                                                     "de \xce\xa9mega");
    // The star set on "My Lead" has followed it through both renames.
    EXPECT_TRUE (catalog.isFavourite (entryNamed (catalog, unicodeName)));

    const auto gone = entryNamed (catalog, unicodeName);
    EXPECT_TRUE (catalog.remove (gone).wasOk());
    EXPECT_FALSE (gone.file.exists());
    EXPECT_THROW (entryNamed (catalog, unicodeName), std::runtime_error);
    EXPECT_FALSE (favouritesFile().loadFileAsString().contains ("Mega"));
    // Factory presets cannot be removed, nor can an entry already removed.
    EXPECT_FALSE (catalog.remove (entryNamed (catalog, "001 Moonlit Fifths")).wasOk());
    EXPECT_FALSE (catalog.remove (gone).wasOk());
}
