/*
 * Builds the editor's top bar: preset navigation with a combo box, previous and next, save and
 * init, then randomize, undo and redo, the A/B compare slots, a menu, a theme toggle, bypass and
 * the logo. Every action that changes the settings runs inside the history's recordChange under a
 * name, so each press is one undo step. The combo box is rebuilt from a PresetList of the factory
 * program names and the user files, and its item ids map back to programs or user file positions
 * through PresetList. The bar listens to the history and loaded-preset broadcasters and runs a 5
 * Hz timer; the destructor undoes all three. computeLayout derives every bound from width and
 * height alone.
 */
#include "TopBarComponent.h"

#include "Randomizer.h"
#include "StandaloneSettings.h"
#include "editor/ParameterBindings.h"
#include "processor/PluginProcessor.h"
#include "tour/TourOverlay.h"
#include "ui/VeltraneLookAndFeel.h"

#include <BinaryData.h>

namespace
{
// The randomize button's own violet, the same in both themes.

juce::Rectangle<int> shrunkSlice (juce::Rectangle<int> slice, int buttonHeight)
{
    // Trims one pixel off each side and uses a fixed top of 5, with the width never below 0: a
    // slice at x 100, 36 wide, gives x 101, 34 wide.
    return { slice.getX() + 1, 5, juce::jmax (0, slice.getWidth() - 2), buttonHeight };
}
} // namespace

