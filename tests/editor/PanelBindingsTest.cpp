/*
 * Checks, against a live processor and the editor it creates, that the window's widgets are wired
 * to the parameter tree and behave as the table everyControl says. collectBindings walks the
 * editor's component tree and gathers each knob, list or button tagged with
 * ParameterBindings::parameterIdProperty. Most tests work over that gathered list; the others
 * reach named panel members directly. The tests push values both ways between widgets and the
 * apvts. They also check captions, tooltips, accessible titles, double-click defaults, the gain
 * read-out, sync dimming, pop-up texts and the veil over a switched-off module.
 */
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <variant>

namespace
{
// The widget kind a row expects; the first test maps knob to ParameterKind::floating, list to
// choice and toggle to toggle.
enum class Kind
{
    knob,
    list,
    toggle
};

/** What the window must offer for a parameter: its kind of widget and the caption a user reads
    (for a list, the label under it; "" for a list without one). */
struct Expected
{
    // Must name a parameter known both to the apvts and to veltrane::findParameterIndex, or the
    // first test stops at its index assertion.
    const char* parameterId;
    Kind kind;
    // Compared with the knob's label text, the button's own text, or for a list the text
    // captionUnder finds next to it.
    const char* caption;
};

// Every parameter but the 21 sphere coordinates, which the spheres themselves set.
const std::vector<Expected> everyControl {
    { "input.gain", Kind::knob, "INPUT" },
    { "filter.enabled", Kind::toggle, "ON" },
    { "filter.type", Kind::list, "" },
    { "filter.cutoff", Kind::knob, "CUTOFF" },
    { "filter.resonance", Kind::knob, "RESONANCE" },
    { "filter.drive", Kind::knob, "DRIVE" },
    { "filter.envAmount", Kind::knob, "ENV" },
    { "filter.series", Kind::toggle, "SERIES" },
    { "harmony.enabled", Kind::toggle, "ON" },
    { "harmony.key", Kind::list, "" },
    { "harmony.scale", Kind::list, "" },
    { "harmony.voiceA.interval", Kind::list, "" },
    { "harmony.voiceA.level", Kind::knob, "VOL A" },
    { "harmony.voiceB.interval", Kind::list, "" },
    { "harmony.voiceB.level", Kind::knob, "VOL B" },
    { "harmony.spread", Kind::knob, "SPREAD" },
    { "harmony.humanize", Kind::knob, "HUMAN" },
    { "harmony.formant", Kind::knob, "FORMANT" },
    { "harmony.trackingMode", Kind::list, "TRACKING" },
    { "zurovorez.motionAmount", Kind::knob, "MOTION" },
    { "zurovorez.orbitSpeed", Kind::knob, "ORBIT" },
    { "mix.wet", Kind::knob, "WET" },
    { "mix.dry", Kind::knob, "DRY" },
    { "mix.harmony", Kind::knob, "HARM" },
    { "mix.space", Kind::knob, "SPACE" },
    { "mix.killDry", Kind::toggle, "KILL DRY" },
    { "eq.enabled", Kind::toggle, "ON" },
    { "eq.preset", Kind::list, "" },
    { "eq.lowGain", Kind::knob, "LOW" },
    { "eq.midGain", Kind::knob, "MID" },
    { "eq.highGain", Kind::knob, "HIGH" },
    { "eq.presenceGain", Kind::knob, "PRESENCE" },
    { "delay.enabled", Kind::toggle, "ON" },
    { "delay.mode", Kind::list, "" },
    { "delay.time", Kind::knob, "TIME" },
    { "delay.sync", Kind::toggle, "SYNC" },
    { "delay.division", Kind::list, "" },
    { "delay.feedback", Kind::knob, "FEEDBACK" },
    { "delay.pingPong", Kind::toggle, "PING PONG" },
    { "delay.reverse", Kind::toggle, "REVERSE" },
    { "delay.ducking", Kind::knob, "DUCK" },
    { "delay.tone", Kind::knob, "TONE" },
    { "delay.width", Kind::knob, "WIDTH" },
    { "dual.enabled", Kind::toggle, "ON" },
    { "dual.detune", Kind::knob, "DETUNE" },
    { "dual.drift", Kind::knob, "DRIFT" },
    { "dual.delayMs", Kind::knob, "DELAY" },
    { "dual.humanize", Kind::knob, "HUMAN" },
    { "dual.width", Kind::knob, "WIDTH" },
    { "dual.toneOffset", Kind::knob, "TONE" },
    { "motion.enabled", Kind::toggle, "ON" },
    { "motion.type", Kind::list, "" },
    { "motion.rate", Kind::knob, "RATE" },
    { "motion.depth", Kind::knob, "DEPTH" },
    { "motion.shape", Kind::knob, "SHAPE" },
    { "motion.target", Kind::list, "TARGET" },
    { "motion.sync", Kind::toggle, "SYNC" },
    { "dynamics.gateThreshold", Kind::knob, "GATE" },
    { "dynamics.enabled", Kind::toggle, "ON" },
    { "dynamics.compThreshold", Kind::knob, "THRESHOLD" },
    { "dynamics.ratio", Kind::knob, "RATIO" },
    { "dynamics.attack", Kind::knob, "ATTACK" },
    { "dynamics.release", Kind::knob, "RELEASE" },
    { "dynamics.makeup", Kind::knob, "MAKEUP" },
    { "space.enabled", Kind::toggle, "ON" },
    { "space.decay", Kind::knob, "DECAY" },
    { "space.size", Kind::knob, "SIZE" },
    { "space.diffusion", Kind::knob, "DIFFUSION" },
    { "space.shimmer", Kind::knob, "SHIMMER" },
    { "space.freeze", Kind::toggle, "FREEZE" },
    { "space.modDepth", Kind::knob, "MOD" },
    { "master.enabled", Kind::toggle, "ON" },
    { "master.saturate", Kind::knob, "SATURATE" },
    { "master.glue", Kind::knob, "GLUE" },
    { "master.width", Kind::knob, "WIDTH" },
    { "master.depth", Kind::knob, "DEPTH" },
    { "master.style", Kind::list, "" },
    { "output.gain", Kind::knob, "GAIN" },
    { "output.limiter", Kind::toggle, "LIMITER" },
    { "output.width", Kind::knob, "WIDTH" },
    { "bypass", Kind::toggle, "BYPASS" },
};

// One tagged widget found in the tree: the ID read from its properties and a non-owning pointer,
// typed by whichever cast succeeded.
struct Binding
{
    juce::String parameterId;
    // The pointers belong to the editor, so a Binding is only usable while the editor that
    // produced it still exists.
    std::variant<RuzeKnob*, juce::ComboBox*, juce::Button*> widget;
};

/** Every widget in the window that says which parameter it is bound to, in tree order. */
void collectBindings (juce::Component& component, std::vector<Binding>& found)
{
    // A component without the property yields an empty var, whose text is empty, so untagged
    // components are skipped.
    const auto id = component.getProperties()[ParameterBindings::parameterIdProperty].toString();
    if (id.isNotEmpty())
    {
        // The casts are tried in this order and the first that succeeds picks the variant
        // alternative; a tagged component matching none of them is not recorded.
        if (auto* knob = dynamic_cast<RuzeKnob*> (&component))
            found.push_back ({ id, knob });
        else if (auto* box = dynamic_cast<juce::ComboBox*> (&component))
            found.push_back ({ id, box });
        else if (auto* button = dynamic_cast<juce::Button*> (&component))
            found.push_back ({ id, button });
    }
    // Recursion goes on below a bound widget too, and the depth-first walk gives tree order.
    for (auto* child : component.getChildren())
        collectBindings (*child, found);
}

std::vector<Binding> everyBinding (VeltraneEditor& e)
{
    std::vector<Binding> found;
    collectBindings (e, found);
    return found;
}

/** The caption drawn for a list: a sibling label just under it, overlapping it sideways. */
juce::String captionUnder (const juce::ComboBox& box)
{
    // Expects the box to have a parent. A sibling label matches when its top lies from the box's
    // bottom to 12 pixels below it and its horizontal span overlaps the box's. For a box spanning
    // x 10..90 with bottom 50, a label at y 55 spanning x 0..40 matches, but one at y 63 does not.
    // The first match in child order wins; with none the result is empty, which is what rows with
    // caption "" expect.
    for (auto* sibling : box.getParentComponent()->getChildren())
        if (auto* label = dynamic_cast<juce::Label*> (sibling))
        {
            const auto b = label->getBounds();
            if (b.getY() >= box.getBottom() && b.getY() <= box.getBottom() + 12 && b.getX() < box.getRight() && b.getRight() > box.getX())
                return label->getText();
        }
    return {};
}

// Reads the plain, denormalised value from the atomic the apvts keeps per parameter; the ID must
// exist, because the returned pointer is dereferenced directly.
float plainValue (VeltraneProcessor& p, const juce::String& id) { return p.apvts.getRawParameterValue (id)->load(); }

// Choice and toggle parameters jump to another item; float parameters move to 30 % / 80 % of
// their normalised range. Macro choices may write other parameters, which is fine here.
float otherNormalisedValue (juce::RangedAudioParameter& parameter, float proportion)
{
    // Parameters reporting 2 to 99 steps are snapped by converting to plain and back. For a
    // four-item choice, 0.8 becomes plain 2.4, rounds to item 2 and returns as about 0.667.
    // Parameters reporting more steps get the proportion unchanged.
    const auto steps = parameter.getNumSteps();
    if (steps > 1 && steps < 100)
        return parameter.convertTo0to1 (parameter.convertFrom0to1 (proportion));
    return proportion;
}
} // namespace

