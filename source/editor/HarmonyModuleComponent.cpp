/*
 * Builds the HARMONY panel. It fills the key, scale, voice-interval and tracking boxes from their
 * parameters' choices, sets up a display-only label for the tracked note, and binds every control
 * to its parameter with a tooltip. The owner reports the followed note through setTrackedNote.
 * That method converts the note with noteName and touches the label only when the note changes.
 * resized places all children from the shared harmony panel layout.
 */
#include "HarmonyModuleComponent.h"

#include "PanelLayouts.h"
#include "ui/ThemeManager.h"
#include "ui/Typography.h"

HarmonyModuleComponent::HarmonyModuleComponent (juce::AudioProcessorValueTreeState& parameters)
    : ModulePanel ("HARMONY", true), bindings (parameters)
{
    addChoiceItems (key, veltrane::Param::harmonyKey);
    addChoiceItems (scale, veltrane::Param::harmonyScale);
    addChoiceItems (voiceA, veltrane::Param::harmonyVoiceAInterval);
    addChoiceItems (voiceB, veltrane::Param::harmonyVoiceBInterval);
    addChoiceItems (tracking, veltrane::Param::harmonyTrackingMode);
    makeListCaption (trackingCaption, "TRACKING");
    // The label starts at noteName(-1), which is "-", matching shownNote's initial -1, so the
    // first real note counts as a change.
    trackedNote.setText (noteName (-1), juce::dontSendNotification);
    trackedNote.setFont (veltrane::typography::text());
    trackedNote.setJustificationType (juce::Justification::centredRight);
    trackedNote.setColour (juce::Label::textColourId, ThemeManager::darkColors().textDim);
    trackedNote.getProperties().set (paletteRoleProperty, "textDim");
    trackedNote.setTooltip ("The note the harmony voices follow");
    // The label only displays text: clicks on it go through to what lies beneath it.
    trackedNote.setInterceptsMouseClicks (false, false);
    show ({ &key, &scale, &voiceA, &voiceB, &levelA, &levelB, &spread, &humanize, &tracking, &trackingCaption, &formant, &trackedNote });

    bindings.toggle (enableSwitch, veltrane::Param::harmonyEnabled, "Enable / disable this module");
    bindings.comboBox (key, veltrane::Param::harmonyKey, "Key of the scale the harmony voices move in");
    bindings.comboBox (scale, veltrane::Param::harmonyScale, "Scale the harmony voices move in");
    bindings.comboBox (voiceA, veltrane::Param::harmonyVoiceAInterval, "Interval of voice A from the played note, in steps of the key's scale");
    bindings.comboBox (voiceB, veltrane::Param::harmonyVoiceBInterval, "Interval of voice B from the played note, in steps of the key's scale");
    bindings.knob (levelA, veltrane::Param::harmonyVoiceALevel, "Level of harmony voice A");
    bindings.knob (levelB, veltrane::Param::harmonyVoiceBLevel, "Level of harmony voice B");
    bindings.knob (spread, veltrane::Param::harmonySpread, "Stereo spread of the two voices");
    bindings.knob (humanize, veltrane::Param::harmonyHumanize, "Humanize: slight, slow pitch wandering of the voices");
    bindings.comboBox (tracking, veltrane::Param::harmonyTrackingMode, "When a new played note counts: Fast at once, Smooth once it holds, Solo keeps bends on their note, Chord-Safe only on very clear pitches");
    bindings.knob (formant, veltrane::Param::harmonyFormant, "Formant of the voices: the middle keeps the input's vowel, up makes it smaller and brighter, down larger and darker (an octave at the ends)");
}

void HarmonyModuleComponent::resized()
{
    const auto layout = panelLayout::harmony (getWidth(), getHeight());
    title.setBounds (layout.title);
    trackedNote.setBounds (layout.trackedNote);
    enableSwitch.setBounds (layout.enable);
    key.setBounds (layout.key);
    scale.setBounds (layout.scale);
    voiceA.setBounds (layout.voiceA);
    voiceB.setBounds (layout.voiceB);
    levelA.setBounds (layout.levelA);
    levelB.setBounds (layout.levelB);
    spread.setBounds (layout.spread);
    humanize.setBounds (layout.humanize);
    tracking.setBounds (layout.tracking);
    trackingCaption.setBounds (layout.trackingCaption);
    formant.setBounds (layout.formant);
}

void HarmonyModuleComponent::setTrackedNote (int note)
{
    // A repeated note returns early, so calling this on every tick leaves the label untouched.
    if (note == shownNote)
        return;
    shownNote = note;
    trackedNote.setText (noteName (note), juce::dontSendNotification);
}

juce::String HarmonyModuleComponent::noteName (int note)
{
    if (note < 0)
        return "-";
    static const char* const names[] { "C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B" };
    // The octave is note / 12 - 1, so 60 gives "C" + "4"; negative notes returned above, so the
    // index stays within 0 to 11.
    return juce::String (names[note % 12]) + juce::String (note / 12 - 1);
}
