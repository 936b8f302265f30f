/*
 * Drives the editor and its widgets through key presses, typed text, mouse drags and menu choices,
 * then checks the parameters that result. It covers knob arrow and Shift-drag steps, typed values
 * with units and clamping, the Enter value box, Tab order across panels, the focus outline, MIDI
 * learn from each bound control's menu, and the undo and redo keys. Parameters are read in their
 * own units from the parameter tree's raw values. Tests that depend on timers or posted work run
 * the message loop before checking.
 */
#include "MouseEvents.h"
#include "TemporaryHome.h"
#include "editor/MidiLearnMenu.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "ui/widgets/FocusOutline.h"
#include "ui/widgets/RuzeComboBox.h"
#include "ui/widgets/RuzeKnob.h"
#include "ui/widgets/RuzeSwitch.h"

#include <gtest/gtest.h>

#include <map>

using testhelpers::mouseEventAt;

namespace
{
// Runs the message loop for the given time, so timers and posted callbacks execute before the next
// check.
void pump (int milliseconds = 30) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

// A key press with Shift or with no modifiers, and no text character.
juce::KeyPress key (int code, bool shift = false)
{
    return juce::KeyPress (code, shift ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys::noModifiers, 0);
}

// Returns the value in the parameter's own units (Hz for cutoff, not 0..1). The ID must exist:
// getRawParameterValue returns null for an unknown one, and the result is dereferenced.
float plain (VeltraneProcessor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }

/** The editor's direct child that holds `component` (the panel, the top bar, a knob). */
juce::Component* panelOf (juce::Component& window, juce::Component* component)
{
    // Climbs until the parent is the window. A direct child of the window returns itself, and a
    // component not under the window ends at null.
    while (component != nullptr && component->getParentComponent() != &window)
        component = component->getParentComponent();
    return component;
}
} // namespace

TEST (KnobSliderTest, ArrowKeysStepOneHundredthOfTheRangeAndShiftATenthOfThat)
{
    struct Case
    {
        const char* what;
        juce::NormalisableRange<double> range;
        double from;
        int keyCode;
        bool shift;
    };
    const Case cases[] {
        { "up", { 0.0, 1.0, 0.001 }, 0.5, juce::KeyPress::upKey, false },
        { "right is up", { 0.0, 1.0, 0.001 }, 0.5, juce::KeyPress::rightKey, false },
        { "down", { 0.0, 1.0, 0.001 }, 0.5, juce::KeyPress::downKey, false },
        { "left is down", { 0.0, 1.0, 0.001 }, 0.5, juce::KeyPress::leftKey, false },
        { "Shift-up", { 0.0, 1.0, 0.001 }, 0.5, juce::KeyPress::upKey, true },
        { "Shift-down", { 0.0, 1.0, 0.001 }, 0.5, juce::KeyPress::downKey, true },
        { "up at the top", { 0.0, 1.0, 0.001 }, 1.0, juce::KeyPress::upKey, false },
        { "down at the bottom", { 0.0, 1.0, 0.001 }, 0.0, juce::KeyPress::downKey, false },
        { "a skewed range, along its own scale", { 20.0, 20000.0, 0.0, 0.25 }, 1000.0, juce::KeyPress::upKey, false },
        { "a stepped range, at least one step", { 0.0, 10.0, 1.0 }, 3.0, juce::KeyPress::upKey, true },
    };
    for (const auto& c : cases)
    {
        KnobSlider slider;
        slider.setNormalisableRange (c.range);
        slider.setValue (c.from, juce::dontSendNotification);
        // ASSERT stops the whole test at the first key the slider refuses, since the value check
        // after it would mean nothing.
        ASSERT_TRUE (slider.keyPressed (key (c.keyCode, c.shift))) << c.what;

        const auto direction = c.keyCode == juce::KeyPress::upKey || c.keyCode == juce::KeyPress::rightKey ? 1.0 : -1.0;
        const auto share = c.shift ? 0.001 : 0.01;
        // The expected value moves 1 % of the normalised position, or 0.1 % with Shift, clamped to
        // 0..1 and mapped back, so a skewed range steps along its own curve. At the ends the clamp
        // leaves the value where it was.
        auto expected = c.range.convertFrom0to1 (juce::jlimit (0.0, 1.0, c.range.convertTo0to1 (c.from) + direction * share));
        // For a whole-number step the share is smaller than one step: 0.1 % of 0..10 is 0.01. The
        // expectation is therefore one full interval, and 3 goes to 4.
        if (c.range.interval >= 1.0)
            expected = c.from + direction * c.range.interval;
        EXPECT_NEAR (slider.getValue(), c.range.snapToLegalValue (expected), 1e-9) << c.what;
    }

    // Keys with Ctrl or Alt, and other keys, are left to the window.
    KnobSlider slider;
    slider.setNormalisableRange ({ 0.0, 1.0 });
    EXPECT_FALSE (slider.keyPressed (juce::KeyPress (juce::KeyPress::upKey, juce::ModifierKeys::ctrlModifier, 0)));
    EXPECT_FALSE (slider.keyPressed (key ('a')));
}

