/*
 * Tests how parameter values become display text and back. formatValue writes a value with its
 * unit and precision, and parseValue reads typed text with or without a unit. The tests also check
 * that each parameter's unit fits its kind, that values on the grid survive a text round trip, and
 * that the parameter objects and a slider attachment use the same conversions. Two tables drive
 * most checks: formatCases pairs plain values with the text shown for them, and parseCases pairs
 * typed text with the value it means, falling back to the default when nothing in the text can be
 * read.
 */
#include "processor/ParameterText.h"
#include "ParameterTestHelpers.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

using veltrane::Param;

namespace
{
// One plain value and its text; the tables use these in both directions.
struct TextCase
{
    Param parameter;
    float value;
    const char* text;
};

// Plain values and the texts hosts and the knob pop-ups show for them.
const std::vector<TextCase> formatCases {
    { Param::outputGain, -3.2f, "-3.2 dB" },
    { Param::outputGain, 12.0f, "12.0 dB" },
    { Param::inputGain, -0.04f, "0.0 dB" }, // never "-0.0"
    { Param::eqLowGain, -12.0f, "-12.0 dB" },
    { Param::gateThreshold, -60.0f, "-60.0 dB" },
    { Param::filterCutoff, 6000.0f, "6.00 kHz" },
    { Param::filterCutoff, 440.0f, "440 Hz" },
    { Param::filterCutoff, 20.0f, "20 Hz" },
    { Param::filterCutoff, 999.0f, "999 Hz" },
    { Param::filterCutoff, 1000.0f, "1.00 kHz" },
    { Param::filterCutoff, 12345.0f, "12.3 kHz" },
    { Param::filterCutoff, 20000.0f, "20.0 kHz" },
    { Param::motionRate, 1.0f, "1.00 Hz" },
    { Param::motionRate, 0.01f, "0.01 Hz" },
    { Param::delayTime, 375.0f, "375 ms" },
    { Param::delayTime, 2000.0f, "2000 ms" },
    { Param::dualDelayMs, 6.0f, "6.0 ms" },
    { Param::compAttack, 10.0f, "10.0 ms" },
    { Param::compRelease, 120.0f, "120 ms" },
    { Param::spaceDecay, 3.5f, "3.50 s" },
    { Param::dualDetune, 8.0f, "8.0 ct" },
    { Param::compRatio, 2.5f, "2.5:1" },
    { Param::filterResonance, 0.7f, "0.70" },
    { Param::filterDrive, 0.45f, "45 %" },
    { Param::delayFeedback, 0.95f, "95 %" },
    { Param::mixWet, 1.0f, "100 %" },
    { Param::motionAmount, 0.0f, "0 %" },
    { Param::filterEnvAmount, -0.5f, "-50 %" },
    { Param::masterWidth, 1.0f, "100 %" },
    { Param::outputWidth, 2.0f, "200 %" },
    { Param::dryX, 0.5f, "0.50" },
    { Param::coreZ, 0.25f, "0.25" },
    { Param::filterEnabled, 1.0f, "On" },
    { Param::bypass, 0.0f, "Off" },
    { Param::delayDivision, 4.0f, "1/8D" },
    { Param::filterType, 1.0f, "Low Pass 24dB" },
    { Param::harmonyVoiceAInterval, 5.0f, "+3" },
};

// Typed texts and the plain values they mean, with and without units.
const std::vector<TextCase> parseCases {
    { Param::filterCutoff, 6.0f, "6" }, // a bare number is in Hz (the range limits it later)
    { Param::filterCutoff, 6000.0f, "6 kHz" },
    { Param::filterCutoff, 6000.0f, "6.00 kHz" },
    { Param::filterCutoff, 6500.0f, "6.5k" },
    { Param::filterCutoff, 440.0f, "440 Hz" },
    { Param::filterDrive, 0.45f, "45" }, // a bare number is in percent
    { Param::filterDrive, 0.45f, "45 %" },
    { Param::filterDrive, 0.45f, "45%" },
    { Param::masterWidth, 1.5f, "150" },
    { Param::filterEnvAmount, 0.25f, "+25" },
    { Param::filterEnvAmount, -0.5f, "-50 %" },
    { Param::outputGain, -3.2f, "-3.2" },
    { Param::outputGain, -3.2f, "-3.2 dB" },
    { Param::outputGain, -3.2f, "\xe2\x88\x92"
                                "3.2 dB" }, // typographic minus
    { Param::inputGain, 3.5f, "3,5 dB" }, // decimal comma
    { Param::delayTime, 375.0f, "375" },
    { Param::delayTime, 375.0f, "375 ms" },
    { Param::delayTime, 500.0f, "0.5 s" },
    { Param::spaceDecay, 3.5f, "3.50 s" },
    { Param::spaceDecay, 3.5f, "3.5" },
    { Param::spaceDecay, 0.8f, "800 ms" },
    { Param::compRatio, 2.5f, "2.5:1" },
    { Param::compRatio, 4.0f, "4" },
    { Param::dualDetune, 8.0f, "8.0 ct" },
    { Param::dualDetune, 12.0f, "12 cents" },
    { Param::filterResonance, 0.7f, "0.70" },
    { Param::filterResonance, 0.7f, "Q 0.70" },
    { Param::filterResonance, 1.5f, "q1.5" },
    { Param::motionRate, 2.0f, "2" },
    { Param::dryX, 0.5f, "0.50" },
    { Param::compAttack, 0.5f, ".5 ms" },
    { Param::filterEnabled, 0.0f, "Off" },
    { Param::filterEnabled, 1.0f, "on" },
    { Param::filterEnabled, 1.0f, "Yes" },
    { Param::filterEnabled, 1.0f, "1" },
    { Param::filterEnabled, 0.0f, "0" },
    { Param::delayDivision, 4.0f, "1/8D" },
    { Param::delayDivision, 4.0f, "1/8d" },
    { Param::harmonyVoiceAInterval, 5.0f, "+3" },
    { Param::outputGain, -3.2f, "loud" }, // no number: the default
    { Param::filterType, 1.0f, "Shelf" }, // no such item: the default
    { Param::bypass, 0.0f, "maybe" }, // no switch word, no number: the default
};

// Gives the parameter id for the failure messages.
juce::String idOf (Param p) { return testhelpers::toString (veltrane::definition (p).id); }
} // namespace

