/*
 * Builds the two fixed fourteen-colour palettes and keeps the process-wide record of the last
 * theme chosen. darkColors and lightColors each build their palette once, on first call, and
 * return the same reference afterwards, so callers may keep it. The last chosen mode lives in a
 * function-local static that starts dark and is never saved.
 */
#include "ThemeManager.h"

// Every one of the fourteen fields is compared; a field added to ThemeColors must be added here
// too, or palettes differing only in it compare equal.
bool ThemeColors::operator== (const ThemeColors& o) const noexcept
{
    return background == o.background && panel == o.panel && panelAlt == o.panelAlt && surface == o.surface
           && surfaceRaised == o.surfaceRaised && text == o.text && textDim == o.textDim && outline == o.outline
           && accent == o.accent && accentBlue == o.accentBlue && accentCyan == o.accentCyan
           && accentMagenta == o.accentMagenta && accentPink == o.accentPink && accentAlt == o.accentAlt;
}

ThemeManager::Mode& ThemeManager::lastChosenMode() noexcept
{
    static Mode mode = Mode::dark;
    return mode;
}

ThemeColors ThemeManager::makeDark()
{
    // The braced list fills the fields in declaration order, so each entry's position alone
    // decides its role, background first and accentAlt last.
    return {
        juce::Colour (0xFF070A10),
        juce::Colour (0xFF101521),
        juce::Colour (0xFF151B29),
        juce::Colour (0xFF0C1019),
        juce::Colour (0xFF242A38),
        juce::Colour (0xFFF5F7FF),
        juce::Colour (0xFF9BA3B7),
        juce::Colour (0xFF263044),
        juce::Colour (0xFFD82CFF),
        juce::Colour (0xFF2D7DFF),
        juce::Colour (0xFF00E7FF),
        juce::Colour (0xFFEA37FF),
        juce::Colour (0xFFFF4BEA),
        juce::Colour (0xFFD82CFF),
    };
}

ThemeColors ThemeManager::makeLight()
{
    return {
        juce::Colour (0xFFE4E7EC),
        juce::Colour (0xFFEDEFF3),
        juce::Colour (0xFFF6F7FA),
        juce::Colour (0xFFDDE1E7),
        juce::Colour (0xFFF8FAFD),
        juce::Colour (0xFF2A2F3A),
        juce::Colour (0xFF555C6B),
        juce::Colour (0xFFCBD0D8),
        juce::Colour (0xFF5A38EC),
        juce::Colour (0xFF3C8CFF),
        juce::Colour (0xFF1FB6E0),
        juce::Colour (0xFFE85A9C),
        juce::Colour (0xFFD92872),
        juce::Colour (0xFF5A38EC),
    };
}

const ThemeColors& ThemeManager::darkColors()
{
    static const ThemeColors dark = makeDark();
    return dark;
}

const ThemeColors& ThemeManager::lightColors()
{
    static const ThemeColors light = makeLight();
    return light;
}
