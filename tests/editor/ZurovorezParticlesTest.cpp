/*
 * Tests the scene's particle and star fields by replaying the same juce::Random seeds and
 * comparing the results draw by draw. A particle takes four draws at spawn: angle, speed, size and
 * alpha. Each step then moves, damps, lifts and ages it, and dead particles leave without
 * reordering the rest. Past 200, the field is cut back to its first 175. Shimmer emissions are
 * timed against an interval formula, and stars come from seed 12345 in five draws each.
 */
#include "ZurovorezFixture.h"

namespace
{
// Each draw is clamped just below 1, as the field's own draws must be for the replayed values
// below to match exactly.
float drawOf (juce::Random& random) { return juce::jmin (random.nextFloat(), 0.9999999f); }
} // namespace

TEST (ZurovorezParticlesTest, AParticleStartsFromFourDrawsAndThenDriftsSlowsFloatsUpAndAges)
{
    ParticleField field;
    juce::Random random (42);
    field.spawn ({ 100.0f, 200.0f }, 1, random);
    ASSERT_EQ (field.size(), 1);

    // A second Random with the same seed replays spawn's draws in order: speed falls in [0.3,
    // 1.8), size in [1, 3) and alpha in [0.5, 1).
    juce::Random same (42);
    const auto angle = juce::MathConstants<float>::twoPi * drawOf (same);
    const auto speed = 0.3f + 1.5f * drawOf (same);
    const auto size = 1.0f + 2.0f * drawOf (same);
    const auto alpha = 0.5f + 0.5f * drawOf (same);

    auto p = field[0];
    EXPECT_FLOAT_EQ (p.x, 100.0f);
    EXPECT_FLOAT_EQ (p.y, 200.0f);
    EXPECT_FLOAT_EQ (p.vx, speed * std::cos (angle));
    // Spawn subtracts 0.5 from the vertical velocity, an upward push since y grows downward on
    // screen.
    EXPECT_FLOAT_EQ (p.vy, speed * std::sin (angle) - 0.5f);
    EXPECT_FLOAT_EQ (p.life, 1.0f);
    EXPECT_FLOAT_EQ (p.size, size);
    EXPECT_FLOAT_EQ (p.alpha, alpha);
    EXPECT_GE (speed, 0.3f);
    EXPECT_LT (speed, 1.8f);

    // One step moves by the old velocity, damps both components by 0.97, pulls vy up by a further
    // 0.03 and takes 0.02 off life.
    field.step();
    const auto q = field[0];
    EXPECT_FLOAT_EQ (q.x, 100.0f + p.vx);
    EXPECT_FLOAT_EQ (q.y, 200.0f + p.vy);
    EXPECT_FLOAT_EQ (q.vx, p.vx * 0.97f);
    EXPECT_FLOAT_EQ (q.vy, p.vy * 0.97f - 0.03f);
    EXPECT_FLOAT_EQ (q.life, 0.98f);
    // 0.784 is 0.8 times the new life 0.98, so alpha after a step does not depend on the spawned
    // alpha.
    EXPECT_FLOAT_EQ (q.alpha, 0.784f);
    EXPECT_FLOAT_EQ (q.size, size);
}

TEST (ZurovorezParticlesTest, ParticlesLiveFiftyTicksAndTheDeadLeaveWithoutReorderingTheRest)
{
    ParticleField field;
    juce::Random random (7);
    field.spawn ({ 10.0f, 10.0f }, 3, random);
    for (int t = 0; t < 20; ++t)
        field.step();
    // These two are 20 steps younger: when the first three reach life 0.02 after 49 steps, they
    // have had 29 steps and hold 0.42.
    field.spawn ({ 500.0f, 10.0f }, 2, random); // younger by 20 ticks
    for (int t = 20; t < 49; ++t)
        field.step();
    ASSERT_EQ (field.size(), 5);
    EXPECT_NEAR (field[0].life, 0.02f, 1.0e-5f);
    // Step 50 takes the first three to life 0 and removes them. The survivors keep their order, so
    // field[0] is the pair's first, spawned at x 500, with life 1 − 30 × 0.02 = 0.4.
    field.step(); // the fiftieth tick of the first three
    ASSERT_EQ (field.size(), 2);
    EXPECT_NEAR (field[0].life, 0.4f, 1.0e-5f);
    EXPECT_GT (field[0].x, 400.0f);
    // Twenty more steps give the younger pair their fiftieth tick as well.
    for (int t = 0; t < 20; ++t)
        field.step();
    EXPECT_EQ (field.size(), 0);
}

TEST (ZurovorezParticlesTest, MoreThanTwoHundredParticlesAreCutBackToTheFirstHundredSeventyFive)
{
    ParticleField field;
    juce::Random random (1);
    // Particle i is spawned at x = i, so after the cut field[i].x == i shows that the oldest 175
    // stay and the newest are dropped.
    for (int i = 0; i < 200; ++i)
        field.spawn ({ (float) i, 0.0f }, 1, random);
    EXPECT_EQ (field.size(), 200);
    field.spawn ({ 999.0f, 0.0f }, 1, random);
    ASSERT_EQ (field.size(), 175);
    for (int i = 0; i < 175; ++i)
        ASSERT_FLOAT_EQ (field[i].x, (float) i);

    // A burst over the top is cut the same way.
    for (int i = 0; i < 25; ++i)
        field.spawn ({ 0.0f, 0.0f }, 1, random);
    EXPECT_EQ (field.size(), 200);
    // 25 single spawns refill to exactly 200 with no cut; a burst of 8 takes the field to 208,
    // which is cut to 175 as well.
    field.spawn ({ 0.0f, 0.0f }, 8, random);
    EXPECT_EQ (field.size(), 175);
}

