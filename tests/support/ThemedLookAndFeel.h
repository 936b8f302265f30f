#pragma once

#include "ui/VeltraneLookAndFeel.h"

/** Attaches a look and feel to a component for the length of a test. */
struct Styled
{
    Styled (juce::Component& c, juce::LookAndFeel& lookAndFeel)
        : component (c) { component.setLookAndFeel (&lookAndFeel); }
    ~Styled() { component.setLookAndFeel (nullptr); }
    Styled (const Styled&) = delete;
    Styled& operator= (const Styled&) = delete;
    juce::Component& component;
};

/** A window's look and feel in the given theme, whatever theme was chosen last. */
struct ThemedLookAndFeel : VeltraneLookAndFeel
{
    explicit ThemedLookAndFeel (ThemeManager::Mode theme) { setTheme (theme); }
};
