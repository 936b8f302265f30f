/*
 * Checks the fonts helpers against their own inputs. fonts::make builds juce::Font objects from a
 * height and style flags, from a typeface name, or from a typeface pointer. fonts::stringWidth
 * measures text in such a font. No test compares against fixed pixel widths, so the checks do not
 * depend on which default typeface the platform supplies.
 */
#include "compat/Fonts.h"

#include <gtest/gtest.h>

namespace fonts = veltrane::fonts;

TEST (Fonts, MadeAtTheirHeightAndStyle)
{
    struct Case
    {
        float height;
        // Style is a bit mask of juce::Font flags, so bold and italic are each read back by
        // masking.
        int style;
    };
    const Case cases[] {
        { 12.0f, juce::Font::plain },
        { 15.5f, juce::Font::bold },
        { 20.0f, juce::Font::italic },
        { 31.0f, juce::Font::bold | juce::Font::italic },
    };

    for (const auto& c : cases)
    {
        const auto font = fonts::make (c.height, c.style);
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        EXPECT_EQ (font.isBold(), (c.style & juce::Font::bold) != 0) << c.height;
        EXPECT_EQ (font.isItalic(), (c.style & juce::Font::italic) != 0) << c.height;
        // Each made font must resolve to an actual typeface.
        EXPECT_NE (font.getTypefacePtr(), nullptr);
    }
}

TEST (Fonts, NamedTypefaceAndTypefaceFromAnotherFontKeepTheirName)
{
    const auto mono = juce::Font::getDefaultMonospacedFontName();
    const auto named = fonts::make (mono, 18.0f, juce::Font::bold);
    EXPECT_EQ (named.getTypefaceName(), mono);
    EXPECT_FLOAT_EQ (named.getHeight(), 18.0f);
    EXPECT_TRUE (named.isBold());

    // Reuses the typeface of a font made from height alone at another height, comparing names
    // rather than pointers.
    const auto typeface = fonts::make (14.0f).getTypefacePtr();
    ASSERT_NE (typeface, nullptr);
    const auto fromTypeface = fonts::make (typeface, 22.0f);
    EXPECT_FLOAT_EQ (fromTypeface.getHeight(), 22.0f);
    EXPECT_EQ (fromTypeface.getTypefacePtr()->getName(), typeface->getName());
}

TEST (Fonts, StringWidthGrowsWithTextAndHeight)
{
    const auto font = fonts::make (16.0f);
    const juce::String word ("Veltrane ");

    // An empty string measures exactly zero.
    EXPECT_FLOAT_EQ (fonts::stringWidth (font, {}), 0.0f);
    const auto once = fonts::stringWidth (font, word);
    ASSERT_GT (once, 0.0f);
    // Repeated text is as wide as its copies; text is as wide as its height scales it.
    EXPECT_NEAR (fonts::stringWidth (font, word + word + word), 3.0f * once, 0.03f * once);
    // Doubling the height from 16 to 32 should double the width, within 5 percent.
    EXPECT_NEAR (fonts::stringWidth (fonts::make (32.0f), word), 2.0f * once, 0.05f * once);
    // Wide glyphs are wider than narrow ones in a proportional face.
    EXPECT_GT (fonts::stringWidth (font, "WWWW"), fonts::stringWidth (font, "iiii"));
}
