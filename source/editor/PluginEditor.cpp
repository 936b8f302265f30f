#include "PluginEditor.h"

#include "EditorLayout.h"
#include "MidiLearnMenu.h"
#include "ModulePanel.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"
#include "ui/ThemeManager.h"
#include "ui/Typography.h"
#include "ui/widgets/RuzeKnob.h"

#include <BinaryData.h>

namespace
{
juce::Image loadImage (const char* resourceName)
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceName, size);
    return data != nullptr ? juce::ImageCache::getFromMemory (data, size) : juce::Image();
}

/** The colour a label keeps in the palette: a role set by its owner, knob captions dim, and
    otherwise the framework's rule of thumb: labels drawn in an accent take the accent. */
juce::Colour labelColourFor (const juce::Label& label, const ThemeColors& colours)
{
    const auto role = label.getProperties()[ModulePanel::paletteRoleProperty].toString();
    if (role == "accent")
        return colours.accent;
    if (role == "textDim" || dynamic_cast<const RuzeKnob*> (label.getParentComponent()) != nullptr)
        return colours.textDim;
    if (role == "text")
        return colours.text;

    const auto current = label.findColour (juce::Label::textColourId);
    const auto isAccent = current == colours.accent || current == colours.accentBlue || current == colours.accentCyan;
    return isAccent ? colours.accent : colours.text;
}
} // namespace

VeltraneEditor::VeltraneEditor (VeltraneProcessor& p)
    : juce::AudioProcessorEditor (p)
    , veltraneProcessor (p)
    , apvts (p.apvts)
    , topBar (p, p.apvts)
    , filterPanel (p.apvts)
    , harmonyPanel (p.apvts)
    , zurovorez (p.apvts)
    , mixPanel (p.apvts)
    , eqPanel (p.apvts)
    , outputPanel (p.apvts)
    , delayPanel (p.apvts)
    , dualPanel (p.apvts)
    , motionPanel (p.apvts)
    , dynamicsPanel (p.apvts)
    , masterPanel (p.apvts)
    , spacePanel (p.apvts)
    , presetCatalog (PresetManager::getUserPresetFolder())
    , sphereBindings (p.apvts)
{
    spaceCaption.setText ("SPACE", juce::dontSendNotification);
    spaceCaption.setFont (veltrane::typography::title());
    spaceCaption.setJustificationType (juce::Justification::centred);
    spaceCaption.getProperties().set (ModulePanel::paletteRoleProperty, "text");

    logo = loadImage ("norvell_logo_png");
    lightThemeLogo = loadImage ("norvell_logo_dark_png");

    footerCredit.setText ("Crafted by Norvell - 2026", juce::dontSendNotification);
    footerCredit.setFont (veltrane::typography::title());
    footerCredit.setJustificationType (juce::Justification::centredLeft);

    // The tour finds the regions it explains by these IDs.
    const std::pair<juce::Component*, const char*> children[] {
        { &topBar, "topBar" },
        { &filterPanel, "filterPanel" },
        { &harmonyPanel, "harmonyPanel" },
        { &zurovorez, "zurovorez" },
        { &mixPanel, "mixPanel" },
        { &eqPanel, "eqPanel" },
        { &outputPanel, "outputPanel" },
        { &delayPanel, "delayPanel" },
        { &dualPanel, "dualPanel" },
        { &motionPanel, "motionPanel" },
        { &dynamicsPanel, "dynamicsPanel" },
        { &masterPanel, "masterPanel" },
        { &spacePanel, "spacePanel" },
        { &orbitKnob, "orbitKnob" },
        { &motionAmountKnob, "motionAmountKnob" },
        { &spaceCaption, "spaceCaption" },
        { &footerCredit, "footerCredit" },
    };
    for (const auto& [child, id] : children)
    {
        child->setComponentID (id);
        addAndMakeVisible (child);
    }
    // Over every control, under the tour.
    addChildComponent (focusOutline);
    addChildComponent (presetBrowser);
    tour.setComponentID ("tour");
    addChildComponent (tour);

    sphereLookAndFeel.setTheme (ThemeManager::Mode::dark);
    for (auto* knob : { &orbitKnob, &motionAmountKnob })
        knob->setLookAndFeel (&sphereLookAndFeel);
    sphereBindings.knob (orbitKnob, veltrane::Param::orbitSpeed, "Orbit: how fast the galaxy behind the spheres turns");
    sphereBindings.knob (motionAmountKnob, veltrane::Param::motionAmount, "Motion: how far the spheres sway while RUZE MOTION is on");

    // Every knob's right-click menu learns and forgets a MIDI controller.
    MidiLearnMenu::attach (*this, veltraneProcessor.getMidiControl());

    motionEnabled = apvts.getRawParameterValue (veltrane::parameterId (veltrane::Param::motionEnabled));
    motionPanel.scope.setSource (&veltraneProcessor.getChain().getScopeRing());

    // The theme this processor's window was last left in, if any (else the one last chosen).
    auto& kept = veltraneProcessor.getEditorSettings();
    if (const auto theme = kept.theme.load(); theme >= 0)
        lookAndFeel.setTheme (theme == 1 ? ThemeManager::Mode::light : ThemeManager::Mode::dark);
    setLookAndFeel (&lookAndFeel);

    // The size it was last left at (fitted to its screen once it shows), read before the limits
    // first size the window.
    using namespace veltrane::editorSize;
    const auto size = openingSize (kept.width.load(), kept.height.load(), largestOnScreen());
    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    if (auto* sizeLimits = getConstrainer())
        sizeLimits->setFixedAspectRatio (static_cast<double> (defaultWidth) / defaultHeight);
    setSize (size.x, size.y);

    topBar.onThemeToggle = [this]
    { switchTheme(); };
    topBar.onBrowsePresets = [this]
    { browsePresets(); };
    auto& presets = veltraneProcessor.getPresets();
    presetBrowser.onLoad = [this] (const PresetCatalog::Entry& entry)
    { topBar.loadPreset (entry.program, entry.file); };
    presetBrowser.onRenamed = [&presets] (const juce::File& from, const juce::File& to)
    { presets.userPresetRenamed (from, to); };
    presetBrowser.onClosed = [this]
    {
        topBar.refreshPresetList();
        topBar.showLoadedPreset();
    };
    presetBrowser.isLoaded = [&presets] (const PresetCatalog::Entry& entry)
    {
        const auto loaded = presets.getLoadedPreset();
        return entry.isFactory() ? loaded.source == LoadedPreset::Source::factory && loaded.program == entry.program
                                 : loaded.isUserPreset() && loaded.userFile == entry.file;
    };
    presetBrowser.isModified = [&presets]
    { return presets.isModified(); };
    topBar.onRelaunchTour = [this]
    { tour.start (*this); };
    applyTheme(); // the look and feel opened in the theme last chosen

    // 700 ms from now; an editor closed meanwhile is never touched.
    TourOverlay::scheduleLaunch (*this, tour);

    startTimer (33);
}

