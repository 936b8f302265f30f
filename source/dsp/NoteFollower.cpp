#include "NoteFollower.h"

#include <algorithm>
#include <cmath>

void NoteFollower::reset() noexcept
{
    note = candidate = -1;
    agreeing = 0;
    lastPitch = 0.0f;
    lastVoiced = false;
    recentCount = sinceConfident = held = 0;
    gliding = false;
}

int NoteFollower::noteNear (float pitch, int key, int scale) const noexcept
{
    // The bias toward the current note holds for a note of the scale; a note outside it holds only
    // as near as it is named.
    if (note >= 0 && std::abs (pitch - static_cast<float> (note)) < (veltrane::harmony::isInScale (note, key, scale) ? 0.5f + hysteresis : outOfScaleReach))
        return note;
    const auto nearest = static_cast<int> (std::lround (pitch));
    if (std::abs (pitch - static_cast<float> (nearest)) <= outOfScaleReach || veltrane::harmony::isInScale (nearest, key, scale))
        return nearest;
    const auto beside = pitch > static_cast<float> (nearest) ? nearest + 1 : nearest - 1;
    return veltrane::harmony::isInScale (beside, key, scale) ? beside : nearest;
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

bool NoteFollower::update (const PitchTracker::Estimate& estimate, int mode, int key, int scale) noexcept
{
    const auto minConfidence = mode == chordSafe ? 0.93f : 1.0f - PitchTracker::voicedThreshold;
    if (! estimate.isVoiced() || estimate.confidence < minConfidence)
    {
        // A confident estimate or two missing in a note is not a new note; a longer gap is.
        sinceConfident = std::min (sinceConfident + 1, 3);
        if (mode != smooth || sinceConfident > 2)
        {
            agreeing = 0;
            recentCount = 0;
        }
        lastVoiced = false;
        return false;
    }
    sinceConfident = 0;

    const auto pitch = estimate.midiPitch();
    auto heard = noteNear (pitch, key, scale);
    if (mode == smooth)
    {
        recent[2] = recent[1];
        recent[1] = recent[0];
        recent[0] = pitch;
        recentCount = std::min (3, recentCount + 1);
        if (recentCount == 3)
            heard = noteNear (std::max (std::min (recent[0], recent[1]), std::min (std::max (recent[0], recent[1]), recent[2])), key, scale);
    }

    // A pitch gliding on from the note's own pitch is the same note in Solo: a bend or vibrato.
    // Only from a note that has been held on its pitch (a note's attack may scoop up to it), and
    // only while every step is a glide (a new note often blurs over two or three estimates, but
    // by quicker steps than a bend takes).
    constexpr float largestGlide = 0.25f; // semitones per estimate (12 ms)
    constexpr int heldEstimates = 3;
    const auto onPitch = [] (float p, int n)
    { return std::abs (p - static_cast<float> (n)) <= 0.3f; };
    gliding = onPitch (pitch, note) || (gliding && lastVoiced && std::abs (pitch - lastPitch) < largestGlide);
    if (onPitch (pitch, note))
        held = std::min (held + 1, heldEstimates);
    else if (mode == solo && held >= heldEstimates && gliding)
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

    const auto needed = mode == fast || mode == solo ? 1 : 2;
    if (agreeing < needed || candidate == note)
        return false;

    note = candidate;
    held = onPitch (pitch, note) ? 1 : 0;
    return true;
}