TEST_F (ZurovorezFixture, ShimmerParticlesComeOnceASecondAtTheLowestSettingAndEveryThirdTickAtTheHighest)
{
    struct Case
    {
        float shimmer, coreZ;
        int firstTick; // the first tick whose timer exceeds the interval
        float interval; // seconds
    };
    // Interval 1 / (8 (shimmer + 0.5 z) + 1): 1 s, and 1/13 s which the 1/30 s ticks pass on the third.
    // Thirty ticks of 1/30 s in single precision add up to a hair over 1, so the thirtieth fires.
    const Case cases[] = { { 0.0f, 0.0f, 30, 1.0f }, { 1.0f, 1.0f, 3, 1.0f / 13.0f } };
    for (const auto& c : cases)
    {
        // A new processor and view for each case, so each case's emission timing starts from fresh
        // objects.
        VeltraneProcessor p;
        ZurovorezComponent v (p.apvts);
        v.setBounds (0, 0, viewW, viewH);
        p.apvts.getParameter ("space.shimmer")->setValueNotifyingHost (c.shimmer);
        p.apvts.getParameter ("zurovorez.core.z")->setValueNotifyingHost (c.coreZ);
        EXPECT_NEAR (zurovorez::shimmerInterval (c.shimmer, c.coreZ), c.interval, 1.0e-6f);

        std::vector<int> emissions;
        // Stopping at 49 ticks avoids the deaths at tick 50, so a growth in size counts only new
        // particles.
        for (int t = 1; t <= 49; ++t) // before the first particles die
        {
            const auto before = v.getScene().getParticles().size();
            v.tick();
            const auto added = v.getScene().getParticles().size() - before;
            if (added > 0)
            {
                EXPECT_EQ (added, 2) << "tick " << t;
                emissions.push_back (t);
                // Placed with an 8-pixel margin: (8 + x (W - 16), 8 + (0.05 + 0.85 (1 - y)) (H - 16)).
                const auto& shimmer = v.getScene().getNodes()[zurovorez::shimmerNode];
                const auto& newest = v.getScene().getParticles()[v.getScene().getParticles().size() - 1];
                // 594 and 465 are the view's width and height less twice the 8-pixel margin.
                EXPECT_NEAR (newest.x, 8.0f + shimmer.x * 594.0f, 1.0e-3f);
                EXPECT_NEAR (newest.y, 8.0f + (0.05f + 0.85f * (1.0f - shimmer.y)) * 465.0f, 1.0e-3f);
            }
        }
        ASSERT_FALSE (emissions.empty());
        // The first emission and every gap between emissions both equal firstTick: 30 ticks at the
        // lowest setting and 3 at the highest.
        EXPECT_EQ (emissions.front(), c.firstTick) << c.shimmer;
        for (size_t i = 1; i < emissions.size(); ++i)
            EXPECT_EQ (emissions[i] - emissions[i - 1], c.firstTick) << c.shimmer;
    }
}

TEST_F (ZurovorezFixture, TheStarFieldComesFromSeed12345AndIsTheSameOnEveryFrame)
{
    // Replays seed 12345 with five draws per star in order: x and y across the area shifted by 1,
    // size in [0.5, 2), then brightness and twinkle in [0, 1).
    juce::Random random (12345);
    for (int i = 0; i < zurovorez::maxStars; ++i)
    {
        const auto x = drawOf (random) * areaW + 1.0f;
        const auto y = drawOf (random) * areaH + 1.0f;
        const auto d = 0.5f + 1.5f * drawOf (random);
        const auto b = drawOf (random);
        const auto s = drawOf (random);
        const auto& star = scene().getStars()[i];
        ASSERT_FLOAT_EQ (star.x, x) << i;
        ASSERT_FLOAT_EQ (star.y, y) << i;
        ASSERT_FLOAT_EQ (star.size, d) << i;
        ASSERT_FLOAT_EQ (star.brightness, b) << i;
        ASSERT_FLOAT_EQ (star.twinkle, s) << i;
    }

    // The star count is linear, 80 + 120 × amount: 0.5 gives 140 and 1 gives 200.
    EXPECT_EQ (StarField::countFor (0.0f), 80);
    EXPECT_EQ (StarField::countFor (0.5f), 140);
    EXPECT_EQ (StarField::countFor (1.0f), 200);
    const auto& first = scene().getStars()[3];
    // The expected alpha uses a sine at rate 1 + 3 × twinkle with phase equal to the star index 3,
    // scaled by 0.3 + 0.7 × brightness and then by 0.8.
    EXPECT_NEAR (StarField::alphaOf (first, 3, 0.5),
                 (0.5f + 0.5f * (float) std::sin ((1.0 + 3.0 * (double) first.twinkle) * 0.5 + 3.0)) * (0.3f + 0.7f * first.brightness) * 0.8f,
                 1.0e-6f);

    // Frames later (and a resize to the same size) the field has not moved.
    const auto kept = scene().getStars()[17];
    // Ticks, paints and a setBounds to the same size must all leave star 17 unchanged, so the
    // field is not drawn again per frame or per resize.
    for (int f = 0; f < 5; ++f)
    {
        view.tick();
        (void) view.createComponentSnapshot (view.getLocalBounds());
    }
    view.setBounds (0, 0, viewW, viewH);
    EXPECT_FLOAT_EQ (scene().getStars()[17].x, kept.x);
    EXPECT_FLOAT_EQ (scene().getStars()[17].y, kept.y);
    EXPECT_FLOAT_EQ (scene().getStars()[17].size, kept.size);
}
