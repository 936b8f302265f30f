#include "zurovorez/ZurovorezScene.h"

#include <gtest/gtest.h>

using namespace zurovorez;

namespace
{
// Every sphere somewhere of its own, VOICE A muted and DELAY's module off; SHIMMER emitting
// every third tick (shimmer 1, core depth 1: an interval of 1/13 s).
ZurovorezScene::Readings plainReadings()
{
    ZurovorezScene::Readings readings;
    for (size_t i = 0; i < readings.nodes.size(); ++i)
    {
        auto& node = readings.nodes[i];
        node.x = 0.1f + 0.1f * (float) i;
        node.y = 0.9f - 0.1f * (float) i;
        node.z = 0.05f * (float) i;
    }
    readings.nodes[voiceANode].muted = true;
    readings.nodes[delayNode].hidden = true;
    readings.space.shimmer = 1.0f;
    readings.space.coreZ = 1.0f;
    return readings;
}
} // namespace

TEST (ZurovorezSceneTest, TheSceneStepsFromPlainValuesWithoutAWindowOrParameters)
{
    ZurovorezScene scene;
    scene.setSize (610, 481);
    const auto readings = plainReadings();

    scene.tick (readings);
    EXPECT_NEAR (scene.getClock(), 1.0 / 30.0, 1.0e-6);
    for (int i = 0; i < numNodes; ++i)
    {
        const auto& node = scene.getNodes()[(size_t) i];
        const auto& reading = readings.nodes[(size_t) i];
        EXPECT_FLOAT_EQ (node.x, reading.x) << i;
        EXPECT_FLOAT_EQ (node.y, reading.y) << i;
        EXPECT_FLOAT_EQ (node.z, reading.z) << i;
        const auto centre = scene.centreOf (i);
        const auto expected = zurovorez::centreOf (reading.x, reading.y, Area::of (610.0f, 481.0f));
        EXPECT_FLOAT_EQ (centre.x, expected.x) << i;
        EXPECT_FLOAT_EQ (centre.y, expected.y) << i;
    }
    EXPECT_TRUE (scene.getNodes()[voiceANode].muted);
    EXPECT_TRUE (scene.getNodes()[delayNode].hidden);
    EXPECT_NEAR (scene.getNodes()[delayNode].fade, 0.9f, 1.0e-6f);
    EXPECT_EQ (scene.nodeAt (scene.centreOf (delayNode)), -1); // hidden: nothing to press
    EXPECT_EQ (scene.nodeAt (scene.centreOf (voiceANode)), voiceANode); // muted: still there

    // The third step emits two particles where the SHIMMER sphere sits, with an 8-pixel margin.
    scene.tick (readings);
    EXPECT_EQ (scene.getParticles().size(), 0);
    scene.tick (readings);
    ASSERT_EQ (scene.getParticles().size(), 2);
    const auto& shimmer = readings.nodes[shimmerNode];
    EXPECT_NEAR (scene.getParticles()[0].x, 8.0f + shimmer.x * 594.0f, 1.0e-3f);
    EXPECT_NEAR (scene.getParticles()[0].y, 8.0f + (0.05f + 0.85f * (1.0f - shimmer.y)) * 465.0f, 1.0e-3f);

    // The signal lights DRY and CORE; motion wobbles the spheres only while it is on.
    scene.setLevels (0.3f, 0.5f, 0.1f);
    auto moving = readings;
    moving.space.motionAmount = 1.0f;
    scene.setMotionActive (true);
    scene.tick (moving);
    EXPECT_NEAR (scene.getNodes()[dryNode].glow, 0.6f, 1.0e-6f);
    EXPECT_NEAR (scene.getNodes()[coreNode].glow, 0.3f, 1.0e-6f);
    for (int i = 0; i < numNodes; ++i)
        EXPECT_FLOAT_EQ (scene.getNodes()[(size_t) i].x, wobbledX (readings.nodes[(size_t) i].x, scene.getClock(), i, 1.0f)) << i;
    scene.setMotionActive (false);
    scene.tick (moving);
    EXPECT_FLOAT_EQ (scene.getNodes()[voiceBNode].x, readings.nodes[voiceBNode].x);
}

TEST (ZurovorezSceneTest, TheStarsAreLaidOutAgainOnlyForANewSize)
{
    ZurovorezScene scene;
    scene.setSize (610, 481);
    EXPECT_EQ (scene.getStars().getNumLayouts(), 1);
    const auto first = scene.getStars()[5];
    scene.setSize (610, 481);
    EXPECT_EQ (scene.getStars().getNumLayouts(), 1);
    scene.setSize (300, 200);
    EXPECT_EQ (scene.getStars().getNumLayouts(), 2);
    // Same draws, spread over the smaller area (298 x 198 inside the margin).
    EXPECT_NEAR (scene.getStars()[5].x - 1.0f, (first.x - 1.0f) * 298.0f / 608.0f, 1.0e-3f);
    EXPECT_NEAR (scene.getStars()[5].y - 1.0f, (first.y - 1.0f) * 198.0f / 479.0f, 1.0e-3f);
}

TEST (ZurovorezSceneTest, TheGalaxyArmsTurnAtTheOrbitSpeedAndStandStillAtZero)
{
    // ORBIT at its default 0.3 turns the arms 0.03 radians a second, at 1 0.1, at 0 not at all.
    for (const auto& [orbit, radiansPerSecond] : { std::pair { 0.3f, 0.03 }, std::pair { 1.0f, 0.1 }, std::pair { 0.0f, 0.0 } })
    {
        SCOPED_TRACE (orbit);
        ZurovorezScene scene;
        scene.setSize (300, 200);
        auto readings = plainReadings();
        readings.space.orbitSpeed = orbit;
        for (int i = 0; i < 300; ++i) // ten seconds
            scene.tick (readings);
        EXPECT_NEAR (scene.getArmAngle(), 10.0 * radiansPerSecond, 1.0e-6);
    }
}