TEST (ParameterText, ValuesReadWithTheirUnitsAndPrecision)
{
    for (const auto& c : formatCases)
        EXPECT_EQ (veltrane::formatValue (c.parameter, c.value), juce::String (c.text)) << idOf (c.parameter) << " " << c.value;
}

TEST (ParameterText, TypedTextConvertsBackWithOrWithoutItsUnit)
{
    // fromUTF8 keeps the multi-byte characters in the text intact; results are compared within
    // 1e-4.
    for (const auto& c : parseCases)
        EXPECT_NEAR (veltrane::parseValue (c.parameter, juce::String::fromUTF8 (c.text)), c.value, 1.0e-4f) << idOf (c.parameter) << " \"" << c.text << "\"";
}

TEST (ParameterText, EveryParameterHasAUnitThatFitsItsKindAndRange)
{
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
    {
        const auto p = static_cast<Param> (i);
        const auto& d = veltrane::definition (p);
        const auto unit = veltrane::valueStyle (p).unit;
        SCOPED_TRACE (idOf (p).toStdString());

        switch (d.kind)
        {
            case veltrane::ParameterKind::toggle:
                EXPECT_EQ (unit, veltrane::ValueUnit::onOff);
                break;
            case veltrane::ParameterKind::choice:
                EXPECT_EQ (unit, veltrane::ValueUnit::item);
                break;
            case veltrane::ParameterKind::floating:
                EXPECT_NE (unit, veltrane::ValueUnit::onOff);
                EXPECT_NE (unit, veltrane::ValueUnit::item);
                if (unit == veltrane::ValueUnit::percent)
                {
                    // Percent is allowed only for ranges inside -1 to 2, shown as -100 % to 200 %.
                    EXPECT_GE (d.minimum, -1.0f) << "percent is for amounts";
                    EXPECT_LE (d.maximum, 2.0f) << "percent is for amounts";
                }
                break;
        }
    }
}

