#include "WaveScopeComponent.h"

#include "dsp/ScopeRing.h"
#include "ui/VeltraneLookAndFeel.h"

#include <cmath>

namespace
{
constexpr int timerIntervalMs = 33;
constexpr float heightFraction = 0.4f; // full scale swings 40 % of the height either way
constexpr float maxDrawn = 4.0f;
} // namespace

WaveScopeComponent::WaveScopeComponent()
{
    // One move and 511 lines, each a marker and two coordinates: the path never grows later.
    path.preallocateSpace (3 * numPoints + 8);
    setInterceptsMouseClicks (false, false);
    startTimer (timerIntervalMs);
}

WaveScopeComponent::~WaveScopeComponent() { stopTimer(); }

void WaveScopeComponent::append (const float* samples, int count) noexcept
{
    if (samples == nullptr || count <= 0)
        return;

    // Only the newest 512 can survive; skip the rest.
    const auto skipped = std::max (0, count - numPoints);
    for (int i = skipped; i < count; ++i)
    {
        // A broken signal must not break the drawing: non-finite values show as silence, and
        // anything far beyond full scale is held just outside the strip.
        const auto v = samples[i];
        const auto drawn = std::isfinite (v) ? juce::jlimit (-maxDrawn, maxDrawn, v) : 0.0f;
        ring[static_cast<std::size_t> (writeIndex)] = drawn;
        zeroRun = (drawn > 0.0f || drawn < 0.0f) ? 0 : std::min (zeroRun + 1, numPoints);
        writeIndex = (writeIndex + 1) % numPoints;
    }
}

void WaveScopeComponent::poll()
{
    if (source == nullptr)
        return;

    const auto received = source->readNew (incoming.data(), numPoints);
    if (received <= 0)
        return;

    // Silence arriving on a silent strip changes nothing on screen: no paint.
    const auto wasSilent = showsOnlySilence();
    append (incoming.data(), received);
    if (! (wasSilent && showsOnlySilence()))
        repaint();
}

void WaveScopeComponent::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto middle = h / 2.0f;

    // Oldest point first: the ring from the write index on, wrapping round.
    path.clear();
    for (int i = 0; i < numPoints; ++i)
    {
        const auto x = static_cast<float> (i) / static_cast<float> (numPoints) * w;
        const auto y = middle - ring[static_cast<std::size_t> ((writeIndex + i) % numPoints)] * heightFraction * h;

        if (i == 0)
            path.startNewSubPath (x, y);
        else
            path.lineTo (x, y);
    }

    g.setColour (paletteOf (*this).accent.withAlpha (static_cast<juce::uint8> (0xB2)));
    g.strokePath (path, juce::PathStrokeType (1.5f));
}