// Members are built in declaration order, so the processor exists before createEditor is called.
// The editor, declared last, is destroyed first.
class PanelBindingsTest : public ::testing::Test
{
protected:
    VeltraneProcessor processor;
    std::unique_ptr<VeltraneEditor> editor { static_cast<VeltraneEditor*> (processor.createEditor()) };
};

TEST_F (PanelBindingsTest, EveryParameterButTheSphereCoordinatesHasExactlyOneWidgetOfItsKindAndCaption)
{
    // A parameter added without a table row fails here before any binding is looked at.
    ASSERT_EQ (everyControl.size(), veltrane::numParameters - 21);
    const auto bindings = everyBinding (*editor);

    for (const auto& expected : everyControl)
    {
        SCOPED_TRACE (expected.parameterId);
        // The count is asserted first, so find_if below is only reached when exactly one binding
        // exists and its result can be dereferenced.
        const auto matches = std::count_if (bindings.begin(), bindings.end(), [&] (const Binding& b)
                                            { return b.parameterId == expected.parameterId; });
        ASSERT_EQ (matches, 1);
        const auto& binding = *std::find_if (bindings.begin(), bindings.end(), [&] (const Binding& b)
                                             { return b.parameterId == expected.parameterId; });

        // The kind follows the parameter's: a knob for a range, a list for choices, a switch for on/off.
        const auto index = veltrane::findParameterIndex (expected.parameterId);
        // Stops the test on an unknown ID before a negative index would be cast to size_t and
        // used.
        ASSERT_GE (index, 0);
        const auto kind = veltrane::parameterTable[static_cast<size_t> (index)].kind;
        // Each case checks the parameter's kind in the table, then asserts the variant
        // alternative, which guards the std::get that reads the caption.
        switch (expected.kind)
        {
            case Kind::knob:
                EXPECT_EQ (kind, veltrane::ParameterKind::floating);
                ASSERT_TRUE (std::holds_alternative<RuzeKnob*> (binding.widget));
                EXPECT_EQ (std::get<RuzeKnob*> (binding.widget)->label.getText(), expected.caption);
                break;
            case Kind::list:
                EXPECT_EQ (kind, veltrane::ParameterKind::choice);
                ASSERT_TRUE (std::holds_alternative<juce::ComboBox*> (binding.widget));
                EXPECT_EQ (captionUnder (*std::get<juce::ComboBox*> (binding.widget)), expected.caption);
                break;
            case Kind::toggle:
                EXPECT_EQ (kind, veltrane::ParameterKind::toggle);
                ASSERT_TRUE (std::holds_alternative<juce::Button*> (binding.widget));
                EXPECT_EQ (std::get<juce::Button*> (binding.widget)->getButtonText(), expected.caption);
                break;
        }
    }
    // Nothing else is bound: no parameter twice, no coordinate.
    EXPECT_EQ (bindings.size(), everyControl.size());
}

