#pragma once

#include "SmoothRandom.h"

#include <juce_audio_basics/juce_audio_basics.h>

/** The shapes behind the motion modulator's types. Every type runs at the modulator's rate
    (free or locked to the host tempo) and gives one value per block in [-depth, depth]:
    - "LFO": a sine that morphs toward a triangle (`motion.shape` 0.5) and on to a square (1);
    - "Envelope": the input's level (-60 dBFS gives 0, 0 dBFS gives depth), rising within a few
      ms and falling over one period of the rate;
    - "Step": a new random value at every cycle, held until the next;
    - "Random": a smooth random curve through a new random point at every cycle;
    - "Orbit": the plain sine, whatever the shape. */
class MotionSource
{
public:
    enum Type
    {
        lfo = 0,
        envelope,
        step,
        random,
        orbit
    };

    static constexpr float envelopeAttackMs = 5.0f;
    static constexpr float envelopeFloorDb = -60.0f;

    /** The LFO at a phase in cycles: sine at shape 0, triangle at 0.5, square at 1, blended in
        between; at shape 0 exactly the sine. */
    static float lfoShape (float phase, float shape) noexcept;

    void prepare (double newSampleRate) noexcept;
    /** Back to the start: envelope silent, the random curve from its first point. */
    void reset() noexcept;

    /** The block's value. `phase` is the modulator's phase after this block, `cycles` how far it
        moved in it, `rateHz` its rate; the envelope reads the first numSamples of `input`. */
    float blockValue (int type, float shape, float phase, double cycles, double rateHz, float depth, const juce::AudioBuffer<float>& input, int numSamples) noexcept;

    /** The envelope's level now (linear peak), for tests. */
    float envelopeLevel() const noexcept { return level; }

private:
    float followInput (const juce::AudioBuffer<float>& input, int numSamples, double rateHz) noexcept;

    double sampleRate = 44100.0;
    float level = 0.0f;
    veltrane::SmoothRandom randomCurve { 0x51ed2705u };
};