TopBarComponent::TopBarComponent (VeltraneProcessor& p, juce::AudioProcessorValueTreeState& parameters)
    : processor (p), apvts (parameters)
{
    // Both logos are loaded here; paint picks one of them for the current theme.
    logoLight = juce::ImageCache::getFromMemory (BinaryData::logo_light_png, BinaryData::logo_light_pngSize);
    logoDark = juce::ImageCache::getFromMemory (BinaryData::logo_dark_png, BinaryData::logo_dark_pngSize);
    // The list has to exist first, because showLoadedPreset looks ids up in presetList.
    refreshPresetList();
    showLoadedPreset();

    // Fires only when the box sends a notification, as from a user's choice or stepPreset's
    // asynchronous selection. The display updates elsewhere use dontSendNotification, so showing a
    // preset never loads one.
    presetBox.onChange = [this]
    { loadChosenPreset(); };
    // When onBrowsePresets is set, the browser opens instead of the box's own popup; otherwise the
    // plain ComboBox popup is shown.
    presetBox.onOpen = [this]
    {
        if (onBrowsePresets != nullptr)
            onBrowsePresets();
        else
            presetBox.juce::ComboBox::showPopup();
    };
    prevButton.onClick = [this]
    { stepPreset (-1); };
    nextButton.onClick = [this]
    { stepPreset (1); };
    saveButton.onClick = [this]
    { doSavePreset(); };
    // The reset runs inside recordChange, so "Init" can be undone.
    initButton.onClick = [this]
    { processor.getHistory().recordChange ("Init", true, [this]
                                           { processor.getPresets().resetAllToDefaults(); }); };

    // Loaded once per process, the first time a top bar is built.
    static const juce::Image ruzeImage = juce::ImageCache::getFromMemory (BinaryData::ruze_icon_png, BinaryData::ruze_icon_pngSize);
    randomizeButton.customColour = fixedColours::randomize;
    randomizeButton.shape = 1;
    randomizeButton.pulsing = true;
    randomizeButton.pulseRate = 0.35f;
    // The pulse clock starts here and stops in the destructor.
    randomizeButton.setPulseClockRunning (true);
    randomizeButton.iconScale = 1.0f;
    // Captures nothing: the function-local static image can be reached without a capture.
    randomizeButton.iconPainter = [] (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour)
    { paintRandomizeIcon (g, area, ruzeImage); };
    randomizeButton.onClick = [this]
    {
        // A fresh Randomizer on the process-wide generator for each press. It writes the
        // parameters and raises the chain's reset flag, then the presets note the random settings,
        // all as one step named "Randomize".
        processor.getHistory().recordChange ("Randomize", true, [this]
                                             {
                                                 Randomizer randomizer (juce::Random::getSystemRandom());
                                                 randomizer.randomize (apvts, processor.getChain().resetRequested);
                                                 processor.getPresets().noteRandomSettings(); });
    };

    // Undo and redo share one painter; redo passes true to mirror it.
    undoButton.iconPainter = [] (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
    { paintUndoIcon (g, area, colour, false); };
    redoButton.iconPainter = [] (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
    { paintUndoIcon (g, area, colour, true); };
    undoButton.onClick = [this]
    { undo(); };
    redoButton.onClick = [this]
    { redo(); };
    slotAButton.onClick = [this]
    { showSlot (0); };
    slotBButton.onClick = [this]
    { showSlot (1); };
    // Copying is not recorded in the history; the tooltips and toggles are refreshed at once.
    copySlotButton.onClick = [this]
    {
        processor.getCompareSlots().copyToOther();
        showHistory();
    };
    // History changes reach changeListenerCallback, which refreshes the undo and redo buttons.
    processor.getHistory().historyChanged.addChangeListener (this);

    menuButton.iconPainter = paintMenuIcon;
    menuButton.onClick = [this]
    { showMenu(); };
    themeButton.iconPainter = paintThemeIcon;
    themeButton.onClick = [this]
    {
        if (onThemeToggle)
            onThemeToggle();
    };

    // The attachment keeps the button and the "bypass" parameter in step both ways; clicking
    // toggles the state, which the attachment passes on.
    bypassAttachment = std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (apvts, "bypass", bypassButton);
    bypassButton.setClickingTogglesState (true);
    bypassButton.getProperties().set (ParameterBindings::parameterIdProperty, "bypass");
    // The title is taken from the parameter's name, up to 64 characters, only if the parameter
    // exists.
    if (auto* bypass = apvts.getParameter ("bypass"))
        bypassButton.setTitle (bypass->getName (64));

    prevButton.setTooltip ("Previous preset");
    nextButton.setTooltip ("Next preset");
    presetBox.setTooltip ("Browse presets");
    saveButton.setTooltip ("Save current settings as a new preset");
    initButton.setTooltip ("Reset all parameters to defaults");
    randomizeButton.setTooltip ("Randomize Zurovorez + FX parameters for a fresh sound");
    menuButton.setTooltip ("Audio / MIDI device settings");
    themeButton.setTooltip ("Toggle Light / Dark theme");
    bypassButton.setTooltip ("Bypass the entire effect chain");

    slotAButton.setTooltip ("Show setting A");
    slotBButton.setTooltip ("Show setting B");

    for (auto* child : std::initializer_list<juce::Component*> { &prevButton, &presetBox, &nextButton, &saveButton, &initButton, &randomizeButton, &undoButton, &redoButton, &slotAButton, &slotBButton, &copySlotButton, &menuButton, &themeButton, &bypassButton })
        addAndMakeVisible (child);
    // Sets the first enabled states and tooltips before any history change arrives.
    showHistory();

    // A program set by the host, a state restore or another editor shows in the list too.
    processor.getPresets().loadedPresetChanged.addChangeListener (this);
    // Stopped first in the destructor.
    startTimerHz (5);
}

TopBarComponent::~TopBarComponent()
{
    // The timer is stopped and both listeners removed before the members are destroyed, so no
    // callback reaches a half-destroyed bar.
    stopTimer();
    processor.getPresets().loadedPresetChanged.removeChangeListener (this);
    processor.getHistory().historyChanged.removeChangeListener (this);
    randomizeButton.setPulseClockRunning (false);
}

//==============================================================================
juce::Array<juce::File> TopBarComponent::listUserPresetFiles() const
{
    // Lists the same folder that PresetList is built from, so positions in this listing line up
    // with the user item ids.
    return PresetList::listUserPresetFiles (processor.getPresets().getUserPresetFolder());
}

void TopBarComponent::refreshPresetList()
{
    // Cleared without a notification, so rebuilding the box never loads anything.
    presetBox.clear (juce::dontSendNotification);

    juce::StringArray factoryNames;
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        factoryNames.add (processor.getProgramName (i));
    // The list and the box are rebuilt together, so every id in the box comes from this
    // PresetList.
    presetList = PresetList (factoryNames, listUserPresetFiles());

    presetBox.addSectionHeading ("FACTORY");
    for (const auto& item : presetList.getFactoryItems())
        presetBox.addItem (item.name, item.id);

    // With no user files there is neither a separator nor a USER heading.
    if (presetList.getUserItems().empty())
        return;

    presetBox.addSeparator();
    presetBox.addSectionHeading ("USER");
    for (const auto& item : presetList.getUserItems())
        presetBox.addItem (item.name, item.id);
}

void TopBarComponent::showLoadedPreset()
{
    const auto& presets = processor.getPresets();
    const auto loaded = presets.getLoadedPreset();
    // An id of 0 means the loaded preset is not in the list.
    auto id = presetList.idFor (loaded);

    // A user file the list does not hold yet (added to the folder since the list was built).
    if (id == 0 && loaded.isUserPreset() && loaded.userFile.existsAsFile())
    {
        refreshPresetList();
        id = presetList.idFor (loaded);
    }

    const auto modified = presets.isModified();
    // Listed and unchanged: the item is selected and the text it shows is remembered for
    // updatePresetName.
    if (id != 0 && ! modified)
    {
        presetBox.setSelectedId (id, juce::dontSendNotification);
        shownPresetText = presetBox.getText();
        return;
    }

    // Not an item of the list (or not as it was loaded): no item is selected, the box shows
    // the name.
    shownPresetText = presets.getLoadedPresetName() + (modified ? modifiedMark : "");
    presetBox.setText (shownPresetText, juce::dontSendNotification);
}

void TopBarComponent::updatePresetName()
{
    const auto& presets = processor.getPresets();
    const auto modified = presets.isModified();
    // Shows the preset again only when the mark no longer matches the modified state or the box
    // text has drifted. For example, once "Pad" becomes modified, its text lacks the mark, so it
    // is redrawn.
    if (modified != shownPresetText.endsWith (modifiedMark) || presetBox.getText() != shownPresetText)
        showLoadedPreset();
}

void TopBarComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // Only two broadcasters are registered, so any source other than the history is
    // loadedPresetChanged.
    if (source == &processor.getHistory().historyChanged)
        showHistory();
    else
        showLoadedPreset();
}

void TopBarComponent::showHistory()
{
    const auto& history = processor.getHistory();
    undoButton.setEnabled (history.canUndo());
    redoButton.setEnabled (history.canRedo());
    // The tooltip names the step, such as "Undo Randomize".
    undoButton.setTooltip (history.canUndo() ? "Undo " + history.getUndoName() : juce::String ("Nothing to undo"));
    redoButton.setTooltip (history.canRedo() ? "Redo " + history.getRedoName() : juce::String ("Nothing to redo"));

    const auto shown = processor.getCompareSlots().getShown();
    slotAButton.setToggleState (shown == 0, juce::dontSendNotification);
    slotBButton.setToggleState (shown == 1, juce::dontSendNotification);
    // The copy goes from the shown slot to the other one, 1 - shown.
    const auto other = CompareSlots::slotName (1 - shown);
    copySlotButton.setTooltip ("Copy " + CompareSlots::slotName (shown) + " to " + other);
}

void TopBarComponent::undo()
{
    // Refreshes straight away rather than waiting for the broadcaster, whose messages arrive
    // asynchronously.
    processor.getHistory().undo();
    showHistory();
}

void TopBarComponent::redo()
{
    processor.getHistory().redo();
    showHistory();
}

void TopBarComponent::showSlot (int slot)
{
    auto& slots = processor.getCompareSlots();
    // Clicking the slot already shown records nothing; only a real switch becomes an undo step.
    if (slot != slots.getShown())
        processor.getHistory().recordChange ("Switch to " + CompareSlots::slotName (slot), true, [&slots, slot]
                                             { slots.show (slot); });
    showHistory();
}

void TopBarComponent::loadChosenPreset()
{
    const auto id = presetBox.getSelectedId();
    const auto numPrograms = processor.getNumPrograms();

    // Factory items map to a program of 0 or more.
    if (const auto program = PresetList::programForId (id, numPrograms); program >= 0)
    {
        loadPreset (program, {});
        return;
    }

    // A user item's file is looked up again, by its position in a fresh listing.
    const auto position = PresetList::userPositionForId (id, numPrograms);
    const auto files = listUserPresetFiles();
    if (juce::isPositiveAndBelow (position, files.size()))
        loadPreset (-1, files.getReference (position));
}

void TopBarComponent::loadPreset (int program, const juce::File& file)
{
    // An in-range factory program is recorded under its factory name.
    if (juce::isPositiveAndBelow (program, processor.getNumPrograms()))
    {
        processor.getHistory().recordChange (PresetManager::getFactoryPresetNames()[program], true, [this, program]
                                             { processor.setCurrentProgram (program); });
        return;
    }

    // A file that has gone, turned into a folder or does not parse changes nothing.
    if (program < 0 && file.existsAsFile())
        processor.getHistory().recordChange (file.getFileNameWithoutExtension(), true, [this, &file]
                                             { processor.getPresets().loadUserPreset (file); });
}

void TopBarComponent::stepPreset (int direction)
{
    // From the loaded preset's item even while the box shows its name with the mark.
    auto current = presetBox.getSelectedItemIndex();
    if (current < 0)
        if (const auto id = presetList.idFor (processor.getPresets().getLoadedPreset()); id != 0)
            current = presetBox.indexOfItemId (id);
    const auto index = PresetList::steppedIndex (current, presetBox.getNumItems(), direction);
    // A negative index does nothing. The asynchronous notification makes onChange load the new
    // item later.
    if (index >= 0)
        presetBox.setSelectedItemIndex (index, juce::sendNotificationAsync);
}

//==============================================================================
void TopBarComponent::doSavePreset()
{
    // Kept as a member so that it outlives the asynchronous launch; the suggested file sits in the
    // user preset folder.
    saveChooser = std::make_unique<juce::FileChooser> ("Save preset as...", processor.getPresets().getUserPresetFolder().getChildFile ("MyPreset.xml"), "*.xml");

    const auto chooserFlags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                              | juce::FileBrowserComponent::warnAboutOverwriting;

    // The chooser belongs to this bar and takes its callback with it when it goes.
    saveChooser->launchAsync (chooserFlags, [this] (const juce::FileChooser& chooser)
                              {
        const auto chosen = chooser.getResult();
        // A cancelled dialog gives an empty File, and nothing is saved.
        if (chosen != juce::File())
            savePresetAs (chosen); });
}

bool TopBarComponent::savePresetAs (juce::File file)
{
    // A name such as "Lead" becomes "Lead.xml", the extension preset listings use.
    if (! file.hasFileExtension ("xml"))
        file = file.withFileExtension ("xml");

    // On failure the list and the box stay as they were.
    if (! processor.getPresets().saveUserPreset (file, file.getFileNameWithoutExtension()))
        return false;

    refreshPresetList();
    // Selects the new item without a notification, because the settings are already the saved
    // ones; paths are compared ignoring case.
    for (const auto& item : presetList.getUserItems())
        if (item.file.getFullPathName().equalsIgnoreCase (file.getFullPathName()))
            presetBox.setSelectedId (item.id, juce::dontSendNotification);

    return true;
}

//==============================================================================
void TopBarComponent::showMenu()
{
    juce::PopupMenu menu;
    menu.addItem (audioSettingsItem, "Audio / MIDI Settings...");
    menu.addSeparator();
    menu.addItem (relaunchTourItem, "Re-launch Tour");
    menu.addItem (aboutItem, "About Veltrane!");

    // A SafePointer means a choice that arrives after the bar is deleted is dropped.
    juce::Component::SafePointer<TopBarComponent> safeThis (this);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&menuButton), [safeThis] (int result)
                        {
        if (safeThis != nullptr)
            safeThis->handleMenuChoice (result); });
}