TEST_F (PanelBindingsTest, EveryWidgetMovesItsParameterAndFollowsItBack)
{
    const auto bindings = everyBinding (*editor);
    // The same count as in the first test, so a widget bound twice or to a coordinate also fails
    // here.
    EXPECT_EQ (bindings.size(), everyControl.size());

    for (const auto& binding : bindings)
    {
        SCOPED_TRACE (binding.parameterId);
        // The ID found in the tree is assumed to exist in the apvts, since the returned pointer is
        // dereferenced.
        auto& parameter = *processor.apvts.getParameter (binding.parameterId);

        // Widget -> parameter.
        if (auto* knob = std::get_if<RuzeKnob*> (&binding.widget))
        {
            // The knob is set in plain units at 30 % of the normalised range. The tolerance is
            // relative: for a plain value of 100 it allows ±0.101.
            const auto target = parameter.convertFrom0to1 (0.3f);
            (*knob)->slider.setValue (static_cast<double> (target), juce::sendNotificationSync);
            EXPECT_NEAR (plainValue (processor, binding.parameterId), target, 1e-3f * (1.0f + std::abs (target)));
        }
        else if (auto* box = std::get_if<juce::ComboBox*> (&binding.widget))
        {
            // Picks the second-to-last item and relies on item IDs being the zero-based choice
            // index plus one. With 5 items it selects ID 4 and expects plain value 3.
            const auto item = (*box)->getNumItems() - 2;
            (*box)->setSelectedId (item + 1, juce::sendNotificationSync);
            EXPECT_EQ (static_cast<int> (plainValue (processor, binding.parameterId)), item);
        }
        else if (auto* button = std::get_if<juce::Button*> (&binding.widget))
        {
            // Flipping the current state makes the check hold whatever the toggle's default; a
            // plain value above 0.5 counts as on.
            const auto wasOn = (*button)->getToggleState();
            (*button)->setToggleState (! wasOn, juce::sendNotificationSync);
            EXPECT_EQ (plainValue (processor, binding.parameterId) > 0.5f, ! wasOn);
        }

        // Parameter (a host, a preset) -> widget.
        const auto normalised = otherNormalisedValue (parameter, 0.8f);
        // The widget is read straight after this call without running the message loop, so the
        // widget must already follow when setValueNotifyingHost returns.
        parameter.setValueNotifyingHost (normalised);
        // The widget is compared with the stored plain value rather than with the requested
        // proportion, so snapping and rounding do not matter.
        const auto plain = plainValue (processor, binding.parameterId);
        if (auto* knob = std::get_if<RuzeKnob*> (&binding.widget))
        {
            EXPECT_NEAR ((*knob)->slider.getValue(), plain, 1e-3 * (1.0 + std::abs (static_cast<double> (plain))));
        }
        else if (auto* box = std::get_if<juce::ComboBox*> (&binding.widget))
        {
            // Subtracting one from the selected ID gives back the zero-based index, the inverse of
            // the mapping used above.
            EXPECT_EQ ((*box)->getSelectedId() - 1, static_cast<int> (plain));
        }
        else if (auto* button = std::get_if<juce::Button*> (&binding.widget))
        {
            EXPECT_EQ ((*button)->getToggleState(), plain > 0.5f);
        }
    }
}

