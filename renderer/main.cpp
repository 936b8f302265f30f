/*
 * Wraps the renderer's command line: turns the arguments into UTF-8 strings, picks the progress
 * style from whether stderr is a terminal, and returns the renderer's exit code.
 */
#include "Renderer.h"

#include <juce_events/juce_events.h>

#include <iostream>

#include <unistd.h>

int main (int argc, char* argv[])
{
    // The processor's parameters and listeners expect JUCE's message machinery to exist.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray arguments;
    // Starts at 1 to skip the program name in argv[0].
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    const auto style = isatty (STDERR_FILENO) != 0 ? veltrane::render::ProgressStyle::terminal : veltrane::render::ProgressStyle::log;
    return veltrane::render::runCommandLine (arguments, std::cout, std::cerr, style);
}
