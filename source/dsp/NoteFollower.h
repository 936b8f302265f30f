#pragma once

#include "HarmonyIntervals.h"
#include "PitchTracker.h"

/** The played note the harmony voices follow, decided from the pitch tracker's estimates in one
    of the four tracking modes:
    - Fast: a new note as soon as one confident estimate names it (staccato lines);
    - Smooth: the median of the three latest confident estimates names the note, and a new note
      is taken once two medians in a row name it (36 ms on a clean change): a voice or a
      section that scatters around its note, or an estimate caught between notes, does not hold
      the old note or move to a wrong one (sung and bowed lines);
    - Solo: like Fast at a note's start, but a pitch that moves on smoothly (a bend, vibrato)
      from a note held for 36 ms stays that note, so the voices keep their interval and bend
      with it;
    - Chord-Safe: only very confident estimates, two in a row: on chords, noise and silence the
      voices keep their interval.
    Without a confident estimate every mode keeps the note it has. Near the current note a
    pitch counts as that note up to a quarter tone plus the hysteresis, so vibrato does not
    flicker between neighbours. Elsewhere a pitch names its nearest note if that is in the key's
    scale or the pitch is within `outOfScaleReach` of it, and else the scale note beside it: an
    instrument or a singer a little out of tune is heard on the note of the key it means. */
class NoteFollower
{
public:
    enum Mode
    {
        fast,
        smooth,
        solo,
        chordSafe
    };

    /** The bias toward the current note, in semitones. */
    static constexpr float hysteresis = 0.25f;
    /** How near a note outside the scale a pitch must be to name it, in semitones. */
    static constexpr float outOfScaleReach = 0.25f;

    void reset() noexcept;

    /** Takes one estimate, for a key (0 = C) and a scale (an index of veltrane::harmony::scales);
        true when the followed note changed. */
    bool update (const PitchTracker::Estimate& estimate, int mode, int key = 0, int scale = veltrane::harmony::chromaticScale) noexcept;

    /** The followed note (MIDI numbering), -1 before the first confident one. */
    int getNote() const noexcept { return note; }

    /** How long a voice takes to glide to a new interval in a mode, in seconds. */
    static double glideSeconds (int mode) noexcept;

private:
    /** The note a pitch names in a key and scale, as the class comment says. */
    int noteNear (float pitch, int key, int scale) const noexcept;

    int note = -1;
    int candidate = -1, agreeing = 0;
    // Smooth's latest confident pitches, newest at [0], and how many of them are fresh.
    float recent[3] {};
    int recentCount = 0, sinceConfident = 0;
    int held = 0; // confident estimates on the current note's pitch since it was taken, up to three
    bool gliding = false; // whether the pitch has moved only by glides since it was on the note's
    float lastPitch = 0.0f;
    bool lastVoiced = false;
};
