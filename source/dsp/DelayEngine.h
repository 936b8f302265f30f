#pragma once

/** Placeholder until the engine is built. */
class DelayEngine
{
public:
    void prepare (double newSampleRate) noexcept { sampleRate = newSampleRate; }
    void reset() noexcept {}

    double sampleRate = 44100.0;
};