VeltraneEditor::~VeltraneEditor()
{
    stopTimer();
    for (auto* knob : { &orbitKnob, &motionAmountKnob })
        knob->setLookAndFeel (nullptr);
    setLookAndFeel (nullptr);
}

juce::Colour VeltraneEditor::gradientTop (const ThemeColors& colours) { return colours.background.brighter (0.05f); }

juce::Colour VeltraneEditor::footerBandColour (const ThemeColors& colours)
{
    return colours.background.darker (0.18f).withAlpha (static_cast<juce::uint8> (0x8C));
}

void VeltraneEditor::paint (juce::Graphics& g)
{
    // In the layout's own 1400 x 920, scaled with the children.
    using namespace veltrane::editorSize;
    g.addTransform (juce::AffineTransform::scale (scaleFor (getWidth())));
    const auto& colours = lookAndFeel.palette();
    const auto w = defaultWidth, h = defaultHeight;
    const auto halfWidth = static_cast<float> (w) / 2.0f;

    g.setGradientFill (juce::ColourGradient (gradientTop (colours), halfWidth, 0.0f, colours.background, halfWidth, static_cast<float> (h), false));
    g.fillRect (0, 0, w, h);

    // Only the lines inside the area being repainted are drawn.
    const auto clip = g.getClipBounds();
    g.setColour (colours.outline.withAlpha (static_cast<juce::uint8> (0x0F)));
    for (int y = 0; y < h; y += 40)
        if (y >= clip.getY() && y < clip.getBottom())
            g.fillRect (0, y, w, 1);
    for (int x = 0; x < w; x += 40)
        if (x >= clip.getX() && x < clip.getRight())
            g.fillRect (x, 0, 1, h);

    const auto footerTop = h - veltrane::editorSize::footerHeight;
    if (w > 16)
    {
        g.setColour (colours.outline.withAlpha (static_cast<juce::uint8> (0x59)));
        g.fillRect (8, footerTop, w - 16, 1);
    }
    g.setColour (footerBandColour (colours));
    g.fillRect (0, footerTop, w, veltrane::editorSize::footerHeight);

    if (scaledLogo.isValid())
        g.drawImage (scaledLogo, logoBox.toFloat());
}

