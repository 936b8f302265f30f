/*
 * Checks the resources built into the binary. Each listed image must decode to its stated size
 * with an alpha channel, and an unknown name must give null with the size set to zero. Each of the
 * 17 embedded factory preset documents is then parsed. It must hold one preset with the expected
 * name and a description that starts with its category and a separator and is 110 to 150
 * characters long. Its params must map to known preset fields, set each parameter once, use
 * integer or three-decimal text, and put each macro choice before the fields its macro writes.
 */
#include "processor/PluginProcessor.h"
#include "processor/PresetFieldMap.h"

#include <BinaryData.h>
#include <gtest/gtest.h>

#include <set>

TEST (EmbeddedResources, ImagesDecodeAtTheirSizes)
{
    struct Case
    {
        const char* name;
        int width, height;
    };
    const Case cases[] {
        { "logo_light_png", 1024, 490 },
        { "logo_dark_png", 1024, 490 },
        { "norvell_logo_png", 900, 900 },
        { "norvell_logo_dark_png", 900, 900 },
        { "ruze_icon_png", 255, 251 },
    };

    for (const auto& c : cases)
    {
        int size = 0;
        // The lookup writes the resource's byte count into size through the reference, and
        // loadFrom needs that count to know where the data ends.
        const auto* data = BinaryData::getNamedResource (c.name, size);
        ASSERT_NE (data, nullptr) << c.name;
        const auto image = juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size));
        ASSERT_TRUE (image.isValid()) << c.name;
        EXPECT_EQ (image.getWidth(), c.width) << c.name;
        EXPECT_EQ (image.getHeight(), c.height) << c.name;
        EXPECT_TRUE (image.hasAlphaChannel()) << c.name;
    }

    // Starting at -1 proves that a failed lookup overwrites size with zero rather than leaving it
    // untouched.
    int size = -1;
    EXPECT_EQ (BinaryData::getNamedResource ("no_such_png", size), nullptr);
    EXPECT_EQ (size, 0);
}

TEST (EmbeddedResources, FactoryDocumentsFollowTheFormat)
{
    struct Preset
    {
        const char* name;
        const char* category;
    };
    const Preset presets[] {
        { "Moonlit Fifths", "Daily driver" },
        { "Dual Orbit Lead", "Daily driver" },
        { "Angelic Thirds", "Daily driver" },
        { "Reverse Ruze Delay", "Daily driver" },
        { "Infinite Freeze Choir", "Atmospheric" },
        { "Desert Night Solo", "Daily driver" },
        { "Dark Matter Rhythm", "Daily driver" },
        { "Shimmer Cathedral", "Atmospheric" },
        { "Lunar Blues", "Daily driver" },
        { "Cosmic Slide", "Character" },
        { "Velvet Doubler", "Daily driver" },
        { "Neon Phrygian", "Character" },
        { "Aurora Lead", "Character" },
        { "Sunrise Lead", "Daily driver" },
        { "Twilight Solo", "Character" },
        { "Eclipse Rhythm", "Daily driver" },
        { "Stardust Shimmer", "Atmospheric" },
    };
    const std::set<juce::String> delayMacroFields { "delay.time", "delay.feedback", "delay.tone", "delay.duck", "delay.ping_pong" };
    const std::set<juce::String> motionMacroFields { "motion.rate", "motion.depth" };

    // Index i picks embedded preset i, so the presets table must list names in the same order as
    // the embedded documents.
    for (int i = 0; i < 17; ++i)
    {
        SCOPED_TRACE (presets[i].name);
        const auto document = juce::parseXML (PresetManager::getEmbeddedPresetXml (i));
        ASSERT_NE (document, nullptr);
        EXPECT_EQ (document->getTagName(), "VELTRANEFXP");
        ASSERT_EQ (document->getNumChildElements(), 1);

        const auto* preset = document->getChildElement (0);
        EXPECT_EQ (preset->getTagName(), "preset");
        EXPECT_EQ (preset->getStringAttribute ("name"), presets[i].name);

        // The description must be the first child; asserting its tag stops the test before it
        // reads a missing description as text.
        const auto* description = preset->getChildElement (0);
        ASSERT_EQ (description->getTagName(), "description");
        const auto text = description->getAllSubText();
        EXPECT_TRUE (text.startsWith (juce::String (presets[i].category) + juce::String::fromUTF8 (" \xe2\x80\x94 "))) << text;
        EXPECT_GE (text.length(), 110);
        EXPECT_LE (text.length(), 150);

        std::set<juce::String> parameters;
        bool delayFieldSeen = false, motionFieldSeen = false;
        for (const auto* param : preset->getChildIterator())
        {
            // The child iterator also visits the description, so it is skipped before the param
            // checks.
            if (param == description)
                continue;
            ASSERT_EQ (param->getTagName(), "param");
            const auto id = param->getStringAttribute ("id");
            const auto value = param->getStringAttribute ("value");

            const auto* field = veltrane::findPresetField (id);
            ASSERT_NE (field, nullptr) << id;
            // Duplicates are keyed by parameterID, not id, so two ids that map to the same
            // parameter also fail here.
            EXPECT_TRUE (parameters.insert (field->parameterID).second) << id << " sets a parameter twice";

            // Switches and indices as integers, everything else with three decimals.
            const auto integral = field->transform == veltrane::presetTransform::onOff || field->transform == veltrane::presetTransform::choiceIndex;
            // "0.500" passes and "0.5" fails; "1" in a decimal field fails because
            // fromFirstOccurrenceOf gives an empty string when there is no dot. An integral "-1"
            // fails because only digits are allowed.
            EXPECT_TRUE (integral ? value.containsOnly ("0123456789") : (value.containsOnly ("-0123456789.") && value.fromFirstOccurrenceOf (".", false, false).length() == 3))
                << id << " = " << value;

            // A macro choice comes before the fields its macro writes.
            delayFieldSeen = delayFieldSeen || delayMacroFields.count (id) > 0;
            // The flags stay set once seen, so a later mode or type entry fails even if a
            // non-macro field sits in between.
            motionFieldSeen = motionFieldSeen || motionMacroFields.count (id) > 0;
            if (id == "delay.mode")
            {
                EXPECT_FALSE (delayFieldSeen);
            }
            if (id == "motion.type")
            {
                EXPECT_FALSE (motionFieldSeen);
            }
        }
        // A preset with only a description would pass every loop check, so at least one param is
        // required.
        EXPECT_FALSE (parameters.empty());
    }
}
