/*
 * Turns plain parameter values into display text with units, and reads typed text back into plain
 * values, for the host callbacks that makeParameter installs. valueStyle maps each handle to a
 * unit and a count of decimals, and formatValue renders a value by that unit. parseValue goes the
 * other way: it first tries choice items or on/off words, and otherwise reads the first number and
 * scales it by the unit and the suffix. Text that cannot be read yields the row's default value.
 */
#include "ParameterText.h"

#include <array>
#include <cmath>
#include <optional>

namespace veltrane
{
// The switch has no default label, so a compiler warning for unhandled enumerators can catch a
// handle that was left out. A handle that reaches the end gets plain text with two decimals.
ValueStyle valueStyle (Param p) noexcept
{
    switch (p)
    {
        case Param::inputGain:
        case Param::eqLowGain:
        case Param::eqMidGain:
        case Param::eqHighGain:
        case Param::eqPresenceGain:
        case Param::gateThreshold:
        case Param::compThreshold:
        case Param::compMakeup:
        case Param::outputGain:
            // One decimal matches the 0.1 step of these gain and threshold rows; output.gain's
            // default of -3.2, for example, shows as "-3.2 dB".
            return { ValueUnit::decibels, 1 };

        case Param::filterCutoff:
            return { ValueUnit::hertz, 0 };
        case Param::motionRate:
            return { ValueUnit::hertz, 2 };

        case Param::delayTime:
        case Param::compRelease:
            return { ValueUnit::milliseconds, 0 };
        case Param::dualDelayMs:
        case Param::compAttack:
            return { ValueUnit::milliseconds, 1 };

        case Param::spaceDecay:
            return { ValueUnit::seconds, 2 };

        case Param::dualDetune:
            return { ValueUnit::cents, 1 };

        case Param::compRatio:
            return { ValueUnit::ratio, 1 };

        // A quality factor and the sphere coordinates are positions, not amounts.
        case Param::filterResonance:
        case Param::dryX:
        case Param::dryY:
        case Param::dryZ:
        case Param::voiceAX:
        case Param::voiceAY:
        case Param::voiceAZ:
        case Param::voiceBX:
        case Param::voiceBY:
        case Param::voiceBZ:
        case Param::dualX:
        case Param::dualY:
        case Param::dualZ:
        case Param::delayX:
        case Param::delayY:
        case Param::delayZ:
        case Param::shimmerX:
        case Param::shimmerY:
        case Param::shimmerZ:
        case Param::coreX:
        case Param::coreY:
        case Param::coreZ:
            return { ValueUnit::plain, 2 };

        case Param::filterDrive:
        case Param::filterEnvAmount:
        case Param::harmonyVoiceALevel:
        case Param::harmonyVoiceBLevel:
        case Param::harmonySpread:
        case Param::harmonyHumanize:
        case Param::harmonyFormant:
        case Param::motionAmount:
        case Param::orbitSpeed:
        case Param::mixWet:
        case Param::mixDry:
        case Param::mixHarmony:
        case Param::mixSpace:
        case Param::delayFeedback:
        case Param::delayDucking:
        case Param::delayTone:
        case Param::delayWidth:
        case Param::dualDrift:
        case Param::dualHumanize:
        case Param::dualWidth:
        case Param::dualToneOffset:
        case Param::motionDepth:
        case Param::motionShape:
        case Param::spaceSize:
        case Param::spaceDiffusion:
        case Param::spaceShimmer:
        case Param::spaceModDepth:
        case Param::masterSaturate:
        case Param::masterGlue:
        case Param::masterWidth:
        case Param::masterDepth:
        case Param::outputWidth:
            // Stored as 0 to 1 and shown times 100 with no decimals, so text is coarser than the
            // 0.001 step: 0.4555 shows as "46 %". masterWidth and outputWidth reach 200 %, and env
            // amount and tone offset run from -100 % to 100 %.
            return { ValueUnit::percent, 0 };

        case Param::filterEnabled:
        case Param::filterSeries:
        case Param::harmonyEnabled:
        case Param::mixKillDry:
        case Param::eqEnabled:
        case Param::delayEnabled:
        case Param::delaySync:
        case Param::delayPingPong:
        case Param::delayReverse:
        case Param::dualEnabled:
        case Param::motionEnabled:
        case Param::motionSync:
        case Param::dynamicsEnabled:
        case Param::spaceEnabled:
        case Param::spaceFreeze:
        case Param::masterEnabled:
        case Param::outputLimiter:
        case Param::bypass:
            return { ValueUnit::onOff, 0 };

        case Param::filterType:
        case Param::harmonyKey:
        case Param::harmonyScale:
        case Param::harmonyVoiceAInterval:
        case Param::harmonyVoiceBInterval:
        case Param::harmonyTrackingMode:
        case Param::eqPreset:
        case Param::delayMode:
        case Param::delayDivision:
        case Param::motionType:
        case Param::motionTarget:
        case Param::masterStyle:
            return { ValueUnit::item, 0 };
    }

    return { ValueUnit::plain, 2 };
}

namespace
{
    juce::String toJuceString (std::string_view text) { return juce::String::fromUTF8 (text.data(), static_cast<int> (text.size())); }

