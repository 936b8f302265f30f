/*
 * Turns veltrane-render's command line into RenderOptions, or into an error message. Options that
 * take a value consume the next argument, flags set booleans, any other argument starting with "-"
 * is rejected, and the rest are collected as the input and output files. parseNumber is the strict
 * number check used for --bpm, --block and --tail, and also by the renderer for --set values. The
 * help and list flags make the input and output files unnecessary.
 */
#include "RenderOptions.h"

#include <cmath>
#include <cstdlib>

namespace veltrane::render
{
const char* const usageText = R"(Usage: veltrane-render [options] INPUT OUTPUT
  --preset NAME|INDEX|FILE   factory preset by list name ("009 Lunar Blues") or index (0-16), or a user preset file
  --state FILE               a saved processor state block
  --set ID=VALUE             one parameter as a plain value, repeatable, applied in order after --preset/--state
  --midi FILE                a standard MIDI file: its program changes load presets (factory 0-16, then
                             the user presets) and its controllers move the parameters the state's MIDI
                             learn bound them to, each at its own sample
  --bpm BPM                  a play head that reports this tempo (for the synced delay and motion)
  --block N                  block size (default 512); the sample rate is the input file's
  --tail SECONDS             render this much silence after the input so tails ring out (default: until
                             the output has stayed below -90 dBFS for a second, at most 30 s)
  --list-presets             print the factory presets and exit
  --list-params              print the parameters (index, id, name, range, default) and exit
  -q, --quiet                no progress output
  -h, --help                 this text
The output format follows the output file's extension (.wav 32-bit float, .aiff, .flac, .ogg).
)";

std::optional<double> parseNumber (const juce::String& text)
{
    const auto trimmed = text.trim();
    if (trimmed.isEmpty())
        return std::nullopt;

    const auto utf8 = trimmed.toStdString();
    char* end = nullptr;
    // strtod must consume the whole trimmed text and give a finite value. So " 120 " gives 120,
    // "120bpm" fails on the leftover text, and "inf" and "nan" fail the finiteness test.
    const auto value = std::strtod (utf8.c_str(), &end);
    if (end == utf8.c_str() || *end != '\0' || ! std::isfinite (value))
        return std::nullopt;
    return value;
}

ParseResult parseArguments (const juce::StringArray& arguments)
{
    ParseResult result;
    auto& options = result.options;
    juce::StringArray positional;

    // Stores the message and returns a copy of the result so far; every caller returns that copy
    // at once. The options may then be partly filled, but the non-empty error marks the whole
    // result invalid.
    auto fail = [&result] (const juce::String& message)
    {
        result.error = message;
        return result;
    };

    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // Moves i past the value so the loop does not read it again as an argument. The value is
        // taken even if it starts with "-": "--tail -1" reaches the tail range check and fails
        // there.
        auto takeValue = [&]() -> std::optional<juce::String>
        {
            if (i + 1 >= arguments.size())
                return std::nullopt;
            return arguments[++i];
        };

        if (argument == "-h" || argument == "--help")
            options.help = true;
        else if (argument == "-q" || argument == "--quiet")
            options.quiet = true;
        else if (argument == "--list-presets")
            options.listPresets = true;
        else if (argument == "--list-params")
            options.listParams = true;
        else if (argument == "--preset" || argument == "--state" || argument == "--set" || argument == "--bpm"
                 || argument == "--block" || argument == "--tail" || argument == "--midi")
        {
            const auto value = takeValue();
            if (! value.has_value())
                return fail (argument + " needs a value");

            if (argument == "--preset")
                options.preset = *value;
            else if (argument == "--state")
                options.stateFile = *value;
            else if (argument == "--midi")
                options.midiFile = *value;
            else if (argument == "--set")
            {
                // Only the first '=' splits, so "id=a=b" keeps "a=b" as the value. The id and the
                // number are checked later, by the renderer.
                if (! value->containsChar ('='))
                    return fail ("--set expects ID=VALUE, got \"" + *value + "\"");
                options.settings.emplace_back (value->upToFirstOccurrenceOf ("=", false, false).trim(),
                                               value->fromFirstOccurrenceOf ("=", false, false).trim());
            }
            else if (argument == "--bpm")
            {
                const auto bpm = parseNumber (*value);
                // Zero is excluded and 999 is allowed.
                if (! bpm.has_value() || *bpm <= 0.0 || *bpm > 999.0)
                    return fail ("--bpm expects a tempo between 0 and 999, got \"" + *value + "\"");
                options.bpm = *bpm;
            }
            else if (argument == "--block")
            {
                const auto block = parseNumber (*value);
                // The value must be whole: "512.5" fails, while "1e3" passes as 1000 because
                // strtod reads exponents.
                if (! block.has_value() || *block < 1.0 || *block > 65536.0 || std::floor (*block) != *block)
                    return fail ("--block expects a whole number from 1 to 65536, got \"" + *value + "\"");
                options.blockSize = static_cast<int> (*block);
            }
            else
            {
                // Zero is allowed: a fixed tail of zero renders the input and nothing after it.
                const auto tail = parseNumber (*value);
                if (! tail.has_value() || *tail < 0.0 || *tail > 3600.0)
                    return fail ("--tail expects seconds from 0 to 3600, got \"" + *value + "\"");
                options.tailSeconds = *tail;
            }
        }
        else if (argument.startsWith ("-") && argument.length() > 1)
            return fail ("unknown option " + argument);
        else
            positional.add (argument);
    }

    // The list and help modes need no files. An error anywhere in the arguments has already
    // returned, so "--help --bogus" still fails.
    if (options.help || options.listPresets || options.listParams)
        return result;

    // Exactly two files: one or three are both errors.
    if (positional.size() != 2)
        return fail ("expected INPUT and OUTPUT files");

    options.input = positional[0];
    options.output = positional[1];
    return result;
}
} // namespace veltrane::render
