#pragma once

#include "DelayModuleComponent.h"
#include "DualVoiceModuleComponent.h"
#include "DynamicsModuleComponent.h"
#include "EQModuleComponent.h"
#include "FilterModuleComponent.h"
#include "HarmonyModuleComponent.h"
#include "MasterModuleComponent.h"
#include "MixModuleComponent.h"
#include "MotionModuleComponent.h"
#include "OutputModuleComponent.h"
#include "ParameterBindings.h"
#include "SpaceModuleComponent.h"
#include "topbar/PresetBrowser.h"
#include "topbar/PresetCatalog.h"
#include "topbar/TopBarComponent.h"
#include "tour/TourOverlay.h"
#include "ui/ThemeManager.h"
#include "ui/VeltraneLookAndFeel.h"
#include "ui/widgets/FocusOutline.h"
#include "ui/widgets/RuzeSmallKnob.h"
#include "zurovorez/ZurovorezComponent.h"

#include <juce_audio_processors/juce_audio_processors.h>

class VeltraneProcessor;

/** The one window: top bar, eleven module panels, the sphere view, the footer and the tour. */
class VeltraneEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit VeltraneEditor (VeltraneProcessor&);
    ~VeltraneEditor() override;

    void paint (juce::Graphics&) override;
    void resized() override;
    void parentHierarchyChanged() override;
    void visibilityChanged() override;
    /** Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo (Cmd on a Mac), wherever the focus is. */
    bool keyPressed (const juce::KeyPress&) override;

    /** The largest window the screen it is on holds (the maximum size while it is on none). */
    juce::Point<int> largestOnScreen() const;
    /** Limits the size to that, shrinking a window that is larger. */
    void fitToScreen();

    /** Dark <-> light, as the top bar's theme button does. */
    void switchTheme();
    /** Re-colours the whole tree for the current palette. */
    void applyTheme();

    /** The 33 ms poll: levels to the meters and the sphere view, the motion flag. */
    void pollLevels();

    /** The top colour of the background gradient: `background` brightened by 0.05. */
    static juce::Colour gradientTop (const ThemeColors&);
    /** The footer band: `background` darkened by 0.18 at alpha 0x8C. */
    static juce::Colour footerBandColour (const ThemeColors&);

private:
    void timerCallback() override { pollLevels(); }
    void applyThemeTo (juce::Component&);
    void rescaleLogo();

    VeltraneProcessor& veltraneProcessor;
    juce::AudioProcessorValueTreeState& apvts;

public:
    // Members in construction order; destroyed in reverse.
    VeltraneLookAndFeel lookAndFeel;
    /** The sphere view draws dark in both themes, and so do the knobs on it. */
    VeltraneLookAndFeel sphereLookAndFeel;
    juce::TooltipWindow tooltipWindow { this, 600 };
    TopBarComponent topBar;
    FilterModuleComponent filterPanel;
    HarmonyModuleComponent harmonyPanel;
    ZurovorezComponent zurovorez;
    MixModuleComponent mixPanel;
    EQModuleComponent eqPanel;
    OutputModuleComponent outputPanel;
    DelayModuleComponent delayPanel;
    DualVoiceModuleComponent dualPanel;
    MotionModuleComponent motionPanel;
    DynamicsModuleComponent dynamicsPanel;
    MasterModuleComponent masterPanel;
    SpaceModuleComponent spacePanel;
    RuzeSmallKnob orbitKnob { "ORBIT" };
    RuzeSmallKnob motionAmountKnob { "MOTION" };
    juce::Label spaceCaption;
    juce::Image logo, lightThemeLogo;
    juce::Label footerCredit;
    FocusOutline focusOutline { *this };
    PresetCatalog presetCatalog;
    PresetBrowser presetBrowser { presetCatalog };
    TourOverlay tour;

    /** Opens the preset browser under the preset box. */
    void browsePresets();

private:
    juce::Image scaledLogo; // the logo of the current theme at its drawn size, made on resize
    juce::Point<int> lastWindowPosition; // where the window stood when the size limits were set
    juce::Rectangle<int> logoBox;
    const std::atomic<float>* motionEnabled = nullptr;
    ParameterBindings sphereBindings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VeltraneEditor)
};
