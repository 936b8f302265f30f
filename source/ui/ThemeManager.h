#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

/** The fourteen colours every part of the editor draws with. */
struct ThemeColors
{
    juce::Colour background, panel, panelAlt, surface, surfaceRaised, text, textDim, outline;
    juce::Colour accent, accentBlue, accentCyan, accentMagenta, accentPink, accentAlt;

    bool operator== (const ThemeColors& other) const noexcept;
    bool operator!= (const ThemeColors& other) const noexcept { return ! operator== (other); }
};

/** Colours that stay the same in both themes: light and shade laid over the palette's own
    colours, and the few parts that keep a look of their own (the tour card, the randomize
    button). */
namespace fixedColours
{
inline const juce::Colour clear { 0x00000000 };
inline const juce::Colour knobShadow { 0x80000000 }; // under a knob's body
inline const juce::Colour buttonGloss { 0x29FFFFFF }, buttonShade { 0x2E000000 }; // a raised button's top and bottom
inline const juce::Colour randomize { 0xFFB060FF };
inline const juce::Colour browserScrim { 0x66000000 }; // over the window while the preset browser is open
inline const juce::Colour tourScrim { 0x9E000000 }, tourBodyText { 0xFFE5E8F0 }, tourButton { 0xFF1A1F2E }, tourButtonOn { 0xFF2A3144 }, tourButtonText { 0xFFFFFFFF };
} // namespace fixedColours

/** The two palettes, and the theme a new window opens in: the one last chosen in this process
    (never stored on disk). Each window carries its own theme in its look and feel
    (VeltraneLookAndFeel), so two windows in one host switch independently. Message thread only. */
class ThemeManager
{
public:
    enum class Mode
    {
        dark = 0,
        light = 1
    };

    static ThemeColors makeDark();
    static ThemeColors makeLight();
    /** The dark palette, also for drawing that must not follow the theme. */
    static const ThemeColors& darkColors();
    static const ThemeColors& lightColors();
    static const ThemeColors& colorsFor (Mode mode) { return mode == Mode::light ? lightColors() : darkColors(); }

    /** The theme the last switch in any window chose (dark at first). */
    static Mode lastChosen() noexcept { return lastChosenMode(); }
    static void setLastChosen (Mode mode) noexcept { lastChosenMode() = mode; }

private:
    static Mode& lastChosenMode() noexcept;
};