TEST_F (PanelBindingsTest, ChoosingHarmonicMinorSetsTheHarmonicMinorScale)
{
    // The item is found by its text rather than a fixed position. Plain value 2 then ties the
    // list's order to the choice parameter's order; if no item matches, nothing is selected and
    // the checks fail.
    auto& scale = editor->harmonyPanel.scale;
    for (int i = 0; i < scale.getNumItems(); ++i)
        if (scale.getItemText (i) == "Harmonic Minor")
            scale.setSelectedItemIndex (i, juce::sendNotificationSync);

    EXPECT_EQ (static_cast<int> (plainValue (processor, "harmony.scale")), 2);
    EXPECT_EQ (processor.apvts.getParameter ("harmony.scale")->getCurrentValueAsText(), "Harmonic Minor");
}

TEST_F (PanelBindingsTest, EveryControlHasATooltipAndAnAccessibleTitle)
{
    for (const auto& binding : everyBinding (*editor))
    {
        SCOPED_TRACE (binding.parameterId);
        // Stays null only if the variant held none of the three alternatives, which the assertion
        // below catches.
        juce::Component* component = nullptr;
        juce::String tooltip;
        if (auto* knob = std::get_if<RuzeKnob*> (&binding.widget))
        {
            // A knob's tooltip and title are read from its inner slider, not from the knob
            // component.
            component = &(*knob)->slider;
            tooltip = (*knob)->slider.getTooltip();
        }
        else if (auto* box = std::get_if<juce::ComboBox*> (&binding.widget))
        {
            component = *box;
            tooltip = (*box)->getTooltip();
        }
        else if (auto* button = std::get_if<juce::Button*> (&binding.widget))
        {
            component = *button;
            tooltip = (*button)->getTooltip();
        }
        ASSERT_NE (component, nullptr);
        // More than five characters, so an empty or very short tooltip fails.
        EXPECT_GT (tooltip.length(), 5);
        // The accessible title must equal the parameter's name limited to 64 characters.
        EXPECT_EQ (component->getTitle(), processor.apvts.getParameter (binding.parameterId)->getName (64));
    }
    // Exact texts: the filter panel's switch names its module, while the delay panel's uses the
    // generic wording.
    EXPECT_EQ (editor->filterPanel.enableSwitch.getTooltip(), "Enable / disable the Filter module");
    EXPECT_EQ (editor->delayPanel.enableSwitch.getTooltip(), "Enable / disable this module");
}