    /** The choice items of every parameter (empty for the others), split once: hosts ask often. */
    const juce::StringArray& choiceItems (Param p)
    {
        // Built on the first call under C++'s one-time initialisation of function-local statics
        // and kept afterwards. Every later call is a plain array index.
        static const auto all = []
        {
            std::array<juce::StringArray, numParameters> items;
            for (std::size_t i = 0; i < numParameters; ++i)
                items[i] = juce::StringArray::fromTokens (toJuceString (parameterTable[i].choices), "|", {});
            return items;
        }();
        return all[index (p)];
    }

    /** A number rounded to a count of decimals, never shown as "-0". */
    juce::String fixed (double value, int decimals)
    {
        // Rounding happens here, before juce::String sees the value, and anything that rounds to
        // zero becomes +0. With one decimal, -0.04 rounds to -0.0, which is under 0.05 and is
        // replaced by 0.0.
        const auto scale = std::pow (10.0, decimals);
        auto rounded = std::round (value * scale) / scale;
        if (std::abs (rounded) < 0.5 / scale)
            rounded = 0.0;
        // With no decimals the text comes from an int, so no decimal point appears: 375.4 shows as
        // "375".
        return decimals == 0 ? juce::String (juce::roundToInt (rounded)) : juce::String (rounded, decimals);
    }

    // The kHz threshold tests the rounded hertz, so 999.6 Hz, which would otherwise read "1000
    // Hz", already shows as "1.00 kHz".
    juce::String formatFrequency (double hz, int decimals)
    {
        // Three figures from 1 kHz on: 6.00 kHz, 12.3 kHz.
        if (std::round (hz) >= 1000.0)
        {
            const auto khz = hz / 1000.0;
            // Below 9.995, two decimals keep three figures; from 9.995 on, one decimal does. So
            // 9994 Hz shows "9.99 kHz", 9995 Hz shows "10.0 kHz" and 20000 Hz shows "20.0 kHz".
            return fixed (khz, khz < 9.995 ? 2 : 1) + " kHz";
        }
        return fixed (hz, decimals) + " Hz";
    }

    struct NumberAndSuffix
    {
        double number;
        juce::String suffix; // lower case, spaces removed
    };

    bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

    /** The first number in the text (anything before it, such as "Q", is skipped) and what follows.
        Read by hand, so the result does not depend on the process's locale; a comma counts as a
        decimal point. */
    std::optional<NumberAndSuffix> readNumber (const juce::String& text)
    {
        // The text is trimmed, the character code given here is turned into '-', and every comma
        // becomes '.', all before scanning starts. This way "12,5 ms" reads as 12.5.
        const auto s = text.trim().replaceCharacter (static_cast<juce::juce_wchar> (0x2212), '-').replaceCharacter (',', '.');
        const auto length = s.length();

        // A sign or a point starts a number only when a digit follows it, directly or after a
        // point. A lone "-" or the dot in "Q." is therefore skipped, while ".5" and "-.5" start at
        // their first character.
        const auto startsNumber = [&] (int i)
        {
            const auto c = s[i];
            const auto next = i + 1 < length ? s[i + 1] : juce::juce_wchar (0);
            const auto afterNext = i + 2 < length ? s[i + 2] : juce::juce_wchar (0);
            if (isDigit (c))
                return true;
            if (c == '.')
                return isDigit (next);
            if (c == '-' || c == '+')
                return isDigit (next) || (next == '.' && isDigit (afterNext));
            return false;
        };

        int i = 0;
        while (i < length && ! startsNumber (i))
            ++i;
        // Text with no digits at all, including empty text, has no number.
        if (i >= length)
            return std::nullopt;

        auto sign = 1.0;
        if (s[i] == '-' || s[i] == '+')
        {
            sign = s[i] == '-' ? -1.0 : 1.0;
            ++i;
        }

        // Digits are accumulated by hand with no exponent handling, so "1e3" reads as 1 with the
        // suffix "e3".
        auto value = 0.0;
        for (; i < length && isDigit (s[i]); ++i)
            value = value * 10.0 + static_cast<double> (s[i] - '0');

        if (i < length && s[i] == '.')
        {
            auto place = 0.1;
            for (++i; i < length && isDigit (s[i]); ++i, place /= 10.0)
                value += place * static_cast<double> (s[i] - '0');
        }

        // The suffix is the rest of the text with spaces and tabs removed and lower-cased, so "2.5
        // kHz" gives 2.5 and "khz".
        return NumberAndSuffix { sign * value, s.substring (i).removeCharacters (" \t").toLowerCase() };
    }

