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
    std::vector<std::pair<juce::String, juce::String>> settings; // --set ID=VALUE, in order
    std::optional<double> bpm;
    int blockSize = 512;
    double tailSeconds = 0.0;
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

extern const char* const usageText;
} // namespace veltrane::render
