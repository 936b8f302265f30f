#include "NoteFollower.h"

#include <cmath>

void NoteFollower::reset() noexcept
{
    note = candidate = -1;
    agreeing = 0;
    lastPitch = 0.0f;
    lastVoiced = false;
}

double NoteFollower::glideSeconds (int mode) noexcept
{
    switch (mode)
    {
        case fast:
            return 0.005;
        case solo:
            return 0.008;
        case chordSafe:
            return 0.015;
        default:
            return 0.03;
    }
}

bool NoteFollower::update (const PitchTracker::Estimate& estimate, int mode) noexcept
{
    const auto minConfidence = mode == chordSafe ? 0.93f : 1.0f - PitchTracker::voicedThreshold;
    if (! estimate.isVoiced() || estimate.confidence < minConfidence)
    {
        agreeing = 0;
        lastVoiced = false;
        return false;
    }

    const auto pitch = estimate.midiPitch();
    auto heard = static_cast<int> (std::lround (pitch));
    if (note >= 0 && std::abs (pitch - static_cast<float> (note)) < 0.5f + hysteresis)
        heard = note;

    // A pitch gliding on from the last estimate is the same note in Solo: a bend or vibrato.
    constexpr float largestGlide = 0.6f; // semitones per estimate (12 ms)
    if (mode == solo && note >= 0 && lastVoiced && std::abs (pitch - lastPitch) < largestGlide)
        heard = note;

    lastPitch = pitch;
    lastVoiced = true;

    if (heard == candidate)
        ++agreeing;
    else
    {
        candidate = heard;
        agreeing = 1;
    }

    const auto needed = mode == smooth ? 3 : mode == chordSafe ? 2
                                                               : 1;
    if (agreeing < needed || candidate == note)
        return false;

    note = candidate;
    return true;
}