    // Only how the suffix begins matters. For hertz, "k" multiplies by 1000. For milliseconds, a
    // suffix starting with "s" means seconds, while "ms" starts with "m" and keeps 1. For seconds,
    // "ms" means 0.001.
    double scaleForSuffix (ValueUnit unit, const juce::String& suffix)
    {
        switch (unit)
        {
            case ValueUnit::hertz:
                return suffix.startsWith ("k") ? 1000.0 : 1.0;
            case ValueUnit::milliseconds:
                return suffix.startsWith ("s") ? 1000.0 : 1.0;
            case ValueUnit::seconds:
                return suffix.startsWith ("ms") ? 0.001 : 1.0;
            case ValueUnit::percent:
                // Percent always divides by 100, with or without a "%", matching the times-100 in
                // formatValue: typed "45" gives 0.45.
                return 0.01;
            case ValueUnit::decibels:
            case ValueUnit::cents:
            case ValueUnit::ratio:
            case ValueUnit::plain:
            case ValueUnit::onOff:
            case ValueUnit::item:
                break;
        }
        return 1.0;
    }
} // namespace

juce::String formatValue (Param p, float plainValue)
{
    const auto style = valueStyle (p);
    const auto v = static_cast<double> (plainValue);

    switch (style.unit)
    {
        case ValueUnit::decibels:
            return fixed (v, style.decimals) + " dB";
        case ValueUnit::hertz:
            return formatFrequency (v, style.decimals);
        case ValueUnit::milliseconds:
            return fixed (v, style.decimals) + " ms";
        case ValueUnit::seconds:
            return fixed (v, style.decimals) + " s";
        case ValueUnit::percent:
            return fixed (v * 100.0, style.decimals) + " %";
        case ValueUnit::cents:
            return fixed (v, style.decimals) + " ct";
        case ValueUnit::ratio:
            return fixed (v, style.decimals) + ":1";
        case ValueUnit::plain:
            return fixed (v, style.decimals);
        case ValueUnit::onOff:
            return plainValue > 0.5f ? "On" : "Off";
        case ValueUnit::item:
            break;
    }

    // Choices: the item the chain reads, the value truncated to an index.
    const auto& items = choiceItems (p);
    // The cast truncates toward zero and jlimit clamps to the item list, so 2.9 shows item 2 and
    // anything past the end shows the last item.
    return items[juce::jlimit (0, items.size() - 1, static_cast<int> (plainValue))];
}

float parseValue (Param p, const juce::String& text)
{
    const auto style = valueStyle (p);
    const auto fallback = definition (p).defaultValue;

    if (style.unit == ValueUnit::item)
    {
        // The trimmed text must equal a whole item, ignoring case. "c#" picks index 1 of the key
        // list, while "5" matches no interval item, since those read "+5", and falls back to the
        // default.
        const auto index = choiceItems (p).indexOf (text.trim(), true);
        return index >= 0 ? static_cast<float> (index) : fallback;
    }

    // Words are tried before numbers. Any other text falls through to the number reader below.
    if (style.unit == ValueUnit::onOff)
    {
        const auto word = text.trim().toLowerCase();
        if (word == "on" || word == "yes" || word == "true")
            return 1.0f;
        if (word == "off" || word == "no" || word == "false")
            return 0.0f;
    }

    const auto number = readNumber (text);
    if (! number.has_value())
        return fallback;

    // Any number above 0.5 counts as on, so "1" or "0.7" give 1 and "0" gives 0.
    if (style.unit == ValueUnit::onOff)
        return number->number > 0.5 ? 1.0f : 0.0f;

    // The result is not clamped here. "6k" for cutoff gives 6000 and "1.5 s" for delay time gives
    // 1500, but "5k" for delay time gives 5, since only hertz honours "k".
    return static_cast<float> (number->number * scaleForSuffix (style.unit, number->suffix));
}
} // namespace veltrane