void VeltraneEditor::rescaleLogo()
{
    const auto& source = lookAndFeel.isLight() && lightThemeLogo.isValid() ? lightThemeLogo : logo;
    scaledLogo = {};
    if (! source.isValid() || source.getHeight() <= 0)
        return;

    // Drawn once per size and theme at high quality, at the window's scale, then only copied
    // when the window repaints.
    using namespace veltrane::editorSize;
    const auto boxHeight = 32;
    const auto boxWidth = juce::roundToInt (32.0 * source.getWidth() / source.getHeight());
    logoBox = { footerCredit.getX() - 8 - boxWidth, defaultHeight - footerHeight + 3, boxWidth, boxHeight };
    const auto scale = scaleFor (getWidth());
    const auto pixelWidth = juce::jmax (1, juce::roundToInt (static_cast<float> (boxWidth) * scale));
    const auto pixelHeight = juce::jmax (1, juce::roundToInt (static_cast<float> (boxHeight) * scale));
    scaledLogo = juce::Image (juce::Image::ARGB, pixelWidth, pixelHeight, true);
    juce::Graphics g (scaledLogo);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageWithin (source, 0, 0, pixelWidth, pixelHeight, juce::RectanglePlacement::centred);
}

juce::Point<int> VeltraneEditor::largestOnScreen() const
{
    // Not on a screen yet: the window is fitted once it shows.
    const auto* display = isShowing() ? juce::Desktop::getInstance().getDisplays().getDisplayForRect (getScreenBounds()) : nullptr;
    if (display == nullptr)
        return { veltrane::editorSize::maxWidth, veltrane::editorSize::maxHeight };
    const auto largest = veltrane::editorSize::largestFor (display->userArea);

    // In a window of its own (the app), the room from where that window stands to the screen's
    // bottom right, less what the window adds around the editor.
    const auto* window = getTopLevelComponent();
    if (window == nullptr || window == this)
        return largest;
    const auto frame = window->getScreenBounds();
    const juce::Point<int> room { display->userArea.getRight() - frame.getX() - (frame.getWidth() - getWidth()),
                                  display->userArea.getBottom() - frame.getY() - (frame.getHeight() - getHeight()) };
    return veltrane::editorSize::largestWithin (largest, room);
}

void VeltraneEditor::fitToScreen()
{
    // The corner drag and the host stop at the largest window the screen holds.
    using namespace veltrane::editorSize;
    const auto largest = largestOnScreen();
    // Set again only when they change: setting them makes the corner anew, which would end a
    // corner drag in progress (so this is not done while the window is being resized either).
    if (const auto* limits = getConstrainer(); limits == nullptr || limits->getMaximumWidth() != largest.x || limits->getMaximumHeight() != largest.y)
        setResizeLimits (minWidth, minHeight, largest.x, largest.y);
    if (getWidth() > largest.x)
        setSize (largest.x, largest.y);
}

void VeltraneEditor::parentHierarchyChanged()
{
    juce::AudioProcessorEditor::parentHierarchyChanged();
    if (isShowing())
        fitToScreen();
}

void VeltraneEditor::browsePresets()
{
    // Under the preset box, as wide as a name and its category need, as tall as the window lets
    // (in the layout's own coordinates, as the browser's).
    const auto box = topBar.getPresetBoxBounds() + topBar.getPosition();
    const auto top = topBar.getBottom() + 4;
    const auto panel = juce::Rectangle<int> (box.getX(), top, 480, juce::jmin (560, presetBrowser.getHeight() - top - 16));
    presetBrowser.open (panel.constrainedWithin (presetBrowser.getLocalBounds().reduced (8)));
}

bool VeltraneEditor::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    if (! modifiers.isCommandDown() || modifiers.isAltDown())
        return false;

    const auto code = juce::CharacterFunctions::toLowerCase (static_cast<juce::juce_wchar> (key.getKeyCode()));
    if (code == 'z' && ! modifiers.isShiftDown())
    {
        topBar.undo();
        return true;
    }
    if ((code == 'z' && modifiers.isShiftDown()) || (code == 'y' && ! modifiers.isShiftDown()))
    {
        topBar.redo();
        return true;
    }
    return false;
}

void VeltraneEditor::visibilityChanged()
{
    if (isShowing())
        fitToScreen();
}

