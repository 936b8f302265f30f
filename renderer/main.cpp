#include "Renderer.h"

#include <juce_events/juce_events.h>

#include <iostream>

int main (int argc, char* argv[])
{
    // The processor's parameters and listeners expect JUCE's message machinery to exist.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;

    juce::StringArray arguments;
    for (int i = 1; i < argc; ++i)
        arguments.add (juce::String::fromUTF8 (argv[i]));

    return veltrane::render::runCommandLine (arguments, std::cout, std::cerr);
}
