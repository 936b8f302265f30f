/*
 * Checks the two colour palettes ThemeManager builds, the process-wide last-chosen mode that a new
 * VeltraneLookAndFeel reads when it is constructed, and the contrast of text colours on their
 * grounds. argbOf flattens a palette's fourteen colours into a fixed order, so palettes compare as
 * vectors. The contrast test computes WCAG 2 relative luminance and contrast ratios and requires
 * 4.5:1 for every listed text/ground pair in both modes.
 */
#include "ui/ThemeManager.h"
#include "ui/VeltraneLookAndFeel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace
{
std::vector<juce::uint32> argbOf (const ThemeColors& c)
{
    // The field order here defines the order of the expected vectors; a new field is only checked
    // once it is added in both places.
    return { c.background.getARGB(), c.panel.getARGB(), c.panelAlt.getARGB(), c.surface.getARGB(), c.surfaceRaised.getARGB(), c.text.getARGB(), c.textDim.getARGB(), c.outline.getARGB(), c.accent.getARGB(), c.accentBlue.getARGB(), c.accentCyan.getARGB(), c.accentMagenta.getARGB(), c.accentPink.getARGB(), c.accentAlt.getARGB() };
}
} // namespace

TEST (ThemeManagerTest, PalettesHoldTheFourteenPublishedColours)
{
    // Fourteen values each, in argbOf's field order.
    const std::vector<juce::uint32> dark { 0xFF070A10, 0xFF101521, 0xFF151B29, 0xFF0C1019, 0xFF242A38, 0xFFF5F7FF, 0xFF9BA3B7, 0xFF263044, 0xFFD82CFF, 0xFF2D7DFF, 0xFF00E7FF, 0xFFEA37FF, 0xFFFF4BEA, 0xFFD82CFF };
    const std::vector<juce::uint32> light { 0xFFE4E7EC, 0xFFEDEFF3, 0xFFF6F7FA, 0xFFDDE1E7, 0xFFF8FAFD, 0xFF2A2F3A, 0xFF555C6B, 0xFFCBD0D8, 0xFF5A38EC, 0xFF3C8CFF, 0xFF1FB6E0, 0xFFE85A9C, 0xFFD92872, 0xFF5A38EC };
    EXPECT_EQ (argbOf (ThemeManager::makeDark()), dark);
    EXPECT_EQ (argbOf (ThemeManager::makeLight()), light);
    // darkColors must return the same palette as makeDark.
    EXPECT_EQ (argbOf (ThemeManager::darkColors()), dark);
}

TEST (ThemeManagerTest, AFreshProcessStartsDarkAndANewLookAndFeelOpensInTheThemeLastChosen)
{
    // Tests in this binary leave the last choice dark when they finish; this one checks the start.
    ASSERT_EQ (ThemeManager::lastChosen(), ThemeManager::Mode::dark);
    // A look-and-feel constructed while the mode is dark holds the dark palette.
    EXPECT_EQ (argbOf (VeltraneLookAndFeel().palette()), argbOf (ThemeManager::makeDark()));

    // The mode is read at construction, so the look-and-feel made here stays light after the
    // choice goes back to dark. Setting dark again restores the starting state the first assertion
    // expects of later tests.
    ThemeManager::setLastChosen (ThemeManager::Mode::light);
    const VeltraneLookAndFeel openedAfterTheChoice;
    ThemeManager::setLastChosen (ThemeManager::Mode::dark);
    EXPECT_TRUE (openedAfterTheChoice.isLight());
    EXPECT_EQ (argbOf (openedAfterTheChoice.palette()), argbOf (ThemeManager::makeLight()));
    EXPECT_EQ (argbOf (ThemeManager::colorsFor (ThemeManager::Mode::light)), argbOf (ThemeManager::makeLight()));
    EXPECT_EQ (argbOf (ThemeManager::darkColors()), argbOf (ThemeManager::makeDark()));
}

namespace
{
/** WCAG 2 relative luminance and contrast ratio. */
double relativeLuminance (juce::Colour c)
{
    const auto channel = [] (juce::uint8 v)
    {
        // Scales 0–255 to 0–1 and linearises the sRGB channel: at or below 0.03928 a straight
        // division by 12.92, above it the 2.4 power curve.
        const auto s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow ((s + 0.055) / 1.055, 2.4);
    };
    // Green weighs most; white gives 0.2126 + 0.7152 + 0.0722 = 1.
    return 0.2126 * channel (c.getRed()) + 0.7152 * channel (c.getGreen()) + 0.0722 * channel (c.getBlue());
}

double contrast (juce::Colour a, juce::Colour b)
{
    const auto la = relativeLuminance (a), lb = relativeLuminance (b);
    // The larger luminance goes on top, so argument order does not matter; black on white gives
    // 1.05 / 0.05 = 21.
    return (std::max (la, lb) + 0.05) / (std::min (la, lb) + 0.05);
}
} // namespace

TEST (ThemeManagerTest, EveryTextColourReadsAtLeastFourAndAHalfToOneOnWhatItIsDrawnOn)
{
    using Role = juce::Colour ThemeColors::*;
    // A text role and the ground it is drawn on, both held as pointers to ThemeColors members, so
    // one table serves both palettes.
    struct Pair
    {
        const char* what;
        Role text, ground;
    };
    // Captions, switch texts, list items, meter scales and read-outs (textDim); values, buttons
    // and menus (text); panel titles (accent); on the grounds each is drawn on.
    const Pair pairs[] {
        { "caption on a panel", &ThemeColors::textDim, &ThemeColors::panel },
        { "caption on the window", &ThemeColors::textDim, &ThemeColors::background },
        { "meter scale on a meter", &ThemeColors::textDim, &ThemeColors::surface },
        { "list caption on the alternate panel", &ThemeColors::textDim, &ThemeColors::panelAlt },
        { "text on a panel", &ThemeColors::text, &ThemeColors::panel },
        { "text on a raised button", &ThemeColors::text, &ThemeColors::surfaceRaised },
        { "text on a list box", &ThemeColors::text, &ThemeColors::surface },
        { "text on the window", &ThemeColors::text, &ThemeColors::background },
        { "panel title", &ThemeColors::accent, &ThemeColors::panel },
        { "panel title on the alternate panel", &ThemeColors::accent, &ThemeColors::panelAlt },
    };
    for (const auto mode : { ThemeManager::Mode::dark, ThemeManager::Mode::light })
        for (const auto& pair : pairs)
        {
            const auto& palette = ThemeManager::colorsFor (mode);
            // Each pair must reach 4.5:1 in both modes.
            EXPECT_GE (contrast (palette.*(pair.text), palette.*(pair.ground)), 4.5)
                << (mode == ThemeManager::Mode::light ? "light: " : "dark: ") << pair.what;
        }

    // The formula itself: black on white is 21:1, a colour on itself 1:1.
    EXPECT_NEAR (contrast (juce::Colours::black, juce::Colours::white), 21.0, 1e-9);
    // A pair expected near 4.20, below the 4.5 limit, so the formula is also pinned on a value
    // that fails.
    EXPECT_NEAR (contrast (juce::Colour (0xFF6B7280), juce::Colour (0xFFEDEFF3)), 4.20, 0.01); // the old light caption
}