void TopBarComponent::handleMenuChoice (int itemId)
{
    switch (itemId)
    {
        case audioSettingsItem:
            // Only the desktop app has the dialog; in a plug-in host nothing happens.
            veltrane::standalone::showAudioSettings();
            break;

        case relaunchTourItem:
            // The tour starts again at once, in the app and in a plug-in window alike.
            TourOverlay::forgetSeen();
            if (onRelaunchTour)
                onRelaunchTour();
            break;

        case aboutItem:
        {
            // Runs the system's default browser; without one nothing happens.
            [[maybe_unused]] const auto opened = juce::URL (productPage).launchInDefaultBrowser();
            break;
        }

        default:
            break;
    }
}

//==============================================================================
TopBarComponent::Layout TopBarComponent::computeLayout (int width, int height)
{
    // Example for 1200 x 48: iw 1188, ih 40, cx 574, h2 38, side 36. Randomize lands at {582, 6,
    // 36, 36}, centred at x 600, the middle of the inner area. Bypass is {1119, 5, 74, 38}, theme
    // {1079, 5, 34, 38}, menu {1043, 5, 34, 38}. Undo starts at 632, redo 668, A 714, B 744, copy
    // 776. Prev is at 187, the box 215, next 425, save 455, init 517. logoWidth is 178.
    const auto iw = juce::jmax (width - 12, 0);
    const auto ih = juce::jmax (height - 8, 0);
    const auto cx = iw / 2 - ih / 2;
    // The jmax calls keep these sizes at 0 or more for very small heights.
    const auto h2 = juce::jmax (ih, 2) - 2;
    const auto side = juce::jmax (ih, 4) - 4;

    Layout layout;
    layout.randomize = { cx + 8, 6, side, side };

    // From the right edge of the inner area: bypass, a gap, theme, menu.
    juce::Rectangle<int> inner (6, 4, iw, ih);
    // Bypass gets 76 pixels, or the whole inner width when that is smaller.
    layout.bypass = shrunkSlice (inner.removeFromRight (juce::jmin (iw, 76)), h2);
    inner.removeFromRight (4);
    layout.theme = shrunkSlice (inner.removeFromRight (36), h2);
    layout.menu = shrunkSlice (inner.removeFromRight (36), h2);

    // Right of the randomize button: undo and redo, then the A/B slots.
    const auto right = layout.randomize.getRight() + 14;
    layout.undo = { right, 5, 32, h2 };
    layout.redo = { right + 36, 5, 32, h2 };
    layout.slotA = { right + 82, 5, 28, h2 };
    layout.slotB = { right + 112, 5, 28, h2 };
    layout.copySlot = { right + 144, 5, 58, h2 };

    layout.prev = { cx - 387, 5, 26, h2 };
    layout.presetBox = { cx - 359, 5, 208, h2 };
    layout.next = { cx - 149, 5, 26, h2 };
    layout.save = { cx - 119, 5, 58, h2 };
    layout.init = { cx - 57, 5, 50, h2 };

    // The logo takes the room left of the preset arrows, from 120 to 320 pixels.
    layout.logoWidth = juce::jlimit (120, 320, cx - 396);
    return layout;
}

