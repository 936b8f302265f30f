#pragma once

#include "processor/ParameterTable.h"

#include "ui/widgets/RuzeSwitch.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** What every module panel shares: the rounded fill and outline with its status dot, the title
    in the accent colour, and (on most panels) the module's switch, which reads "ON" or "OFF".
    A switched-off module's panel is dimmed below its header, and its dot goes grey. */
class ModulePanel : public juce::Component
{
public:
    ModulePanel (const juce::String& titleText, bool hasEnableSwitch);

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;

    /** How much of the panel's body shows through the veil of a switched-off module. */
    static constexpr float offVeilAlpha = 0.55f;
    /** Whether the module is switched off (the switch reads "OFF"). */
    bool isSwitchedOff() const noexcept { return hasEnable && ! enableSwitch.getToggleState(); }
    /** Where the status dot goes: left of the switch, or in the top-right corner without one. */
    juce::Rectangle<float> statusDot() const;

    /** The palette role a label keeps across theme switches (see the editor's applyTheme). */
    static constexpr const char* paletteRoleProperty = "paletteRole";
    /** The opacity of a control that does not act at present (TIME while the delay is synced). */
    static constexpr float idleAlpha = 0.4f;

    juce::Label title;
    RuzeSwitch enableSwitch { "ON" };
    const bool hasEnable;

protected:
    /** A list's caption below it, drawn as a small knob draws its own. */
    static void makeListCaption (juce::Label& caption, const juce::String& text);
    /** Makes each widget a visible child. */
    void show (std::initializer_list<juce::Component*> widgets);
};

/** Fills a combo box with the items of a choice parameter, as the parameter table lists them
    (IDs 1 to n, so that id - 1 is the choice index), so a list is written once. */
void addChoiceItems (juce::ComboBox& box, veltrane::Param choice);
