// Cost of the sphere view's frames in the software renderer, headless: ticks the view and
// paints it into an image as the window would, and prints the time per frame.
//   veltrane-zurovorez-bench [WIDTH HEIGHT [FRAMES]]     (default 508 477 600, the view at 1400 x 920)
// Run it under callgrind for instruction counts:
//   valgrind --tool=callgrind build/bench/veltrane-zurovorez-bench 508 477 120
#include "processor/PluginProcessor.h"
#include "zurovorez/ZurovorezComponent.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace
{
double millisecondsPerFrame (ZurovorezComponent& view, juce::Image& target, int frames, bool signal)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    for (int f = 0; f < frames; ++f)
    {
        // With sound the dry and core spheres glow with the level, as in the running app.
        if (signal)
            view.getScene().setLevels (0.3f + 0.2f * (float) std::sin (f * 0.3), 0.4f, 0.35f);
        view.tick();
        juce::Graphics g (target);
        view.paintEntireComponent (g, true);
    }
    return (juce::Time::getMillisecondCounterHiRes() - start) / frames;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI gui;
    const auto width = argc > 2 ? std::atoi (argv[1]) : 508;
    const auto height = argc > 2 ? std::atoi (argv[2]) : 477;
    const auto frames = argc > 3 ? std::atoi (argv[3]) : 600;

    VeltraneProcessor processor;
    ZurovorezComponent view (processor.apvts);
    view.setBounds (0, 0, width, height);
    juce::Image target (juce::Image::ARGB, width, height, true);

    millisecondsPerFrame (view, target, 30, false); // warm-up: sprites, glyph cache, backdrop
    const auto rendersBefore = view.getNumBackdropRenders();
    const auto quiet = millisecondsPerFrame (view, target, frames, false);
    const auto playing = millisecondsPerFrame (view, target, frames, true);
    const auto renders = view.getNumBackdropRenders() - rendersBefore;

    // The slow layers on their own, as drawn on every refresh of the backdrop.
    ZurovorezBackdrop backdrop;
    ZurovorezBackdrop::Inputs inputs;
    inputs.width = width;
    inputs.height = height;
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const int backdropRuns = 30;
    for (int i = 0; i < backdropRuns; ++i)
    {
        inputs.clock = 5.0 * i; // far enough apart that both stages are drawn every time
        backdrop.render (inputs);
    }
    const auto backdropMs = (juce::Time::getMillisecondCounterHiRes() - start) / backdropRuns;

    std::printf ("view %d x %d, %d frames each\n", width, height, frames);
    std::printf ("frame, no signal:   %.3f ms\n", quiet);
    std::printf ("frame, with signal: %.3f ms\n", playing);
    std::printf ("backdrop updates:   %d in %d frames; a full render (both stages) %.3f ms\n", renders, 2 * frames, backdropMs);
    // ZUROVOREZ_BENCH_PNG=file.png keeps the last frame to look at.
    if (const auto* png = std::getenv ("ZUROVOREZ_BENCH_PNG"))
    {
        juce::File file (juce::File::getCurrentWorkingDirectory().getChildFile (png));
        file.deleteFile();
        juce::FileOutputStream out (file);
        juce::PNGImageFormat().writeImageToStream (target, out);
    }
    std::printf ("share of one core at 30 frames a second: %.1f %%\n", playing * 30.0 / 10.0);
    return 0;
}
