#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

#include <variant>

namespace
{
struct Binding
{
    const char* parameterId;
    std::variant<RuzeKnob*, juce::ComboBox*, juce::Button*> widget;
};

std::vector<Binding> everyBinding (VeltraneEditor& e)
{
    return {
        { "filter.type", &e.filterPanel.type },
        { "filter.cutoff", &e.filterPanel.cutoff },
        { "filter.resonance", &e.filterPanel.resonance },
        { "filter.drive", &e.filterPanel.drive },
        { "filter.envAmount", &e.filterPanel.env },
        { "filter.series", &e.filterPanel.series },
        { "filter.enabled", &e.filterPanel.enableSwitch },
        { "harmony.enabled", &e.harmonyPanel.enableSwitch },
        { "harmony.key", &e.harmonyPanel.key },
        { "harmony.scale", &e.harmonyPanel.scale },
        { "harmony.voiceA.interval", &e.harmonyPanel.voiceA },
        { "harmony.voiceB.interval", &e.harmonyPanel.voiceB },
        { "harmony.voiceA.level", &e.harmonyPanel.levelA },
        { "harmony.voiceB.level", &e.harmonyPanel.levelB },
        { "harmony.spread", &e.harmonyPanel.spread },
        { "harmony.humanize", &e.harmonyPanel.humanize },
        { "mix.wet", &e.mixPanel.wet },
        { "mix.dry", &e.mixPanel.dry },
        { "mix.harmony", &e.mixPanel.harmony },
        { "mix.space", &e.mixPanel.space },
        { "mix.killDry", &e.mixPanel.killDry },
        { "eq.enabled", &e.eqPanel.enableSwitch },
        { "eq.preset", &e.eqPanel.preset },
        { "eq.lowGain", &e.eqPanel.low },
        { "eq.midGain", &e.eqPanel.mid },
        { "eq.highGain", &e.eqPanel.high },
        { "output.gain", &e.outputPanel.gain },
        { "output.limiter", &e.outputPanel.limiter },
        { "delay.enabled", &e.delayPanel.enableSwitch },
        { "delay.time", &e.delayPanel.time },
        { "delay.feedback", &e.delayPanel.feedback },
        { "delay.mode", &e.delayPanel.mode },
        { "delay.tone", &e.delayPanel.tone },
        { "delay.ducking", &e.delayPanel.duck },
        { "delay.pingPong", &e.delayPanel.pingPong },
        { "dual.enabled", &e.dualPanel.enableSwitch },
        { "dual.detune", &e.dualPanel.detune },
        { "dual.width", &e.dualPanel.width },
        { "dual.drift", &e.dualPanel.drift },
        { "dual.delayMs", &e.dualPanel.delay },
        { "motion.enabled", &e.motionPanel.enableSwitch },
        { "motion.type", &e.motionPanel.type },
        { "motion.rate", &e.motionPanel.rate },
        { "motion.depth", &e.motionPanel.depth },
        { "dynamics.enabled", &e.dynamicsPanel.enableSwitch },
        { "dynamics.compThreshold", &e.dynamicsPanel.threshold },
        { "dynamics.ratio", &e.dynamicsPanel.ratio },
        { "dynamics.attack", &e.dynamicsPanel.attack },
        { "dynamics.release", &e.dynamicsPanel.release },
        { "master.enabled", &e.masterPanel.enableSwitch },
        { "master.style", &e.masterPanel.style },
        { "master.saturate", &e.masterPanel.saturate },
        { "master.width", &e.masterPanel.width },
    };
}

float plainValue (VeltraneProcessor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }

// Choice and toggle parameters jump to another item; float parameters move to 30 % / 80 % of
// their normalised range. Macro choices may write other parameters, which is fine here.
float otherNormalisedValue (juce::RangedAudioParameter& parameter, float proportion)
{
    const auto steps = parameter.getNumSteps();
    if (steps > 1 && steps < 100)
        return parameter.convertTo0to1 (parameter.convertFrom0to1 (proportion));
    return proportion;
}
} // namespace

class PanelBindingsTest : public ::testing::Test
{
protected:
    VeltraneProcessor processor;
    std::unique_ptr<VeltraneEditor> editor { static_cast<VeltraneEditor*> (processor.createEditor()) };
};