TEST_F (PanelBindingsTest, DoubleClickingAKnobReturnsItToTheParametersDefault)
{
    auto& cutoff = editor->filterPanel.cutoff.slider;
    cutoff.setValue (400.0, juce::sendNotificationSync);
    ASSERT_TRUE (cutoff.isDoubleClickReturnEnabled());
    // The expected return values are the parameters' defaults in plain units; -3.2 is the same
    // default gain the read-out test starts from.
    EXPECT_NEAR (cutoff.getDoubleClickReturnValue(), 6000.0, 0.5);
    EXPECT_NEAR (editor->outputPanel.gain.slider.getDoubleClickReturnValue(), -3.2, 1e-4);
}

TEST_F (PanelBindingsTest, TheGainReadOutAlwaysShowsTheCurrentOutputGain)
{
    // Before anything changes, the read-out shows the default gain with one decimal place and a "
    // dB" suffix.
    EXPECT_EQ (editor->outputPanel.gainReadout.getText(), "-3.2 dB");

    auto& gain = *processor.apvts.getParameter ("output.gain");
    // Set through the parameter rather than the slider, so the read-out must follow the parameter
    // itself.
    gain.setValueNotifyingHost (gain.convertTo0to1 (-24.0f));
    EXPECT_EQ (editor->outputPanel.gainReadout.getText(), "-24.0 dB");

    // An editor opened on a state whose gain differs from the default shows that gain at once.
    gain.setValueNotifyingHost (gain.convertTo0to1 (0.0f));
    // The old editor is gone before the new one is made, so the new one must take the gain from
    // the state when it is built, not from a later change.
    editor.reset();
    editor.reset (static_cast<VeltraneEditor*> (processor.createEditor()));
    EXPECT_EQ (editor->outputPanel.gainReadout.getText(), "0.0 dB");

    // ... and follows a factory preset load while open.
    processor.setCurrentProgram (1);
    const auto loaded = processor.apvts.getRawParameterValue ("output.gain")->load();
    // juce::String with one decimal place matches the read-out's format, as in "-24.0 dB" above.
    EXPECT_EQ (editor->outputPanel.gainReadout.getText(), juce::String (loaded, 1) + " dB");
}

TEST_F (PanelBindingsTest, TheTimeControlThatDoesNotActIsDimmedWhateverMovesSync)
{
    auto& delay = editor->delayPanel;
    auto& motion = editor->motionPanel;
    // Free running: TIME and RATE act, the division list waits.
    EXPECT_EQ (delay.time.getAlpha(), 1.0f);
    EXPECT_EQ (delay.division.getAlpha(), ModulePanel::idleAlpha);
    EXPECT_EQ (motion.rate.getAlpha(), 1.0f);

    // A click on the delay's SYNC.
    delay.sync.triggerClick();
    // triggerClick delivers its click through the message loop, so the loop runs for 20 ms before
    // the parameter and the dimming are checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_GT (plainValue (processor, "delay.sync"), 0.5f);
    EXPECT_EQ (delay.time.getAlpha(), ModulePanel::idleAlpha);
    EXPECT_EQ (delay.division.getAlpha(), 1.0f);

    // The host or a preset: motion sync on, delay sync off.
    processor.apvts.getParameter ("motion.sync")->setValueNotifyingHost (1.0f);
    processor.apvts.getParameter ("delay.sync")->setValueNotifyingHost (0.0f);
    EXPECT_EQ (motion.rate.getAlpha(), ModulePanel::idleAlpha);
    EXPECT_EQ (delay.time.getAlpha(), 1.0f);
    EXPECT_EQ (delay.division.getAlpha(), ModulePanel::idleAlpha);
}

