#include "ui/ThemeManager.h"
#include "ui/VeltraneLookAndFeel.h"

#include <gtest/gtest.h>

namespace
{
std::vector<juce::uint32> argbOf (const ThemeColors& c)
{
    return { c.background.getARGB(), c.panel.getARGB(), c.panelAlt.getARGB(), c.surface.getARGB(), c.surfaceRaised.getARGB(), c.text.getARGB(), c.textDim.getARGB(), c.outline.getARGB(), c.accent.getARGB(), c.accentBlue.getARGB(), c.accentCyan.getARGB(), c.accentMagenta.getARGB(), c.accentPink.getARGB(), c.accentAlt.getARGB() };
}
} // namespace

TEST (ThemeManagerTest, PalettesHoldTheFourteenPublishedColours)
{
    const std::vector<juce::uint32> dark { 0xFF070A10, 0xFF101521, 0xFF151B29, 0xFF0C1019, 0xFF242A38, 0xFFF5F7FF, 0xFF9BA3B7, 0xFF263044, 0xFFD82CFF, 0xFF2D7DFF, 0xFF00E7FF, 0xFFEA37FF, 0xFFFF4BEA, 0xFFD82CFF };
    const std::vector<juce::uint32> light { 0xFFE4E7EC, 0xFFEDEFF3, 0xFFF6F7FA, 0xFFDDE1E7, 0xFFF8FAFD, 0xFF2A2F3A, 0xFF6B7280, 0xFFCBD0D8, 0xFF6E4BFF, 0xFF3C8CFF, 0xFF1FB6E0, 0xFFE85A9C, 0xFFD92872, 0xFF6E4BFF };
    EXPECT_EQ (argbOf (ThemeManager::makeDark()), dark);
    EXPECT_EQ (argbOf (ThemeManager::makeLight()), light);
    EXPECT_EQ (argbOf (ThemeManager::darkColors()), dark);
}

TEST (ThemeManagerTest, AFreshProcessStartsDarkAndANewLookAndFeelOpensInTheThemeLastChosen)
{
    // Tests in this binary leave the last choice dark when they finish; this one checks the start.
    ASSERT_EQ (ThemeManager::lastChosen(), ThemeManager::Mode::dark);
    EXPECT_EQ (argbOf (VeltraneLookAndFeel().palette()), argbOf (ThemeManager::makeDark()));

    ThemeManager::setLastChosen (ThemeManager::Mode::light);
    const VeltraneLookAndFeel openedAfterTheChoice;
    ThemeManager::setLastChosen (ThemeManager::Mode::dark);
    EXPECT_TRUE (openedAfterTheChoice.isLight());
    EXPECT_EQ (argbOf (openedAfterTheChoice.palette()), argbOf (ThemeManager::makeLight()));
    EXPECT_EQ (argbOf (ThemeManager::colorsFor (ThemeManager::Mode::light)), argbOf (ThemeManager::makeLight()));
    EXPECT_EQ (argbOf (ThemeManager::darkColors()), argbOf (ThemeManager::makeDark()));
}
