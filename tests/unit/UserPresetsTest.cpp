/*
 * Tests saving and loading user preset files through the processor's preset manager, each in a
 * throwaway folder. A saved file marks its values as plain and lists every parameter once in
 * ascending ID order. Loading such a file restores every value exactly, without running macros or
 * requesting a reset. A file without the marker is read as the factory format instead, with
 * fractions and with macros running. Unreadable or missing files, and saves into missing folders,
 * fail and leave every value untouched.
 */
#include "ParameterTestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>

using veltrane::Param;
using namespace testhelpers;

namespace
{
// Owns a uniquely named temporary folder and deletes it, with its contents, when the test ends.
struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }

    // A name of its own: tests run side by side in several processes.
    juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("veltrane-user-presets-" + juce::Uuid().toString());
};
} // namespace

TEST (UserPresets, RoundTripRestoresEveryParameterExactly)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("Live.xml");

    VeltraneProcessor source;
    const auto saved = setAllToNonDefaults (source);
    // The check is only meaningful if no saved value equals its default.
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        ASSERT_NE (saved[i], veltrane::parameterTable[i].defaultValue) << veltrane::parameterTable[i].id;
    ASSERT_TRUE (source.getPresets().saveUserPreset (file, "Live"));

    // The new processor's macro choices all differ from the saved ones, and the saved fields
    // differ from what those macros would write: a macro that ran would show.
    VeltraneProcessor target;
    for (const auto choice : { Param::eqPreset, Param::masterStyle, Param::motionType, Param::delayMode })
        ASSERT_NE (plain (target, choice), saved[veltrane::index (choice)]);

    // Loading a plain-value file must print nothing to stderr.
    testing::internal::CaptureStderr();
    EXPECT_TRUE (target.getPresets().loadUserPreset (file));
    EXPECT_EQ (testing::internal::GetCapturedStderr(), "");
    // Unlike a state restore, loading a user preset requests no reset.
    EXPECT_FALSE (target.getChain().resetRequested.load());

    EXPECT_EQ (snapshot (target), saved);
    // Also compares normalised values, so a plain value that rounds differently would show.
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
        EXPECT_EQ (target.getParameters()[static_cast<int> (i)]->getValue(), source.getParameters()[static_cast<int> (i)]->getValue()) << i;

    // The macros work again after the load.
    setPlain (target, Param::eqPreset, 4.0f);
    // Choice 4 of the EQ preset macro sets the low gain to -2, which proves the macros still run
    // after the load.
    EXPECT_FLOAT_EQ (plain (target, Param::eqLowGain), -2.0f);
}

TEST (UserPresets, SavedFileHoldsEveryParameterInAscendingIdOrder)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("Live.xml");
    VeltraneProcessor processor;
    setPlain (processor, Param::filterCutoff, 1234.0f);
    ASSERT_TRUE (processor.getPresets().saveUserPreset (file, "Live"));

    const auto text = file.loadFileAsString();
    // Each file starts with the XML declaration followed by CRLF.
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"));

    const auto document = juce::parseXML (file);
    ASSERT_NE (document, nullptr);
    EXPECT_EQ (document->getTagName(), "VELTRANEFXP");
    ASSERT_EQ (document->getNumChildElements(), 1);

    const auto* preset = document->getChildElement (0);
    EXPECT_EQ (preset->getTagName(), "preset");
    EXPECT_EQ (preset->getStringAttribute ("name"), "Live");
    EXPECT_EQ (preset->getStringAttribute ("values"), "plain");
    ASSERT_EQ (preset->getNumChildElements(), 102);

    std::vector<std::string> ids;
    for (const auto* param : preset->getChildIterator())
    {
        EXPECT_EQ (param->getTagName(), "param");
        ids.push_back (param->getStringAttribute ("id").toStdString());
        EXPECT_GE (veltrane::findParameterIndex (ids.back()), 0) << ids.back();
    }
    EXPECT_TRUE (std::is_sorted (ids.begin(), ids.end()));
    // After the sort check, adjacent_find proves there are no duplicate IDs.
    EXPECT_EQ (std::adjacent_find (ids.begin(), ids.end()), ids.end());

    // Plain values, not the fractions of the factory format.
    const auto* cutoff = preset->getChildByAttribute ("id", "filter.cutoff");
    ASSERT_NE (cutoff, nullptr);
    EXPECT_FLOAT_EQ (cutoff->getStringAttribute ("value").getFloatValue(), 1234.0f);
}

TEST (UserPresets, AFileWithoutTheMarkerIsReadAsAFactoryDocument)
{
    TempFolder temp;
    const auto file = temp.folder.getChildFile ("Shared.xml");
    // The preset lacks values="plain", so its values are read as fractions.
    ASSERT_TRUE (file.replaceWithText (R"(<?xml version="1.0" encoding="UTF-8"?>
<VELTRANEFXP><preset name="Shared">
  <param id="filter.env" value="0.15"/>
  <param id="delay.mode" value="1"/>
</preset></VELTRANEFXP>)"));

    VeltraneProcessor processor;
    EXPECT_TRUE (processor.getPresets().loadUserPreset (file));
    // The fraction 0.15 for filter.env lands at a plain value of -0.7.
    EXPECT_NEAR (plain (processor, Param::filterEnvAmount), -0.7f, 1.0e-5f);
    EXPECT_EQ (plain (processor, Param::delayPingPong), 1.0f); // the Ping Pong macro ran
    // A delay time of 420 comes from the Ping Pong macro, because the file itself gives no delay
    // time.
    EXPECT_EQ (plain (processor, Param::delayTime), 420.0f);
}

TEST (UserPresets, UnreadableFilesChangeNothing)
{
    TempFolder temp;
    const auto broken = temp.folder.getChildFile ("Broken.xml");
    ASSERT_TRUE (broken.replaceWithText ("<VELTRANEFXP><preset name=\"x\">"));
    const auto unknownOnly = temp.folder.getChildFile ("Unknown.xml");
    // The single entry's ID is expected not to match any parameter, so nothing applicable remains.
    ASSERT_TRUE (unknownOnly.replaceWithText ("<VELTRANEFXP><preset name=\"x\" values=\"plain\"><param id=\"mix.volume\" value=\"0.2\"/></preset></VELTRANEFXP>"));
    // A directory named like a preset file must also be rejected.
    const auto subFolder = temp.folder.getChildFile ("Folder.xml");
    ASSERT_TRUE (subFolder.createDirectory());

    // Each case must return false and leave the snapshot as it was.
    for (const auto& file : { broken, unknownOnly, subFolder, temp.folder.getChildFile ("Missing.xml") })
    {
        VeltraneProcessor processor;
        const auto before = snapshot (processor);
        EXPECT_FALSE (processor.getPresets().loadUserPreset (file)) << file.getFileName();
        EXPECT_EQ (snapshot (processor), before) << file.getFileName();
    }
}

TEST (UserPresets, SavingIntoAMissingFolderFails)
{
    TempFolder temp;
    VeltraneProcessor processor;
    // The save must report failure rather than create the missing folders.
    EXPECT_FALSE (processor.getPresets().saveUserPreset (temp.folder.getChildFile ("no/such/folder/x.xml"), "x"));
}