TEST_F (PanelBindingsTest, EveryKnobsPopUpShowsItsParametersTextWithItsUnit)
{
    for (const auto& binding : everyBinding (*editor))
        if (auto* knob = std::get_if<RuzeKnob*> (&binding.widget))
        {
            SCOPED_TRACE (binding.parameterId);
            auto& parameter = *processor.apvts.getParameter (binding.parameterId);
            const auto value = parameter.convertFrom0to1 (0.3f);
            // The knob's text for a plain value must equal the parameter's own text for the
            // matching normalised 0.3, so the pop-up and the host show the same formatting.
            EXPECT_EQ ((*knob)->slider.getTextFromValue (static_cast<double> (value)), parameter.getText (0.3f, 0));
        }

    // Values passed below are in each parameter's plain units; units are checked by name because
    // the loop above only compares against the parameter.
    const auto shown = [] (RuzeKnob& knob, double value)
    { return knob.slider.getTextFromValue (value); };
    EXPECT_TRUE (shown (editor->spacePanel.decay, 3.5).endsWith (" s")) << shown (editor->spacePanel.decay, 3.5);
    EXPECT_TRUE (shown (editor->eqPanel.presence, 3.0).endsWith (" dB")) << shown (editor->eqPanel.presence, 3.0);
    EXPECT_TRUE (shown (editor->delayPanel.width, 0.7).endsWith ("%")) << shown (editor->delayPanel.width, 0.7);
    // The orbit knob is a direct editor member rather than part of a panel, so the loop's binding
    // check and this explicit one cover it separately.
    EXPECT_TRUE (shown (editor->orbitKnob, 0.3).endsWith ("%")) << shown (editor->orbitKnob, 0.3);
}

TEST_F (PanelBindingsTest, ASwitchedOffModuleReadsOffAndItsPanelIsDimmedWhoeverSwitchedIt)
{
    // A fixed window size gives the panel real bounds, so the rendered image has a body to sample.
    editor->setSize (1400, 920);
    auto& panel = editor->filterPanel;
    const auto render = [&panel]
    {
        // Renders the whole panel into a cleared ARGB image of its own size.
        juce::Image image (juce::Image::ARGB, panel.getWidth(), panel.getHeight(), true);
        juce::Graphics g (image);
        panel.paintEntireComponent (g, false);
        return image;
    };
    // How much the panel's body, under its header, stands out from the panel's own colour.
    const auto bodyBrightness = [&panel] (const juce::Image& image)
    {
        // Each sample adds how far a pixel's perceived brightness lies from the palette's panel
        // colour, so a plain panel with no controls drawn scores 0.
        const auto ground = static_cast<double> (paletteOf (panel).panel.getPerceivedBrightness());
        double sum = 0.0;
        int count = 0;
        // Samples every second pixel, 4 pixels in from the edges, starting 4 pixels below the
        // enable switch so the header is left out.
        for (int y = panel.enableSwitch.getBottom() + 4; y < image.getHeight() - 4; y += 2)
            for (int x = 4; x < image.getWidth() - 4; x += 2)
            {
                sum += std::abs (static_cast<double> (image.getPixelAt (x, y).getPerceivedBrightness()) - ground);
                ++count;
            }
        return sum / count;
    };

    EXPECT_EQ (panel.enableSwitch.getButtonText(), "ON");
    const auto on = bodyBrightness (render());

    // Switched off by the host (or a preset): the switch says so and the body is veiled.
    auto* enabled = processor.apvts.getParameter ("filter.enabled");
    enabled->setValueNotifyingHost (0.0f);
    // The message loop runs for 50 ms after the host write, so any queued panel update lands
    // before the text and the veil are checked.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (panel.enableSwitch.getButtonText(), "OFF");
    EXPECT_TRUE (panel.isSwitchedOff());
    const auto off = bodyBrightness (render());
    // Without the veil the two are equal; with it the controls stand out about a third less.
    EXPECT_LT (off, 0.75 * on) << "on " << on << ", off " << off;

    // Back on by a click.
    panel.enableSwitch.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (panel.enableSwitch.getButtonText(), "ON");
    // After a click turns it back on, the body must render as before to within 1e-6, so the veil
    // leaves no trace.
    EXPECT_NEAR (bodyBrightness (render()), on, 1e-6);

    // The status dot sits left of the switch, clear of its text, on every panel with one.
    for (auto* each : { static_cast<ModulePanel*> (&editor->filterPanel), static_cast<ModulePanel*> (&editor->spacePanel), static_cast<ModulePanel*> (&editor->masterPanel) })
    {
        EXPECT_FALSE (each->statusDot().intersects (each->enableSwitch.getBounds().toFloat()));
        EXPECT_GE (each->statusDot().getX(), static_cast<float> (each->title.getX()));
    }
}
