#pragma once

#include <array>

namespace veltrane::harmony
{
/** The interval choices, in semitones as labelled: -12, -7, -5, -3, Unison, +3, +4, +5, +7, +12. */
inline constexpr std::array<int, 10> intervalLabels { -12, -7, -5, -3, 0, 3, 4, 5, 7, 12 };

/** Scale steps each choice moves in a seven-note scale: thirds two steps, fourths three, fifths
    four. Unison and the octaves are exact in every scale and are not resolved by steps. */
inline constexpr std::array<int, 10> intervalSteps { 0, -4, -3, -2, 0, 2, 2, 3, 4, 0 };

/** The notes of a scale above its key, in semitones. */
struct ScaleRow
{
    int size;
    std::array<int, 12> offsets;
};

inline constexpr int chromaticScale = 9;

inline constexpr std::array<ScaleRow, 10> scales { {
    { 7, { 0, 2, 4, 5, 7, 9, 11 } }, // Major
    { 7, { 0, 2, 3, 5, 7, 8, 10 } }, // Natural Minor
    { 7, { 0, 2, 3, 5, 7, 8, 11 } }, // Harmonic Minor
    { 7, { 0, 2, 3, 5, 7, 9, 11 } }, // Melodic Minor
    { 7, { 0, 2, 3, 5, 7, 9, 10 } }, // Dorian
    { 7, { 0, 1, 3, 5, 7, 8, 10 } }, // Phrygian
    { 7, { 0, 2, 4, 6, 7, 9, 11 } }, // Lydian
    { 7, { 0, 2, 4, 5, 7, 9, 10 } }, // Mixolydian
    { 6, { 0, 3, 5, 6, 7, 10 } }, // Blues
    { 12, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11 } }, // Chromatic
} };

/** Whether a note (any octave; MIDI numbering, 60 = middle C) is a note of the key's scale. */
bool isInScale (int note, int key, int scale) noexcept;

/** The scale note nearest to a note; of two at the same distance, the lower. */
int nearestScaleNote (int note, int key, int scale) noexcept;

/** The semitones a voice plays from the played note for an interval choice:
    - Unison, -12 and +12: 0 and the octaves, in every key and scale;
    - a seven-note scale and a played note in it: the scale note the choice's number of steps
      away (thirds two, fourths three, fifths four, up or down);
    - otherwise (Chromatic, Blues, a played note outside the scale): the label's semitones,
      then the nearest scale note (of two at the same distance, the one farther from the played
      note, so a third stays at least a third). Chromatic keeps the label exactly. */
int resolveInterval (int playedNote, int intervalChoice, int key, int scale) noexcept;
} // namespace veltrane::harmony