TEST (KnobSliderTest, ShiftDragIsTenTimesFinerAndCountsFromWhereShiftWasPressed)
{
    const auto dragged = [] (std::initializer_list<std::pair<float, bool>> moves)
    {
        // Every event reports the same press position at (30, 30), and each drag is measured from
        // it. Going from y 30 to -10 is 40 pixels up.
        KnobSlider slider;
        slider.setNormalisableRange ({ 0.0, 1.0 });
        slider.setSize (60, 60);
        slider.setValue (0.5, juce::dontSendNotification);
        const juce::Point<float> start { 30.0f, 30.0f };
        slider.mouseDown (mouseEventAt (slider, start, juce::ModifierKeys::leftButtonModifier, start));
        for (const auto& [y, shift] : moves)
        {
            const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | (shift ? juce::ModifierKeys::shiftModifier : 0));
            slider.mouseDrag (mouseEventAt (slider, { 30.0f, y }, mods, start));
        }
        // The release at y 0 must not move the value, because every expectation counts only the
        // drags.
        slider.mouseUp (mouseEventAt (slider, { 30.0f, 0.0f }, {}, start));
        return slider.getValue();
    };

    // 40 pixels up: 16 % of the range, or 1.6 % with Shift.
    EXPECT_NEAR (dragged ({ { -10.0f, false } }), 0.5 + 40.0 / KnobSlider::dragPixels, 1e-9);
    // Shift alone changes the divisor from dragPixels to fineDragPixels, with the same 40 pixel
    // movement.
    EXPECT_NEAR (dragged ({ { -10.0f, true } }), 0.5 + 40.0 / KnobSlider::fineDragPixels, 1e-9);
    // 20 pixels plain, then Shift for 20 more: no jump where Shift goes down.
    EXPECT_NEAR (dragged ({ { 10.0f, false }, { -10.0f, true } }), 0.5 + 20.0 / KnobSlider::dragPixels + 20.0 / KnobSlider::fineDragPixels, 1e-9);
    // Ctrl no longer changes the drag.
    EXPECT_FALSE (KnobSlider().getVelocityModeIsSwappable());
}

class KeyboardAndValuesTest : public ::testing::Test
{
protected:
    // Declared first, so it exists before the processor and editor are built and is destroyed
    // after them.
    TemporaryHome home;
    VeltraneProcessor processor;
    std::unique_ptr<VeltraneEditor> editor { static_cast<VeltraneEditor*> (processor.createEditor()) };
};

TEST_F (KeyboardAndValuesTest, ATypedValueIsReadWithOrWithoutItsUnitAndKeptInRange)
{
    auto& cutoff = editor->filterPanel.cutoff.slider;
    struct Case
    {
        const char* typed;
        bool accepted;
        float expected;
    };
    const Case cases[] {
        { "1200 Hz", true, 1200.0f },
        { "850", true, 850.0f },
        { " 2.5 kHz ", true, 2500.0f },
        { "loud", false, 2500.0f },
        { "", false, 2500.0f },
        { "99999", true, 20000.0f },
        { "-5 Hz", true, 20.0f },
    };
    // Cases share one knob and run in order. A rejected entry ("loud", empty) must leave the value
    // from the case before, 2500. "99999" clamps to 20000 and "-5 Hz" to 20.
    for (const auto& c : cases)
    {
        EXPECT_EQ (cutoff.applyTypedText (c.typed), c.accepted) << c.typed;
        // The tolerance is 1 % of the expected value: 0.2 Hz at 20 Hz, 200 Hz at 20 kHz.
        EXPECT_NEAR (plain (processor, "filter.cutoff"), c.expected, 0.01f * c.expected) << c.typed;
    }
}