void TopBarComponent::resized()
{
    const auto layout = computeLayout (getWidth(), getHeight());
    randomizeButton.setBounds (layout.randomize);
    bypassButton.setBounds (layout.bypass);
    themeButton.setBounds (layout.theme);
    menuButton.setBounds (layout.menu);
    prevButton.setBounds (layout.prev);
    presetBox.setBounds (layout.presetBox);
    nextButton.setBounds (layout.next);
    saveButton.setBounds (layout.save);
    initButton.setBounds (layout.init);
    undoButton.setBounds (layout.undo);
    redoButton.setBounds (layout.redo);
    slotAButton.setBounds (layout.slotA);
    slotBButton.setBounds (layout.slotB);
    copySlotButton.setBounds (layout.copySlot);
    logoWidth = layout.logoWidth;
}

void TopBarComponent::paint (juce::Graphics& g)
{
    const auto& colours = paletteOf (*this);
    const auto width = static_cast<float> (getWidth());
    const auto height = static_cast<float> (getHeight());

    // The gradient is rebuilt only when the panel colour, the background colour or the height
    // changes, for example after a theme toggle.
    if (colours.panel != barGradientTop || colours.background != barGradientBottom || getHeight() != barGradientHeight)
    {
        barGradient = juce::ColourGradient (colours.panel, 0.0f, 0.0f, colours.background, 0.0f, height, false);
        barGradientTop = colours.panel;
        barGradientBottom = colours.background;
        barGradientHeight = getHeight();
    }
    g.setGradientFill (barGradient);
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 6.0f);

    g.setColour (colours.outline);
    // A one-pixel outline along the bottom edge.
    g.drawLine (0.0f, height, width, height, 1.0f);

    // Light artwork on the dark theme, dark artwork on the light one.
    const auto& logo = isLightTheme (*this) ? logoDark : logoLight;
    if (! logo.isValid())
        return;

    const auto imageWidth = static_cast<float> (logo.getWidth());
    const auto imageHeight = static_cast<float> (logo.getHeight());
    // Fits the logo to the height less 12 and to logoWidth less 8, never enlarged. Example: a 400
    // x 100 image, height 48 and logoWidth 178 give min(0.36, 0.425, 1) = 0.36, so it is drawn 144
    // x 36.
    const auto scale = juce::jmin ((height - 12.0f) / imageHeight, (static_cast<float> (logoWidth) - 8.0f) / imageWidth, 1.0f);
    // A bar too small for any margin leaves the logo out.
    if (scale <= 0.0f)
        return;

    // Centres the scaled logo vertically between the 6-pixel margins; x is fixed at 8.
    const auto y = 6.0f + ((height - 12.0f) - imageHeight * scale) / 2.0f;
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (logo, juce::AffineTransform::scale (scale).translated (8.0f, y));
}