TEST_F (PanelBindingsTest, EveryWidgetMovesItsParameterAndFollowsItBack)
{
    const auto bindings = everyBinding (*editor);
    EXPECT_EQ (bindings.size(), 53u);

    for (const auto& binding : bindings)
    {
        SCOPED_TRACE (binding.parameterId);
        auto& parameter = *processor.apvts.getParameter (binding.parameterId);

        // Widget -> parameter.
        if (auto* knob = std::get_if<RuzeKnob*> (&binding.widget))
        {
            const auto target = parameter.convertFrom0to1 (0.3f);
            (*knob)->slider.setValue (static_cast<double> (target), juce::sendNotificationSync);
            EXPECT_NEAR (plainValue (processor, binding.parameterId), target, 1e-3f * (1.0f + std::abs (target)));
        }
        else if (auto* box = std::get_if<juce::ComboBox*> (&binding.widget))
        {
            const auto item = (*box)->getNumItems() - 2;
            (*box)->setSelectedId (item + 1, juce::sendNotificationSync);
            EXPECT_EQ (static_cast<int> (plainValue (processor, binding.parameterId)), item);
        }
        else if (auto* button = std::get_if<juce::Button*> (&binding.widget))
        {
            const auto wasOn = (*button)->getToggleState();
            (*button)->setToggleState (! wasOn, juce::sendNotificationSync);
            EXPECT_EQ (plainValue (processor, binding.parameterId) > 0.5f, ! wasOn);
        }

        // Parameter (a host, a preset) -> widget.
        const auto normalised = otherNormalisedValue (parameter, 0.8f);
        parameter.setValueNotifyingHost (normalised);
        const auto plain = plainValue (processor, binding.parameterId);
        if (auto* knob = std::get_if<RuzeKnob*> (&binding.widget))
        {
            EXPECT_NEAR ((*knob)->slider.getValue(), plain, 1e-3 * (1.0 + std::abs (static_cast<double> (plain))));
        }
        else if (auto* box = std::get_if<juce::ComboBox*> (&binding.widget))
        {
            EXPECT_EQ ((*box)->getSelectedId() - 1, static_cast<int> (plain));
        }
        else if (auto* button = std::get_if<juce::Button*> (&binding.widget))
        {
            EXPECT_EQ ((*button)->getToggleState(), plain > 0.5f);
        }
    }
}

TEST_F (PanelBindingsTest, ChoosingHarmMinorSetsTheHarmonicMinorScale)
{
    auto& scale = editor->harmonyPanel.scale;
    for (int i = 0; i < scale.getNumItems(); ++i)
        if (scale.getItemText (i) == "Harm. Minor")
            scale.setSelectedItemIndex (i, juce::sendNotificationSync);

    EXPECT_EQ (static_cast<int> (plainValue (processor, "harmony.scale")), 2);
    EXPECT_EQ (processor.apvts.getParameter ("harmony.scale")->getCurrentValueAsText(), "Harmonic Minor");
}

TEST_F (PanelBindingsTest, EveryControlHasATooltipAndAnAccessibleTitle)
{
    for (const auto& binding : everyBinding (*editor))
    {
        SCOPED_TRACE (binding.parameterId);
        juce::Component* component = nullptr;
        juce::String tooltip;
        if (auto* knob = std::get_if<RuzeKnob*> (&binding.widget))
        {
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
        EXPECT_GT (tooltip.length(), 5);
        EXPECT_EQ (component->getTitle(), processor.apvts.getParameter (binding.parameterId)->getName (64));
    }
    EXPECT_EQ (editor->filterPanel.enableSwitch.getTooltip(), "Enable / disable the Filter module");
    EXPECT_EQ (editor->delayPanel.enableSwitch.getTooltip(), "Enable / disable this module");
}

TEST_F (PanelBindingsTest, DoubleClickingAKnobReturnsItToTheParametersDefault)
{
    auto& cutoff = editor->filterPanel.cutoff.slider;
    cutoff.setValue (400.0, juce::sendNotificationSync);
    ASSERT_TRUE (cutoff.isDoubleClickReturnEnabled());
    EXPECT_NEAR (cutoff.getDoubleClickReturnValue(), 6000.0, 0.5);
    EXPECT_NEAR (editor->outputPanel.gain.slider.getDoubleClickReturnValue(), -3.2, 1e-4);
}

TEST_F (PanelBindingsTest, TheGainReadOutAlwaysShowsTheCurrentOutputGain)
{
    EXPECT_EQ (editor->outputPanel.gainReadout.getText(), "-3.2 dB");

    auto& gain = *processor.apvts.getParameter ("output.gain");
    gain.setValueNotifyingHost (gain.convertTo0to1 (-24.0f));
    EXPECT_EQ (editor->outputPanel.gainReadout.getText(), "-24.0 dB");

    // An editor opened on a state whose gain differs from the default shows that gain at once.
    gain.setValueNotifyingHost (gain.convertTo0to1 (0.0f));
    editor.reset();
    editor.reset (static_cast<VeltraneEditor*> (processor.createEditor()));
    EXPECT_EQ (editor->outputPanel.gainReadout.getText(), "0.0 dB");

    // ... and follows a factory preset load while open.
    processor.setCurrentProgram (1);
    const auto loaded = processor.apvts.getRawParameterValue ("output.gain")->load();
    EXPECT_EQ (editor->outputPanel.gainReadout.getText(), juce::String (loaded, 1) + " dB");
}
