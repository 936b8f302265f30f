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
