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
inline const juce::Colour tourScrim { 0x9E000000 }, tourBodyText { 0xFFE5E8F0 }, tourButton { 0xFF1A1F2E }, tourButtonOn { 0xFF2A3144 }, tourButtonText { 0xFFFFFFFF };
} // namespace fixedColours

/** The process-wide palette: dark at first, switched by the user, never stored on disk, so a
    new editor opens in the theme last chosen in this process. Message thread only. */
class ThemeManager
{
public:
    enum class Mode
    {
        dark = 0,
        light = 1
    };

    static ThemeManager& getInstance();

    static ThemeColors makeDark();
    static ThemeColors makeLight();
    /** The dark palette whatever the current mode, for drawing that must not follow the theme. */
    static const ThemeColors& darkColors();

    const ThemeColors& colors() const noexcept { return current; }
    Mode getMode() const noexcept { return mode; }
    bool isLight() const noexcept { return mode == Mode::light; }

    /** Dark <-> light: loads the matching palette, then calls the change callback if set. */
    void toggle();

    /** Called after every switch; the open editor installs it and clears it when it closes. */
    std::function<void()> onChange;

private:
    ThemeManager() = default;

    Mode mode = Mode::dark;
    ThemeColors current = makeDark();
};

/** Shorthand for the current palette. */
inline const ThemeColors& theme() { return ThemeManager::getInstance().colors(); }
