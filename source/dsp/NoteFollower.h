#pragma once

#include "PitchTracker.h"

/** The played note the harmony voices follow, decided from the pitch tracker's estimates in one
    of the four tracking modes:
    - Fast: a new note as soon as one confident estimate names it (staccato lines);
    - Smooth: a new note once three estimates in a row (36 ms) agree (sung and bowed lines);
    - Solo: like Fast at a note's start, but a pitch that moves on smoothly (a bend, vibrato)
      stays the same note, so the voices keep their interval and bend with it;
    - Chord-Safe: only very confident estimates, two in a row: on chords, noise and silence the
      voices keep their interval.
    Without a confident estimate every mode keeps the note it has. Near the current note a
    pitch counts as that note up to a quarter tone plus the hysteresis, so vibrato does not
    flicker between neighbours. */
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

    void reset() noexcept;

    /** Takes one estimate; true when the followed note changed. */
    bool update (const PitchTracker::Estimate& estimate, int mode) noexcept;

    /** The followed note (MIDI numbering), -1 before the first confident one. */
    int getNote() const noexcept { return note; }

    /** How long a voice takes to glide to a new interval in a mode, in seconds. */
    static double glideSeconds (int mode) noexcept;

private:
    int note = -1;
    int candidate = -1, agreeing = 0;
    float lastPitch = 0.0f;
    bool lastVoiced = false;
};