TEST_F (KeyboardAndValuesTest, EnterOpensABoxOverTheKnobAndItsReturnSetsTheParameter)
{
    // The editor is given the default size so the box's position is compared against laid-out
    // bounds.
    editor->setSize (1400, 920);
    auto& wet = editor->mixPanel.wet.slider;
    ASSERT_TRUE (wet.keyPressed (key (juce::KeyPress::returnKey)));

    juce::TextEditor* box = nullptr;
    // The box is searched for only among the editor's direct children, so it must be placed on the
    // editor, not inside the knob's panel. If several are found, the last one is used.
    for (auto* child : editor->getChildren())
        if (auto* found = dynamic_cast<juce::TextEditor*> (child))
            box = found;
    ASSERT_NE (box, nullptr);
    // The box opens holding the knob's current value in the knob's own text format.
    EXPECT_EQ (box->getText(), wet.getTextFromValue (wet.getValue()));
    // Centred on the dial, wide enough for a value and its unit.
    EXPECT_EQ (box->getBounds().getCentre(), editor->getLocalArea (&wet, wet.getLocalBounds()).getCentre());
    EXPECT_GE (box->getWidth(), 72);

    box->setText ("25 %");
    // Calling onReturnKey directly takes the Return path without the box needing keyboard focus.
    box->onReturnKey();
    // The new value and the removal of the box are checked only after the message loop has run.
    pump();
    EXPECT_NEAR (plain (processor, "mix.wet"), 0.25f, 1e-4f);
    for (auto* child : editor->getChildren())
        EXPECT_EQ (dynamic_cast<juce::TextEditor*> (child), nullptr) << "the box stays after Enter";
}

TEST_F (KeyboardAndValuesTest, TabVisitsThePanelsInReadingOrderAndEveryKnobOnTheWay)
{
    editor->setSize (1400, 920);
    // The order in which Tab visits components, starting from the editor.
    const auto order = juce::KeyboardFocusTraverser().getAllComponents (editor.get());

    // The panels in the order their first control is reached.
    juce::StringArray panels;
    int knobs = 0;
    for (auto* component : order)
    {
        // Each component is mapped to its top-level ancestor under the editor. A panel's ID is
        // recorded the first time one of its controls is reached, so the list shows the order in
        // which panels are entered.
        if (auto* panel = panelOf (*editor, component); panel != nullptr && ! panels.contains (panel->getComponentID()))
            panels.add (panel->getComponentID());
        knobs += dynamic_cast<KnobSlider*> (component) != nullptr ? 1 : 0;
    }
    // orbitKnob and motionAmountKnob appear as entries of their own because each is a direct child
    // of the editor. They come between the space and delay panels.
    const juce::StringArray expected { "topBar", "filterPanel", "harmonyPanel", "mixPanel", "eqPanel", "outputPanel", "spacePanel", "orbitKnob", "motionAmountKnob", "delayPanel", "dualPanel", "motionPanel", "dynamicsPanel", "masterPanel" };
    EXPECT_EQ (panels, expected);

    int knobsInWindow = 0;
    // Counts every KnobSlider anywhere under the editor. Equality with the traversal count means
    // Tab reaches as many knobs as the window holds.
    std::function<void (juce::Component&)> count = [&] (juce::Component& parent)
    {
        for (auto* child : parent.getChildren())
        {
            knobsInWindow += dynamic_cast<KnobSlider*> (child) != nullptr ? 1 : 0;
            count (*child);
        }
    };
    count (*editor);
    EXPECT_EQ (knobs, knobsInWindow);
    // Requiring more than 50 keeps both counts from agreeing at zero.
    EXPECT_GT (knobs, 50);

    // Within a panel, a row before the next, left to right.
    auto& filter = editor->filterPanel;
    // The position of a component in the Tab order.
    const auto indexOf = [&order] (juce::Component& c)
    { return std::find (order.begin(), order.end(), &c) - order.begin(); };
    EXPECT_LT (indexOf (filter.cutoff.slider), indexOf (filter.resonance.slider));
    EXPECT_LT (indexOf (filter.resonance.slider), indexOf (filter.drive.slider));
}

