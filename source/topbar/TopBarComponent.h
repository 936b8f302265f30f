#pragma once

#include "processor/PresetList.h"
#include "ui/widgets/RuzeButton.h"
#include "ui/widgets/RuzeComboBox.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class VeltraneProcessor;

/** The bar across the top of the window: logo, preset browser (previous, list, next), SAVE,
    INIT, the pulsing randomize button, undo and redo, the A/B slots, the menu, the theme button
    and the bypass switch. Loads, INIT, randomize and A/B switches are steps of the history. It
    talks to the processor directly and to the editor only through onThemeToggle. */
class TopBarComponent : public juce::Component, private juce::ChangeListener, private juce::Timer
{
public:
    TopBarComponent (VeltraneProcessor& processor, juce::AudioProcessorValueTreeState& parameters);
    ~TopBarComponent() override;

    /** Called when the user asks for the other theme. */
    std::function<void()> onThemeToggle;
    /** Called when the preset box is clicked: the window opens its preset browser. */
    std::function<void()> onBrowsePresets;
    /** Loads factory program `program`, or the user preset `file` when program is -1, as one
        step of the edit history. */
    void loadPreset (int program, const juce::File& file);
    /** Where the preset box is, in the bar. */
    juce::Rectangle<int> getPresetBoxBounds() const { return presetBox.getBounds(); }

    /** Called when the user asks for the tour again (the menu's "Re-launch Tour"). */
    std::function<void()> onRelaunchTour;

    /** The product's web page, opened by "About Veltrane!". */
    static constexpr const char* productPage = "https://veltrane.audio";

    /** Rebuilds the list: the "FACTORY" heading and the programs, then (when there are any) a
        separator, the "USER" heading and the user preset files. Selects nothing. */
    void refreshPresetList();

    /** The user presets: "*.xml" files directly in the user preset folder, by name. */
    juce::Array<juce::File> listUserPresetFiles() const;

    /** Opens the save dialog; a chosen file is saved with savePresetAs. */
    void doSavePreset();

    /** Saves the current settings as a user preset in `file` (".xml" added when missing), then
        rebuilds the list and selects the new item without loading it. False when the file could
        not be written (the list then stays as it was). */
    bool savePresetAs (juce::File file);

    /** The menu's items and what each does. */
    enum MenuItem
    {
        audioSettingsItem = 1,
        relaunchTourItem,
        aboutItem
    };
    void handleMenuChoice (int itemId);

    /** Where the children go in a `width` x `height` bar, and the logo area's width. */
    struct Layout
    {
        juce::Rectangle<int> prev, presetBox, next, save, init, randomize, undo, redo, slotA, slotB, copySlot, menu, theme, bypass;
        int logoWidth = 0;
    };
    static Layout computeLayout (int width, int height);

    // Icon painters of the randomize, menu and theme buttons.
    static void paintRandomizeIcon (juce::Graphics&, juce::Rectangle<float> area, const juce::Image& icon);
    static void paintMenuIcon (juce::Graphics&, juce::Rectangle<float> area, juce::Colour colour);
    static void paintThemeIcon (juce::Graphics&, juce::Rectangle<float> area, juce::Colour colour);
    /** A curved arrow pointing left (undo) or, mirrored, right (redo). */
    static void paintUndoIcon (juce::Graphics&, juce::Rectangle<float> area, juce::Colour colour, bool mirrored);

    /** Takes back the last change made in the window, or does it again; the tooltips name it. */
    void undo();
    void redo();
    /** Shows slot 0 (A) or 1 (B), as one step of the edit history. */
    void showSlot (int slot);
    /** The tooltip of the undo or redo button: "Undo " and the step's name, or "Nothing to undo". */
    juce::String getUndoTooltip() { return undoButton.getTooltip(); }
    juce::String getRedoTooltip() { return redoButton.getTooltip(); }

    int getLogoWidth() const noexcept { return logoWidth; }

    /** Shows the mark once the settings have been changed since they were loaded, and takes it
        away when they are back (the bar checks five times a second). */
    void updatePresetName();

    /** Shows, without loading anything, where the settings came from: the preset's item, or
        "Init", "Random" or the preset's name with " *" once the settings have been changed. */
    void showLoadedPreset();

    /** The text the preset box shows. */
    juce::String getPresetBoxText() const { return presetBox.getText(); }

    /** The mark after a preset's name once its settings have been changed. */
    static constexpr const char* modifiedMark = " *";

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void loadChosenPreset();
    void stepPreset (int direction);
    void showMenu();
    void timerCallback() override { updatePresetName(); }
    /** The undo and redo buttons' state and tooltips, and the shown slot. */
    void showHistory();

    VeltraneProcessor& processor;
    juce::AudioProcessorValueTreeState& apvts;

    juce::Image logoLight, logoDark;
    int logoWidth = 320;

    RuzeButton prevButton { "<" };
    RuzeComboBox presetBox { {} };
    RuzeButton nextButton { ">" };
    RuzeButton saveButton { "SAVE" };
    RuzeButton initButton { "INIT" };
    RuzeButton randomizeButton { "RNDM" };
    RuzeButton undoButton { "UNDO" };
    RuzeButton redoButton { "REDO" };
    RuzeButton slotAButton { "A" };
    RuzeButton slotBButton { "B" };
    RuzeButton copySlotButton { "COPY" };
    RuzeButton menuButton { "SET" };
    RuzeButton themeButton { "THEME" };
    RuzeButton bypassButton { "BYPASS" };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> bypassAttachment;
    std::unique_ptr<juce::FileChooser> saveChooser;

    /** What the list shows, as last built. */
    PresetList presetList;
    /** What the box showed last: the name with its mark, or the item's text. */
    juce::String shownPresetText;

    // The bar's gradient, made again only when the palette or the height changes.
    juce::ColourGradient barGradient;
    juce::Colour barGradientTop, barGradientBottom;
    int barGradientHeight = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TopBarComponent)
};
