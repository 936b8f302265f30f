#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** One press of the randomize button: new positions for the seven spheres and new values for
    eleven effect parameters, in ranges that keep the sound usable (voice A left, voice B right,
    nothing at an extreme), then a delay mode out of Stereo, Ping Pong and Shimmer Echo, written
    last so that its macro sets the delay to match. Everything else is left as it is. */
class Randomizer
{
public:
    /** Draws from `random` (the process-wide generator in the app, a seeded one in tests). */
    explicit Randomizer (juce::Random& random)
        : rng (random) {}

    /** Writes the new values, each as one complete change gesture, then stores true into
        `resetRequested` so that the new sound starts from cleared engines. Message thread. */
    void randomize (juce::AudioProcessorValueTreeState& parameters, std::atomic<bool>& resetRequested);

    /** The delay mode items a press can land on. */
    static constexpr int delayModeItems[] { 0, 1, 4 };

private:
    juce::Random& rng;
};