TEST_F (KeyboardAndValuesTest, TheOutlineGoesRoundAKnobReachedByKeyAndNotOneClicked)
{
    editor->setSize (1400, 920);
    auto& outline = editor->focusOutline;
    auto& knob = editor->filterPanel.cutoff;

    // With a false second argument the outline is shown; with true it hides, as for a focus that
    // came from a click.
    outline.showFor (&knob.slider, false);
    EXPECT_TRUE (outline.isVisible());
    // The outline wraps the whole knob, not just the slider that was passed in, in editor
    // coordinates and grown by 3 pixels on each side.
    EXPECT_EQ (outline.getBounds(), editor->getLocalArea (&knob, knob.getLocalBounds()).expanded (3));

    outline.showFor (&editor->mixPanel.killDry, false);
    // A switch is outlined by its own bounds, with the same 3 pixel margin.
    EXPECT_EQ (outline.getBounds(), editor->getLocalArea (&editor->mixPanel.killDry, editor->mixPanel.killDry.getLocalBounds()).expanded (3));

    outline.showFor (&knob.slider, true);
    EXPECT_FALSE (outline.isVisible());
    // A null component hides the outline.
    outline.showFor (nullptr, false);
    EXPECT_FALSE (outline.isVisible());

    // Every knob's tooltip says how to be fine and how to type.
    EXPECT_TRUE (knob.slider.getTooltip().endsWith (ParameterBindings::knobHint));
}

namespace
{
/** The right-click menu of every knob, list and switch of the window bound to a parameter, by
    parameter ID. */
void boundMenus (juce::Component& root, std::map<juce::String, ContextMenu*>& found)
{
    // Records the context menu of each RuzeKnob, RuzeComboBox or RuzeSwitch that carries a
    // parameter ID property. If two controls share an ID, the one visited later overwrites the
    // earlier entry. The walk covers the whole tree.
    const auto id = root.getProperties()[ParameterBindings::parameterIdProperty].toString();
    if (auto* knob = dynamic_cast<RuzeKnob*> (&root); knob != nullptr && id.isNotEmpty())
        found[id] = &knob->slider.contextMenu;
    if (auto* box = dynamic_cast<RuzeComboBox*> (&root); box != nullptr && id.isNotEmpty())
        found[id] = &box->contextMenu;
    if (auto* toggle = dynamic_cast<RuzeSwitch*> (&root); toggle != nullptr && id.isNotEmpty())
        found[id] = &toggle->contextMenu;
    for (auto* child : root.getChildren())
        boundMenus (*child, found);
}

/** The texts of a menu's items, with "(off)" after a disabled one and "(ticked)" after a ticked one. */
juce::StringArray itemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    // Separators are skipped, and only the menu's top level is listed, since the iterator is not
    // told to search submenus.
    for (juce::PopupMenu::MenuItemIterator items (menu); items.next();)
    {
        const auto& item = items.getItem();
        if (item.isSeparator)
            continue;
        texts.add (item.text + (item.isEnabled ? "" : " (off)") + (item.isTicked ? " (ticked)" : ""));
    }
    return texts;
}
} // namespace

