/*
 * Builds the browser's list of factory presets followed by the user folder's presets, and keeps
 * the user's favourites both in memory and in a JSON file beside the presets. refresh lists the
 * factory programs, with categories parsed once from their embedded descriptions, then the user
 * files, and then reads the favourites. find folds letter case and keeps the entries that hold
 * every query word. Each star change rewrites the whole favourites file; an unreadable file is
 * flagged on reading and moved aside before the first write. rename and remove change the folder
 * and call refresh, so no Entry taken from getEntries may be used after they return.
 */
#include "PresetCatalog.h"

#include "processor/PresetList.h"
#include "processor/PresetManager.h"
#include "processor/UntrustedXml.h"

namespace
{
// Every user entry gets this category, so the query word "user" matches all user presets.
constexpr const char* userCategory = "User";

/** Lower case for the letters of Latin, Greek and Cyrillic names, whatever the process's locale
    (the C library's lower-casing knows only ASCII in the "C" locale). */
juce::juce_wchar folded (juce::juce_wchar c)
{
    // Whole blocks of capitals whose small letters lie a fixed distance above: 'Q' (0x51) + 32
    // gives 'q' (0x71). The excluded points inside those blocks are left as they are.
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7) || (c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F))
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    // Blocks where capital and small letters alternate, the capital on the even code point: 0x100
    // becomes 0x101, while 0x101 stays.
    if (((c >= 0x100 && c <= 0x137) || (c >= 0x14A && c <= 0x177)) && c % 2 == 0)
        return c + 1;
    // The same pairing, but with the capital on the odd code point.
    if (((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) && c % 2 == 1)
        return c + 1;
    // Small letters, digits, punctuation and any other script pass through unchanged.
    return c;
}

// Applied to both the query and the entry text, so the containment test in find compares folded
// text with folded text.
juce::String foldedText (const juce::String& text)
{
    juce::String result;
    // A size hint only, so that the appends below rarely reallocate.
    result.preallocateBytes (text.getNumBytesAsUTF8());
    // Walks code points rather than bytes, so multi-byte letters are folded whole.
    for (auto t = text.getCharPointer(); ! t.isEmpty(); ++t)
        result += juce::String::charToString (folded (*t));
    return result;
}
} // namespace

// A user preset "Pad" gives "user/Pad", so a factory and a user preset of the same name keep
// separate stars.
juce::String PresetCatalog::Entry::favouriteKey() const
{
    return (isFactory() ? "factory/" : "user/") + name;
}

PresetCatalog::PresetCatalog (juce::File userFolder)
    : folder (std::move (userFolder))
{
    // The entries and favourites are ready as soon as the catalog is built.
    refresh();
}

// The table is built on the first call and kept in a function-local static for the process;
// StringArray's operator[] gives an empty category for a program outside it.
juce::String PresetCatalog::factoryCategory (int program)
{
    // The description starts with the category: "Daily driver — Fourths and thirds ...".
    static const auto categories = []
    {
        juce::StringArray found;
        for (int i = 0; i < PresetManager::getFactoryPresetNames().size(); ++i)
        {
            juce::String category;
            // If the text does not parse or has no preset element, the category stays empty. A
            // description without the separator becomes the category as a whole, trimmed.
            if (const auto document = veltrane::parseUntrustedXml (PresetManager::getEmbeddedPresetXml (i)))
                if (const auto* preset = document->getChildByName ("preset"))
                    category = preset->getChildElementAllSubText ("description", {}).upToFirstOccurrenceOf (juce::String::fromUTF8 ("\xe2\x80\x94"), false, false).trim();
            // Added even when empty, so that each position equals its program number.
            found.add (category);
        }
        return found;
    }();
    return categories[program];
}

void PresetCatalog::refresh()
{
    entries.clear();
    const auto& names = PresetManager::getFactoryPresetNames();
    // Factory entries come first in program order, then the user files in listing order; find
    // returns positions in this order.
    for (int program = 0; program < names.size(); ++program)
        entries.push_back ({ names[program], factoryCategory (program), program, {} });
    for (const auto& file : PresetList::listUserPresetFiles (folder))
        entries.push_back ({ file.getFileNameWithoutExtension(), userCategory, -1, file });
    readFavourites();
}

std::vector<int> PresetCatalog::find (const juce::String& query, bool favouritesFirst) const
{
    juce::StringArray words;
    // Splits on spaces and tabs. A blank query leaves no words, so every entry matches.
    words.addTokens (foldedText (query), " \t", {});
    words.removeEmptyStrings();

    std::vector<int> found, starred;
    for (int i = 0; i < static_cast<int> (entries.size()); ++i)
    {
        const auto& entry = entries[static_cast<std::size_t> (i)];
        // Example: the query "dai pad" against "Soft Pad" in "Daily driver" tests "soft pad daily
        // driver", which holds both words, so the entry is kept. The joining space stops a word
        // from matching across the seam between name and category.
        const auto text = foldedText (entry.name + " " + entry.category);
        auto matches = true;
        for (const auto& word : words)
            matches = matches && text.contains (word);
        if (! matches)
            continue;
        (favouritesFirst && isFavourite (entry) ? starred : found).push_back (i);
    }
    // Starred matches first, then the rest, each group in list order.
    starred.insert (starred.end(), found.begin(), found.end());
    return starred;
}

bool PresetCatalog::isFavourite (const Entry& entry) const { return favourites.contains (entry.favouriteKey()); }

