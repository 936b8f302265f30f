#include "HarmonyIntervals.h"

#include <algorithm>
#include <cstdlib>

namespace veltrane::harmony
{
namespace
{
    const ScaleRow& rowOf (int scale) noexcept
    {
        return scales[static_cast<std::size_t> (std::clamp (scale, 0, static_cast<int> (scales.size()) - 1))];
    }

    int pitchClass (int note) noexcept { return ((note % 12) + 12) % 12; }

    /** The index of a note's pitch class in the scale row, -1 when it is not a scale note. */
    int degreeOf (int note, int key, const ScaleRow& row) noexcept
    {
        const auto offset = pitchClass (note - key);
        for (int i = 0; i < row.size; ++i)
            if (row.offsets[static_cast<std::size_t> (i)] == offset)
                return i;
        return -1;
    }

    /** The scale note nearest to `note`; a tie goes toward `towards`. */
    int nearestTowards (int note, int key, const ScaleRow& row, int towards) noexcept
    {
        for (int distance = 0; distance < 12; ++distance)
        {
            const auto first = towards >= note ? note + distance : note - distance;
            const auto second = towards >= note ? note - distance : note + distance;
            if (degreeOf (first, key, row) >= 0)
                return first;
            if (degreeOf (second, key, row) >= 0)
                return second;
        }
        return note;
    }
} // namespace

bool isInScale (int note, int key, int scale) noexcept
{
    return degreeOf (note, key, rowOf (scale)) >= 0;
}

int nearestScaleNote (int note, int key, int scale) noexcept
{
    return nearestTowards (note, key, rowOf (scale), note - 1);
}

int resolveInterval (int playedNote, int intervalChoice, int key, int scale) noexcept
{
    const auto choice = static_cast<std::size_t> (std::clamp (intervalChoice, 0, static_cast<int> (intervalLabels.size()) - 1));
    const auto label = intervalLabels[choice];
    const auto steps = intervalSteps[choice];
    if (steps == 0)
        return label;

    const auto& row = rowOf (scale);
    if (row.size >= 12)
        return label;

    const auto degree = degreeOf (playedNote, key, row);
    if (row.size == 7 && degree >= 0)
    {
        // Count the steps through the scale, carrying whole octaves.
        const auto target = degree + steps;
        const auto octaves = target >= 0 ? target / 7 : -((-target + 6) / 7);
        const auto targetDegree = target - 7 * octaves;
        const auto tonic = playedNote - pitchClass (playedNote - key);
        const auto targetNote = tonic + 12 * octaves + row.offsets[static_cast<std::size_t> (targetDegree)];
        return targetNote - playedNote;
    }

    // A tie goes away from the played note: a third stays at least a third.
    const auto target = playedNote + label;
    return nearestTowards (target, key, row, label > 0 ? target + 1 : target - 1) - playedNote;
}
} // namespace veltrane::harmony