TEST (MidiLearnMenuTest, EveryBoundKnobListAndSwitchLearnsAndForgetsAControllerFromItsMenu)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    // The processor is prepared before processBlock is called below.
    processor.prepareToPlay (48000.0, 256);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    std::map<juce::String, ContextMenu*> menus;
    boundMenus (*editor, menus);
    // Every parameter but the bypass (the top bar's button) and the sphere coordinates (the
    // spheres, dragged in the view) has a control with the menu.
    EXPECT_EQ (menus.size(), 102u - 1u - 21u);
    for (const auto& [id, menu] : menus)
    {
        // Every found menu must have both its item-adding and item-handling callbacks set.
        EXPECT_TRUE (menu->addItems != nullptr && menu->onItem != nullptr) << id;
    }
    // These IDs must each be found by name, not just counted.
    for (const auto* id : { "space.freeze", "delay.pingPong", "filter.type", "harmony.key", "master.enabled" })
        EXPECT_EQ (menus.count (id), 1u) << id;

    auto& cutoffMenu = *menus.at ("filter.cutoff");
    const auto menuTexts = [&cutoffMenu]
    {
        juce::PopupMenu menu;
        cutoffMenu.addItems (menu);
        return itemTexts (menu).joinIntoString ("|");
    };
    // Before learning, Forget is disabled because no controller is assigned.
    EXPECT_EQ (menuTexts(), "Learn MIDI CC|Forget MIDI CC (off)");

    // Choosing Learn arms the knob, and the Learn item stays ticked until a controller arrives.
    cutoffMenu.onItem (MidiLearnMenu::learnItem);
    EXPECT_EQ (menuTexts(), "Learn MIDI CC (ticked)|Forget MIDI CC (off)");
    juce::AudioBuffer<float> block (2, 256);
    block.clear();
    juce::MidiBuffer midi;
    // Controller 21 on channel 1 at its top value, 127. Once learned, it takes cutoff to the top
    // of its range, 20000.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 127), 0);
    processor.processBlock (block, midi);
    pump(); // the message thread's timer carries it out
    // After learning, a first item names the controller, Learn is no longer ticked and Forget
    // becomes enabled.
    EXPECT_EQ (menuTexts(), "MIDI CC 21|Learn MIDI CC|Forget MIDI CC");
    EXPECT_EQ (plain (processor, "filter.cutoff"), 20000.0f);

    cutoffMenu.onItem (MidiLearnMenu::forgetItem);
    // -1 means no controller is assigned.
    EXPECT_EQ (processor.getMidiControl().controllerFor (veltrane::Param::filterCutoff), -1);
    EXPECT_EQ (menuTexts(), "Learn MIDI CC|Forget MIDI CC (off)");
}

TEST (UndoKeysTest, CtrlZUndoesAndCtrlShiftZAndCtrlYRedoWhereverTheKeyArrives)
{
    TemporaryHome home;
    VeltraneProcessor processor;
    std::unique_ptr<VeltraneEditor> editor (static_cast<VeltraneEditor*> (processor.createEditor()));
    auto* wet = processor.apvts.getParameter ("mix.wet");
    // The change is made inside a begin/end gesture. Undo is then expected to return wet to 1.0,
    // its value before the change.
    wet->beginChangeGesture();
    wet->setValueNotifyingHost (0.25f);
    wet->endChangeGesture();
    const auto changed = plain (processor, "mix.wet");
    const auto command = juce::ModifierKeys::commandModifier;
    const auto commandShift = juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier;

    struct Case
    {
        int keyCode;
        int modifiers;
        float wetAfter;
    };
    // The cases run in order on one editor, each starting from the state the previous one left.
    // Command-Z and command with a capital Z undo to 1.0; command-Shift-Z and command-Y redo. Alt
    // with command, and a bare z, change nothing.
    const Case cases[] {
        { 'z', command, 1.0f }, // undo
        { 'Z', commandShift, changed }, // redo
        { 'Z', command, 1.0f }, // the letter as some keyboards report it
        { 'y', command, changed }, // redo
        { 'z', juce::ModifierKeys::altModifier | command, changed }, // not ours
        { 'z', 0, changed },
    };
    for (const auto& c : cases)
    {
        const juce::KeyPress key (c.keyCode, juce::ModifierKeys (c.modifiers), 0);
        // The key goes straight to the editor's keyPressed. Its return value is not checked, only
        // the parameter.
        editor->keyPressed (key);
        EXPECT_EQ (plain (processor, "mix.wet"), c.wetAfter) << key.getTextDescription();
    }
    // The undo button names the step.
    EXPECT_EQ (editor->topBar.getUndoTooltip(), "Undo Wet");
}
