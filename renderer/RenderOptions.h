#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <utility>
#include <vector>

namespace veltrane::render
{
struct RenderOptions
{
    juce::String input, output;
    juce::String preset; // list name, index or preset file
    juce::String stateFile;
    juce::String midiFile; // program changes and controllers, at their times
    std::vector<std::pair<juce::String, juce::String>> settings; // --set ID=VALUE, in order
    std::optional<double> bpm;
    int blockSize = 512;
    /** Silence rendered after the input; without it, until the output has stayed below
        quietLevelDb for quietSeconds, at most maxTailSeconds. */
    std::optional<double> tailSeconds;
    bool listPresets = false, listParams = false, quiet = false, help = false;
};

struct ParseResult
{
    RenderOptions options;
    juce::String error; // empty when the command line is valid
};

ParseResult parseArguments (const juce::StringArray& arguments);

/** A strict decimal number: the whole text must be a finite number. */
std::optional<double> parseNumber (const juce::String& text);

inline constexpr double quietLevelDb = -90.0, quietSeconds = 1.0, maxTailSeconds = 30.0;

extern const char* const usageText;
} // namespace veltrane::render
