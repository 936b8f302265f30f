/*
 * Tests CrossfadedChoice<int>. snapTo sets a value with no fade. moveTo starts a fade from the old
 * value and returns whether a fade began. fill writes the fade's gains and advances it.
 * getCurrent, getPrevious and isFading report the state.
 */
#include "dsp/CrossfadedChoice.h"

#include <gtest/gtest.h>

#include <array>

using veltrane::CrossfadedChoice;

TEST (CrossfadedChoice, ANewValueFadesInOverTheFadeLengthFromTheOneBefore)
{
    CrossfadedChoice<int> choice { -1 };
    choice.setFadeLength (4);
    choice.snapTo (2);
    EXPECT_FALSE (choice.isFading());

    ASSERT_TRUE (choice.moveTo (5));
    EXPECT_EQ (choice.getCurrent(), 5);
    EXPECT_EQ (choice.getPrevious(), 2);

    // The S-shaped gain 3p^2 - 2p^3 at p = 1/4, 2/4, 3/4 and 1.
    std::array<float, 4> gains {};
    choice.fill (gains.data(), 4);
    // Worked values: p = 1/4 gives 3/16 - 2/64 = 0.15625, and p = 3/4 gives 27/16 - 54/64 =
    // 0.84375.
    const std::array<float, 4> expected { 0.15625f, 0.5f, 0.84375f, 1.0f };
    for (std::size_t i = 0; i < gains.size(); ++i)
        EXPECT_FLOAT_EQ (gains[i], expected[i]) << i;
    EXPECT_FALSE (choice.isFading());
    EXPECT_EQ (choice.getPrevious(), 2) << "the value that faded out stays known for a later pass over the block";
}

TEST (CrossfadedChoice, AChangeDuringAFadeWaitsAndTheSameValueStartsNoFade)
{
    CrossfadedChoice<int> choice;
    choice.setFadeLength (8);
    choice.snapTo (1);
    EXPECT_FALSE (choice.moveTo (1));
    EXPECT_FALSE (choice.isFading());

    ASSERT_TRUE (choice.moveTo (2));
    std::array<float, 3> gains {};
    choice.fill (gains.data(), 3);
    EXPECT_FALSE (choice.moveTo (3)) << "a fade runs to its end first";
    EXPECT_EQ (choice.getCurrent(), 2);

    std::array<float, 5> rest {};
    // Three gains plus these five make eight, which completes the fade length of 8, so the next
    // moveTo is accepted.
    choice.fill (rest.data(), 5);
    ASSERT_TRUE (choice.moveTo (3));
    EXPECT_EQ (choice.getPrevious(), 2);
}

TEST (CrossfadedChoice, SnappingEndsAFadeAtOnce)
{
    CrossfadedChoice<int> choice;
    choice.setFadeLength (100);
    choice.snapTo (0);
    ASSERT_TRUE (choice.moveTo (4));
    choice.snapTo (7);
    EXPECT_FALSE (choice.isFading());
    EXPECT_EQ (choice.getCurrent(), 7);
    // Snapping leaves no old value to fade from, so the previous value equals the current one.
    EXPECT_EQ (choice.getPrevious(), 7);
}