//==============================================================================
void TopBarComponent::paintRandomizeIcon (juce::Graphics& g, juce::Rectangle<float> area, const juce::Image& icon)
{
    if (! icon.isValid())
        return;

    // Fitted to the square's whole pixels, centred, never enlarged beyond the artwork's size.
    const juce::Rectangle<float> square (area.getX(), area.getY(), std::floor (area.getWidth()), std::floor (area.getHeight()));
    const auto placement = juce::RectanglePlacement (juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (icon, placement.getTransformToFit (icon.getBounds().toFloat(), square));
}

void TopBarComponent::paintUndoIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour, bool mirrored)
{
    // Three quarters of a circle, open at the lower left, with the head at its upper end.
    const auto size = 0.8f * juce::jmin (area.getWidth(), area.getHeight());
    const auto box = area.withSizeKeepingCentre (size, size);
    const auto radius = 0.36f * size;
    // The centre is moved down by 8% of the size to balance the head at the top.
    const auto centre = box.getCentre().translated (0.0f, 0.08f * size);
    juce::Path arrow;
    // Runs clockwise from 12 o'clock through 225 degrees, starting a new subpath.
    arrow.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, 0.0f, juce::MathConstants<float>::pi * 1.25f, true);
    const auto tip = centre.translated (0.0f, -radius);
    juce::Path head;
    // The head sits at the arc's top point and points left, its tip 0.26 of the size away.
    head.addTriangle (tip.translated (-0.26f * size, 0.0f), tip.translated (0.02f * size, -0.2f * size), tip.translated (0.02f * size, 0.2f * size));
    if (mirrored)
    {
        // A horizontal flip about the box centre, so redo's arrow points right.
        const auto flip = juce::AffineTransform::scale (-1.0f, 1.0f, box.getCentreX(), box.getCentreY());
        arrow.applyTransform (flip);
        head.applyTransform (flip);
    }
    g.setColour (colour);
    // Stroked at a tenth of the size with rounded ends; the head is filled in the same colour.
    g.strokePath (arrow, juce::PathStrokeType (0.1f * size, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillPath (head);
}

void TopBarComponent::paintMenuIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    // Three bars, 70% of the width, each a tenth of the height, at -22%, 0 and +22% of the height
    // from the centre.
    const auto barWidth = 0.7f * area.getWidth();
    const auto barHeight = 0.1f * area.getHeight();
    g.setColour (colour);
    for (const auto offset : { -0.22f, 0.0f, 0.22f })
    {
        const auto centreY = area.getCentreY() + offset * area.getHeight();
        g.fillRoundedRectangle (juce::Rectangle<float> (barWidth, barHeight).withCentre ({ area.getCentreX(), centreY }), barHeight / 2.0f);
    }
}

void TopBarComponent::paintThemeIcon (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
{
    // The ring takes 84% of the smaller side and is drawn 1.4 pixels thick.
    const auto radius = 0.42f * juce::jmin (area.getWidth(), area.getHeight());
    const auto circle = juce::Rectangle<float> (2.0f * radius, 2.0f * radius).withCentre (area.getCentre());

    g.setColour (colour);
    g.drawEllipse (circle, 1.4f);

    // The right half disc: angles run clockwise from 12 o'clock.
    juce::Path half;
    // An inner circumference of 0 makes a solid half disc rather than a ring segment.
    half.addPieSegment (circle, 0.0f, juce::MathConstants<float>::pi, 0.0f);
    g.fillPath (half);
}