TEST (ParameterText, EveryValueOnTheGridSurvivesATextRoundTrip)
{
    // Reading back a shown text and showing it again gives the same text; switches and choices
    // come back exactly.
    for (std::size_t i = 0; i < veltrane::numParameters; ++i)
    {
        const auto p = static_cast<Param> (i);
        const auto& d = veltrane::definition (p);
        // The same range the definition describes; false means no symmetric skew.
        const juce::NormalisableRange<float> range (d.minimum, d.maximum, d.step, d.skew, false);

        // The two ends plus proportions off the grid, which snapToLegalValue moves onto a legal
        // value.
        for (const auto proportion : { 0.0f, 0.013f, 0.37f, 0.5f, 0.61f, 0.999f, 1.0f })
        {
            const auto value = range.snapToLegalValue (range.convertFrom0to1 (proportion));
            const auto text = veltrane::formatValue (p, value);
            const auto back = veltrane::parseValue (p, text);
            if (d.kind == veltrane::ParameterKind::floating)
                EXPECT_EQ (veltrane::formatValue (p, back), text) << idOf (p) << " " << value;
            else
                EXPECT_FLOAT_EQ (back, value) << idOf (p) << " \"" << text << "\"";
        }
    }
}

TEST (ParameterText, HostsAndKnobsSeeTheTextsThroughTheParameterObjects)
{
    VeltraneProcessor processor;

    for (const auto& c : formatCases)
    {
        auto& parameter = testhelpers::parameter (processor, c.parameter);
        // Length 0 gives the full text; the length-4 check further down shows the text being cut
        // to fit.
        EXPECT_EQ (parameter.getText (parameter.convertTo0to1 (c.value), 0), juce::String (c.text)) << idOf (c.parameter);
    }

    // Typed text goes through the parameter's range: limited to it and snapped to its step.
    for (const auto& c : parseCases)
    {
        auto& parameter = testhelpers::parameter (processor, c.parameter);
        // getValueForText returns a normalised position, which is turned back into a plain value
        // here.
        const auto plain = parameter.convertFrom0to1 (parameter.getValueForText (juce::String::fromUTF8 (c.text)));
        // stored brings the expected value to what the parameter holds after its range and step,
        // so a bare "6" for the cutoff is compared with 20 Hz.
        EXPECT_NEAR (plain, testhelpers::stored (processor, c.parameter, c.value), 1.0e-3f) << idOf (c.parameter) << " \"" << c.text << "\"";
    }
    {
        auto& cutoff = testhelpers::parameter (processor, Param::filterCutoff);
        // parseValue reads 6 Hz, and the range then raises it to its 20 Hz minimum.
        EXPECT_FLOAT_EQ (cutoff.convertFrom0to1 (cutoff.getValueForText ("6")), 20.0f) << "6 Hz is below the range";
        // A host that allows four characters gets only the number, without the unit.
        EXPECT_EQ (cutoff.getText (cutoff.convertTo0to1 (6000.0f), 4), juce::String ("6.00")) << "cut to the host's room";
    }

    // A fresh processor shows its defaults with their units; the label stays empty.
    const std::vector<std::pair<Param, const char*>> defaults {
        { Param::outputGain, "-3.2 dB" },
        { Param::filterCutoff, "6.00 kHz" },
        { Param::delayTime, "375 ms" },
        { Param::dualDetune, "8.0 ct" },
        { Param::motionRate, "1.00 Hz" },
        { Param::spaceDecay, "3.50 s" },
        { Param::compRatio, "2.5:1" },
        { Param::masterWidth, "100 %" },
        { Param::delayFeedback, "45 %" },
        { Param::delayDivision, "1/4" },
        { Param::filterEnabled, "On" },
        { Param::filterResonance, "0.70" },
    };
    for (const auto& [p, text] : defaults)
    {
        auto& parameter = testhelpers::parameter (processor, p);
        // The unit is part of the text, which is why the label checked below stays empty.
        EXPECT_EQ (parameter.getCurrentValueAsText(), juce::String (text)) << idOf (p);
        EXPECT_TRUE (parameter.getLabel().isEmpty());
    }
}

TEST (ParameterText, AKnobsPopUpShowsAndReadsTheUnitThroughItsAttachment)
{
    VeltraneProcessor processor;
    juce::Slider knob;
    // The attachment makes the slider use the parameter's own text conversions; the slider works
    // in plain values.
    const juce::SliderParameterAttachment attachment (testhelpers::parameter (processor, Param::filterCutoff), knob);

    EXPECT_EQ (knob.getTextFromValue (6000.0), juce::String ("6.00 kHz"));
    EXPECT_EQ (knob.getTextFromValue (440.0), juce::String ("440 Hz"));
    EXPECT_NEAR (knob.getValueFromText ("6 kHz"), 6000.0, 1.0e-3);
    // A bare number on the cutoff knob is read in Hz.
    EXPECT_NEAR (knob.getValueFromText ("440"), 440.0, 1.0e-3);
}
