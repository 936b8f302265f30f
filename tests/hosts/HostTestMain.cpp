#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <X11/Xlib.h>

namespace
{
// A bare X server without a window manager lacks some atoms a desktop has; a DAW (like JUCE's own
// standalone apps) keeps running past such protocol errors instead of exiting on them.
int reportXError (Display*, XErrorEvent* event)
{
    static int reported = 0;
    if (reported++ == 0)
        std::fprintf (stderr, "X error %d (request %d) ignored; later ones are ignored silently\n", event->error_code, event->request_code);
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    testing::InitGoogleTest (&argc, argv);
    XSetErrorHandler (reportXError);
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    return RUN_ALL_TESTS();
}