void VeltraneEditor::resized()
{
    auto& kept = veltraneProcessor.getEditorSettings();
    kept.width.store (getWidth());
    kept.height.store (getHeight());

    // Laid out once at 1400 x 920 and scaled as a whole: at any size every part keeps its place,
    // its proportions and its text in step with the window.
    using namespace veltrane::editorSize;
    const auto layout = EditorLayout::compute (defaultWidth, defaultHeight);
    const auto scale = scaleFor (getWidth());
    const auto transform = juce::approximatelyEqual (scale, 1.0f) ? juce::AffineTransform() : juce::AffineTransform::scale (scale);
    // Not the tooltips (placed by the pointer) nor the resize corner (placed in the corner), both
    // in the window's own pixels.
    for (auto* child : getChildren())
        if (child != &tooltipWindow && child != resizableCorner.get())
            child->setTransform (transform);
    topBar.setBounds (layout.topBar);
    filterPanel.setBounds (layout.filter);
    harmonyPanel.setBounds (layout.harmony);
    spaceCaption.setBounds (layout.caption);
    zurovorez.setBounds (layout.zurovorez);
    mixPanel.setBounds (layout.mix);
    eqPanel.setBounds (layout.eq);
    outputPanel.setBounds (layout.output);
    delayPanel.setBounds (layout.delay);
    dualPanel.setBounds (layout.dual);
    motionPanel.setBounds (layout.motion);
    dynamicsPanel.setBounds (layout.dynamics);
    masterPanel.setBounds (layout.master);
    spacePanel.setBounds (layout.space);
    orbitKnob.setBounds (layout.orbit);
    motionAmountKnob.setBounds (layout.motionAmount);
    footerCredit.setBounds (layout.footerLabel);
    tour.setBounds (layout.tour);
    presetBrowser.setBounds (0, 0, defaultWidth, defaultHeight);
    focusOutline.update();
    rescaleLogo();
}

void VeltraneEditor::pollLevels()
{
    // A window moved on the screen has a different room to grow into.
    if (const auto* window = getTopLevelComponent(); window != nullptr && isShowing())
        if (const auto where = window->getScreenPosition(); where != lastWindowPosition)
        {
            lastWindowPosition = where;
            fitToScreen();
        }

    const auto inL = veltraneProcessor.getChain().inputLevelL.load (std::memory_order_relaxed);
    const auto inR = veltraneProcessor.getChain().inputLevelR.load (std::memory_order_relaxed);
    const auto outL = veltraneProcessor.getChain().outputLevelL.load (std::memory_order_relaxed);
    const auto outR = veltraneProcessor.getChain().outputLevelR.load (std::memory_order_relaxed);
    outputPanel.inputMeter.feed (inL, inR);
    outputPanel.outputMeter.feed (outL, outR);
    zurovorez.getScene().setLevels (inL, outL, outR);

    zurovorez.getScene().setMotionActive (motionEnabled->load (std::memory_order_relaxed) > 0.5f);
    harmonyPanel.setTrackedNote (veltraneProcessor.getChain().followedNote.load (std::memory_order_relaxed));
}

void VeltraneEditor::switchTheme()
{
    const auto next = lookAndFeel.isLight() ? ThemeManager::Mode::dark : ThemeManager::Mode::light;
    ThemeManager::setLastChosen (next); // for the windows opened from now on
    veltraneProcessor.getEditorSettings().theme.store (next == ThemeManager::Mode::light ? 1 : 0);
    lookAndFeel.setTheme (next);
    applyTheme();
}

void VeltraneEditor::applyThemeTo (juce::Component& component)
{
    const auto& colours = lookAndFeel.palette();
    if (auto* label = dynamic_cast<juce::Label*> (&component))
        label->setColour (juce::Label::textColourId, labelColourFor (*label, colours));
    else if (auto* button = dynamic_cast<juce::TextButton*> (&component))
    {
        button->setColour (juce::TextButton::textColourOffId, colours.text);
        button->setColour (juce::TextButton::textColourOnId, colours.text);
    }
    else if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
    {
        box->setColour (juce::ComboBox::textColourId, colours.text);
        box->setColour (juce::ComboBox::backgroundColourId, colours.surface);
        box->setColour (juce::ComboBox::outlineColourId, colours.outline);
        box->setColour (juce::ComboBox::arrowColourId, colours.textDim);
    }

    for (auto* child : component.getChildren())
        // The sphere view and its knobs always draw dark, and the tour card keeps its own colours.
        if (child != &zurovorez && child != &tour && child != &orbitKnob && child != &motionAmountKnob)
            applyThemeTo (*child);
}

void VeltraneEditor::applyTheme()
{
    // Every component re-reads its colours (knobs, buttons, panels), then the window's own
    // rules for labels, buttons and boxes apply.
    sendLookAndFeelChange();
    applyThemeTo (*this);

    const auto& colours = lookAndFeel.palette();
    outputPanel.title.setColour (juce::Label::textColourId, colours.accent);
    outputPanel.gainReadout.setColour (juce::Label::textColourId, colours.textDim);
    harmonyPanel.trackedNote.setColour (juce::Label::textColourId, colours.textDim);
    footerCredit.setColour (juce::Label::textColourId, colours.textDim.withAlpha (static_cast<juce::uint8> (0xD9)));
    rescaleLogo();

    // Components that draw straight from the palette repaint too.
    repaint();
}
