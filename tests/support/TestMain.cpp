#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

// JUCE's message manager and leak detector need an initialised GUI context, even headless.
int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