void PresetCatalog::readFavourites()
{
    // Everything is reset, so a file that parses again clears the flag. A missing file means no
    // favourites and no notice.
    favourites.clear();
    notice.clear();
    favouritesDamaged = false;
    const auto file = folder.getChildFile (favouritesFileName);
    if (! file.existsAsFile())
        return;

    // A list of names under "favourites"; anything else is a damaged file, left alone.
    const auto parsed = juce::JSON::parse (file.loadFileAsString());
    // A failed parse, a top level that is not an object, and a "favourites" value that is not an
    // array all end here as nullptr.
    const auto* list = parsed.getProperty ("favourites", {}).getArray();
    if (list == nullptr)
    {
        // The favourites stay empty and the file is not touched; only the next write moves it
        // aside.
        favouritesDamaged = true;
        notice = "The favourites file could not be read; it is kept as it is.";
        return;
    }
    // Items that are not strings are skipped, and duplicates are dropped.
    for (const auto& name : *list)
        if (name.isString())
            favourites.addIfNotAlreadyThere (name.toString());
}

bool PresetCatalog::writeFavourites()
{
    const auto file = folder.getChildFile (favouritesFileName);
    // The damaged file is moved aside before anything overwrites it. If the move fails, nothing is
    // written and the result is false; the flag clears only after the move succeeds.
    if (favouritesDamaged && file.existsAsFile())
    {
        if (! file.moveFileTo (file.getSiblingFile (juce::String (favouritesFileName) + ".damaged")))
            return false;
        favouritesDamaged = false;
        notice = "The unreadable favourites file was kept as " + juce::String (favouritesFileName) + ".damaged.";
    }

    juce::Array<juce::var> list;
    for (const auto& name : favourites)
        list.add (name);
    auto* object = new juce::DynamicObject();
    object->setProperty ("version", 1);
    object->setProperty ("favourites", list);
    // The folder may not exist before the first star. A failure here shows up as replaceWithText
    // returning false.
    [[maybe_unused]] const auto created = folder.createDirectory();
    return file.replaceWithText (juce::JSON::toString (juce::var (object)));
}

bool PresetCatalog::setFavourite (const Entry& entry, bool favourite)
{
    if (favourite)
        favourites.addIfNotAlreadyThere (entry.favouriteKey());
    else
        favourites.removeString (entry.favouriteKey());
    // The in-memory set has already changed, so the star shows even when this write fails.
    return writeFavourites();
}

juce::Result PresetCatalog::rename (const Entry& entry, const juce::String& newName, juce::File& renamedFile)
{
    // Whitespace at either end is trimmed before any check, so "  Pad " is treated as "Pad".
    const auto name = newName.trim();
    if (entry.isFactory())
        return juce::Result::fail ("Factory presets cannot be renamed.");
    if (name.isEmpty())
        return juce::Result::fail ("The name is empty.");
    // For example "../x" or ".hidden" fail here, before anything on disk is touched.
    if (name.containsAnyOf ("/\\") || name.startsWithChar ('.'))
        return juce::Result::fail ("A name cannot hold / or \\ or start with a dot.");

    const auto target = folder.getChildFile (name + ".xml");
    // A change of letter case only, such as "pad" to "Pad", counts as the same file and skips both
    // duplicate checks.
    const auto sameFile = target.getFileName().equalsIgnoreCase (entry.file.getFileName());
    if (! sameFile)
        for (const auto& other : entries)
            if (! other.isFactory() && other.file.getFileName().equalsIgnoreCase (target.getFileName()))
                return juce::Result::fail ("A user preset called \"" + name + "\" exists already.");
    // The disk check also catches a file the catalog does not list under that name.
    if (! sameFile && target.exists())
        return juce::Result::fail ("A file called \"" + target.getFileName() + "\" exists already.");

    // Nothing is moved when the path is unchanged. A failed move returns before the favourites or
    // the list change.
    if (target != entry.file && ! entry.file.moveFileTo (target))
        return juce::Result::fail ("\"" + entry.file.getFileName() + "\" could not be renamed.");

    // The name inside the file follows; a file that does not parse keeps its contents.
    if (auto document = veltrane::parsePresetFile (target))
        if (auto* preset = document->getChildByName ("preset"))
        {
            preset->setAttribute ("name", name);
            // The write result is ignored: the file has already been renamed.
            [[maybe_unused]] const auto written = document->writeTo (target);
        }

    // Set before refresh, which discards entry.
    renamedFile = target;
    if (isFavourite (entry))
    {
        // The key is built from the name, so a renamed copy gives the new key.
        auto renamed = entry;
        renamed.name = name;
        favourites.removeString (entry.favouriteKey());
        favourites.addIfNotAlreadyThere (renamed.favouriteKey());
        writeFavourites();
    }
    refresh();
    return juce::Result::ok();
}

juce::Result PresetCatalog::remove (const Entry& entry)
{
    if (entry.isFactory())
        return juce::Result::fail ("Factory presets cannot be deleted.");
    if (! entry.file.existsAsFile())
        return juce::Result::fail ("\"" + entry.file.getFileName() + "\" is gone already.");
    // Tries the trash first; if that fails, the file is deleted outright. Only when both fail does
    // the call fail, with nothing else changed.
    if (! entry.file.moveToTrash() && ! entry.file.deleteFile())
        return juce::Result::fail ("\"" + entry.file.getFileName() + "\" could not be deleted.");

    // This still uses entry's own key, because refresh has not run yet.
    if (isFavourite (entry))
    {
        favourites.removeString (entry.favouriteKey());
        writeFavourites();
    }
    refresh();
    return juce::Result::ok();
}
