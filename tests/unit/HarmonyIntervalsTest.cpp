#include "dsp/HarmonyIntervals.h"

#include <gtest/gtest.h>

#include <set>

using namespace veltrane::harmony;

namespace
{
// Choice indices, as labelled.
enum Choice
{
    down12,
    down7,
    down5,
    down3,
    unison,
    up3,
    up4,
    up5,
    up7,
    up12
};
constexpr int major = 0, naturalMinor = 1, lydian = 6, blues = 8, chromatic = 9;
constexpr int C = 0, D = 2, E = 4, G = 7, A = 9, Bb = 10;
} // namespace

TEST (HarmonyIntervals, EachChoiceMovesByScaleStepsFromThePlayedNote)
{
    struct Case
    {
        int key, scale, played, choice, semitones;
    };
    const Case cases[] {
        { D, major, 69, unison, 0 }, // an A in D major stays an A
        { A, naturalMinor, 69, down12, -12 },
        { A, naturalMinor, 69, down7, -7 }, // A down a fifth: D
        { A, naturalMinor, 69, down3, -4 }, // A down a third: F
        { C, major, 69, up3, 3 }, // A up a third in C major: C
        { C, major, 69, up4, 3 },
        { C, major, 60, up4, 4 }, // C up a third: E
        { C, major, 64, up4, 3 }, // E up a third: G
        { C, major, 71, up7, 6 }, // B up a fifth in C major: F
        { C, major, 71, up5, 5 }, // B up a fourth: E
        { C, major, 65, up5, 6 }, // F up a fourth: B
        { C, lydian, 60, up5, 6 }, // C up a fourth in C lydian: F#
        { C, major, 60, down5, -5 }, // C down a fourth: G
        { C, major, 60, down3, -3 }, // C down a third: A
        { G, major, 67, up7, 7 }, // G up a fifth: D
        { E, major, 68, up4, 3 }, // G# up a third in E major: B
        { Bb, major, 62, up7, 7 }, // D up a fifth in B-flat major: A
        { C, major, 67, up12, 12 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (resolveInterval (c.played, c.choice, c.key, c.scale), c.semitones)
            << "key " << c.key << " scale " << c.scale << " played " << c.played << " choice " << c.choice;
}

TEST (HarmonyIntervals, NotesOutsideTheScaleAndTheBluesMoveByTheLabelToTheNearestScaleNoteTiesOutward)
{
    struct Case
    {
        int key, scale, played, choice, semitones;
    };
    const Case cases[] {
        { C, major, 63, up3, 4 }, // D# + 3 = F#: F and G tie, G is farther out
        { C, major, 63, up4, 4 }, // D# + 4 = G, a scale note
        { C, major, 63, down5, -6 }, // D# - 5 = A#: A and B tie, A is farther out
        { C, major, 61, up7, 8 }, // C# + 7 = G#: G and A tie, A is farther out
        { C, blues, 60, up3, 3 }, // C + 3 = Eb
        { C, blues, 62, up3, 3 }, // D + 3 = F
        { C, blues, 60, up4, 5 }, // C + 4 = E: Eb and F tie, F
        { C, blues, 60, up7, 7 },
        { C, blues, 60, down5, -5 }, // C - 5 = G
        { C, blues, 60, down3, -2 }, // C - 3 = A: Bb is nearer
        { D, chromatic, 61, up4, 4 }, // every label exact
        { D, chromatic, 61, down7, -7 },
    };
    for (const auto& c : cases)
        EXPECT_EQ (resolveInterval (c.played, c.choice, c.key, c.scale), c.semitones)
            << "key " << c.key << " scale " << c.scale << " played " << c.played << " choice " << c.choice;
}

TEST (HarmonyIntervals, InEveryKeyAndScaleUnisonAndOctavesAreExactAndTheVoiceLandsInTheScale)
{
    // Every key, scale, played note over two octaves and choice.
    for (int key = 0; key < 12; ++key)
        for (int scale = 0; scale < static_cast<int> (scales.size()); ++scale)
            for (int played = 48; played < 72; ++played)
                for (int choice = 0; choice < 10; ++choice)
                {
                    const auto semitones = resolveInterval (played, choice, key, scale);
                    const auto label = intervalLabels[static_cast<std::size_t> (choice)];
                    const auto where = testing::Message() << "key " << key << " scale " << scale << " played " << played << " choice " << choice;
                    if (choice == unison || choice == down12 || choice == up12 || scale == chromatic)
                    {
                        EXPECT_EQ (semitones, label) << where;
                        continue;
                    }
                    EXPECT_TRUE (isInScale (played + semitones, key, scale)) << where;
                    EXPECT_LE (std::abs (semitones - label), 2) << where;
                    EXPECT_EQ (semitones > 0, label > 0) << where;
                    if (scales[static_cast<std::size_t> (scale)].size == 7 && isInScale (played, key, scale))
                    {
                        // A third is 3 or 4 semitones, a fourth 4 to 6 (the diminished fourth of
                        // the harmonic and melodic minor), a fifth 6 to 8.
                        const std::set<int> allowed = std::abs (label) <= 4 ? std::set<int> { 3, 4 } : std::abs (label) == 5 ? std::set<int> { 4, 5, 6 }
                                                                                                                             : std::set<int> { 6, 7, 8 };
                        EXPECT_EQ (allowed.count (std::abs (semitones)), 1u) << where;
                    }
                }
}

TEST (HarmonyIntervals, TheNearestScaleNoteTakesTheLowerOfTwo)
{
    EXPECT_EQ (nearestScaleNote (61, C, major), 60);
    EXPECT_EQ (nearestScaleNote (62, C, major), 62);
    EXPECT_EQ (nearestScaleNote (64, C, blues), 63);
    EXPECT_TRUE (isInScale (70, C, blues));
    EXPECT_FALSE (isInScale (69, C, blues));
}
