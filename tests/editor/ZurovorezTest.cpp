#include "MouseEvents.h"
#include "ZurovorezFixture.h"

using namespace zurovorez;

namespace
{
std::array<RuzeNode, 7> nodesAt (juce::Point<float> xy)
{
    std::array<RuzeNode, 7> nodes;
    for (size_t i = 0; i < nodes.size(); ++i)
    {
        nodes[i].x = xy.x;
        nodes[i].y = xy.y;
        nodes[i].radius = nodeTable[i].radius;
    }
    return nodes;
}
} // namespace

TEST (ZurovorezMappingTest, CentresStayInsideTheInsetsSoThatEverySphereAndItsLabelFitTheView)
{
    const auto area = Area::of (610.0f, 481.0f);
    EXPECT_FLOAT_EQ (area.w, 608.0f);
    EXPECT_FLOAT_EQ (area.h, 479.0f);

    struct Case
    {
        float x, y, cx, cy;
    };
    // cx = 1 + 40 + 528 x; cy = 1 + 82 + (1 - y) * 290 (479 less 82 above and 107 below)
    const Case cases[] = {
        { 0.0f, 1.0f, 41.0f, 83.0f },
        { 1.0f, 0.0f, 569.0f, 373.0f },
        { 0.5f, 0.15f, 305.0f, 329.5f },
        { 0.25f, 0.5f, 173.0f, 228.0f },
    };
    for (const auto& c : cases)
    {
        const auto centre = centreOf (c.x, c.y, area);
        EXPECT_NEAR (centre.x, c.cx, 1.0e-3f) << c.x << ", " << c.y;
        EXPECT_NEAR (centre.y, c.cy, 1.0e-3f) << c.x << ", " << c.y;
    }

    // At every size from the smallest window up, the largest sphere, nearest, with its label below
    // or above and its depth dot, stays inside the view and clear of the SIZE and WIDTH read-outs
    // (56 x 36 in the top corners) and of the ORBIT and MOTION knobs (56 x 62, 6 pixels in from
    // the bottom corners), under which it would be hidden and out of reach.
    RuzeNode biggest;
    biggest.radius = std::max_element (nodeTable.begin(), nodeTable.end(), [] (const auto& a, const auto& b)
                                       { return a.radius < b.radius; })
                         ->radius;
    biggest.z = 1.0f;
    const auto r = depthRadius (biggest);
    EXPECT_FLOAT_EQ (r, largestSphereRadius);
    for (const auto& [w, h] : { std::pair { 420.0f, 330.0f }, std::pair { 610.0f, 481.0f }, std::pair { 1220.0f, 962.0f } })
    {
        const auto view = Area::of (w, h);
        const juce::Rectangle<float> inside (1.0f, 1.0f, view.w, view.h);
        const juce::Rectangle<float> covered[] { { 7.0f, 7.0f, 56.0f, 36.0f }, { w - 63.0f, 7.0f, 56.0f, 36.0f }, { 6.0f, h - 68.0f, 56.0f, 62.0f }, { w - 62.0f, h - 68.0f, 56.0f, 62.0f } };
        for (const auto x : { 0.0f, 0.5f, 1.0f })
            for (const auto y : { 0.0f, 0.5f, 1.0f })
            {
                const auto c = centreOf (x, y, view);
                const juce::Rectangle<float> disc (c.x - r, c.y - r, 2 * r, 2 * r);
                const juce::Rectangle<float> labelBelow (c.x - 36.0f, c.y + r + 2.0f, 72.0f, 18.0f);
                const juce::Rectangle<float> labelAbove (c.x - 36.0f, c.y - r - 20.0f, 72.0f, 18.0f);
                const juce::Rectangle<float> depthDot (c.x - 0.7f * r - 2.0f, c.y + r + 13.0f, 1.4f * r + 4.0f, 4.0f);
                for (const auto& part : { disc, labelBelow, labelAbove, depthDot })
                {
                    EXPECT_TRUE (inside.contains (part)) << w << " x " << h << " at " << x << ", " << y;
                    for (const auto& box : covered)
                        EXPECT_FALSE (part.intersects (box)) << w << " x " << h << " at " << x << ", " << y;
                }
            }
    }

    const auto none = Area::of (1.0f, 0.0f);
    EXPECT_FLOAT_EQ (none.w, 0.0f);
    EXPECT_FLOAT_EQ (none.h, 0.0f);
}

TEST (ZurovorezMappingTest, TheLaterSphereWinsAnOverlapHiddenSpheresAreSkippedAndTheReachIsRadiusPlusSix)
{
    const auto area = Area::of (610.0f, 481.0f);
    auto nodes = nodesAt ({ 0.5f, 0.5f });
    const auto centre = centreOf (0.5f, 0.5f, area);

    EXPECT_EQ (nodeAt (nodes, centre, area), 6); // all seven in one place: the last drawn wins
    nodes[6].hidden = true;
    nodes[5].hidden = true;
    EXPECT_EQ (nodeAt (nodes, centre, area), 4);
    for (auto& n : nodes)
        n.hidden = true;
    EXPECT_EQ (nodeAt (nodes, centre, area), -1);

    // Only the SHIMMER sphere (radius 9) left in place: reach 15 pixels, not 15 itself.
    nodes = nodesAt ({ 0.0f, 0.0f });
    nodes[5].x = 0.5f;
    nodes[5].y = 0.5f;
    EXPECT_EQ (nodeAt (nodes, centre.translated (14.9f, 0.0f), area), 5);
    EXPECT_EQ (nodeAt (nodes, centre.translated (0.0f, -14.9f), area), 5);
    EXPECT_EQ (nodeAt (nodes, centre.translated (15.0f, 0.0f), area), -1);
    EXPECT_EQ (nodeAt (nodes, centre.translated (10.7f, 10.7f), area), -1); // 15.13 away
}

TEST (ZurovorezMappingTest, DragMovesByTheMouseInUnitsOfTheCentreSpanAFifteenthWithShiftAndPinsAtTheEdges)
{
    const auto area = Area::of (610.0f, 481.0f);
    const juce::Point<float> start (300.0f, 200.0f);
    // 52.8 right and 29 up are a tenth of the centre span each way: the sphere stays under the
    // pointer.
    const auto moved = start.translated (52.8f, -29.0f);

    auto xy = dragPosition ({ 0.5f, 0.5f }, start, moved, area, false);
    EXPECT_NEAR (xy.x, 0.6f, 1.0e-5f);
    EXPECT_NEAR (xy.y, 0.6f, 1.0e-5f);
    xy = dragPosition ({ 0.5f, 0.5f }, start, moved, area, true);
    EXPECT_NEAR (xy.x, 0.515f, 1.0e-5f);
    EXPECT_NEAR (xy.y, 0.515f, 1.0e-5f);

    xy = dragPosition ({ 0.5f, 0.5f }, start, start.translated (1000.0f, 1000.0f), area, false);
    EXPECT_FLOAT_EQ (xy.x, 1.0f);
    EXPECT_FLOAT_EQ (xy.y, 0.0f);
    xy = dragPosition ({ 0.5f, 0.5f }, start, start.translated (-1000.0f, -1000.0f), area, false);
    EXPECT_FLOAT_EQ (xy.x, 0.0f);
    EXPECT_FLOAT_EQ (xy.y, 1.0f);
    // Fine steps reach the edge too, after a longer way: 1000 px left is 1.894 x 0.15 = 0.284.
    xy = dragPosition ({ 0.1f, 0.5f }, start, start.translated (-1000.0f, 0.0f), area, true);
    EXPECT_FLOAT_EQ (xy.x, 0.0f);
    xy = dragPosition ({ 0.5f, 0.5f }, start, start.translated (-1000.0f, 0.0f), area, true);
    EXPECT_NEAR (xy.x, 0.5f - 1000.0f / 528.0f * 0.15f, 1.0e-5f);

    EXPECT_FALSE (dragLeavesTrail (start, start.translated (0.6f, 0.4f), area)); // 0.00099 + 0.00084
    EXPECT_TRUE (dragLeavesTrail (start, start.translated (0.7f, 0.5f), area));
}

TEST (ZurovorezMappingTest, WheelStepsMoveDepthBySixTenthsPerUnitClampAndShowInTheSphereSize)
{
    EXPECT_NEAR (wheelDepth (0.5f, 0.1f), 0.56f, 1.0e-6f);
    EXPECT_NEAR (wheelDepth (0.5f, -50.0f / 256.0f), 0.5f - 0.6f * 50.0f / 256.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ (wheelDepth (0.95f, 1.0f), 1.0f);
    EXPECT_FLOAT_EQ (wheelDepth (0.05f, -1.0f), 0.0f);

    // Five notches of a mouse wheel (0.14 each) take a sphere of radius 9 from the middle depth
    // to 0.92 and its radius up by 3 pixels: a change one sees.
    RuzeNode node;
    node.radius = 9.0f;
    node.z = 0.5f;
    const auto before = depthRadius (node);
    for (int notch = 0; notch < 5; ++notch)
        node.z = wheelDepth (node.z, 0.14f);
    EXPECT_NEAR (node.z, 0.92f, 1.0e-5f);
    EXPECT_GT (depthRadius (node) - before, 3.0f);
}

TEST (ZurovorezMappingTest, ALabelGoesAboveItsSphereWhereBelowItWouldLieOnAnotherDisc)
{
    const juce::Point<float> centre (200.0f, 200.0f);
    const std::vector<std::pair<juce::Point<float>, float>> clear { { { 400.0f, 200.0f }, 10.0f } };
    // Under the sphere: the 72 x 18 box centred, 2 pixels below its edge.
    EXPECT_EQ (labelPosition (centre, 9.0f, clear), juce::Point<float> (164.0f, 211.0f));
    // A disc just under the label's place, and one whose edge reaches its corner (236, 229).
    const std::vector<std::pair<juce::Point<float>, float>> under { { { 200.0f, 230.0f }, 10.0f } };
    EXPECT_EQ (labelPosition (centre, 9.0f, under), juce::Point<float> (164.0f, 171.0f));
    const std::vector<std::pair<juce::Point<float>, float>> corner { { { 242.0f, 235.0f }, 9.0f } };
    EXPECT_EQ (labelPosition (centre, 9.0f, corner).y, 171.0f);
    const std::vector<std::pair<juce::Point<float>, float>> nearCorner { { { 244.0f, 237.0f }, 8.0f } };
    EXPECT_EQ (labelPosition (centre, 9.0f, nearCorner).y, 211.0f);
}

TEST_F (ZurovorezFixture, TheFirstTickTakesEveryCoordinateFromTheParameters)
{
    EXPECT_FLOAT_EQ (node (1).x, 0.3f); // the table's value until the first tick
    set ("zurovorez.delay.z", 0.9f);
    ticks (1);
    EXPECT_NEAR (node (1).x, 0.22f, 1.0e-6f);
    EXPECT_NEAR (node (2).x, 0.78f, 1.0e-6f);
    EXPECT_NEAR (node (4).z, 0.9f, 1.0e-6f);
    EXPECT_EQ (node (6).colour, ThemeManager::darkColors().accent);
    EXPECT_EQ (node (0).label, "DRY");
    EXPECT_EQ (node (5).id, "zurovorez.shimmer");
}

TEST_F (ZurovorezFixture, DraggingASphereWritesItsParametersAndShiftMovesItAtFifteenPercent)
{
    ticks (1);
    const auto start = scene().centreOf (2); // VOICE B at 0.78, 0.55
    binding().press (start, false);
    EXPECT_EQ (binding().getDraggedIndex(), 2);
    EXPECT_TRUE (node (2).selected);
    binding().dragTo (start.translated (52.8f, -29.0f), false);
    EXPECT_NEAR (value ("zurovorez.voiceB.x"), 0.88f, 6.0e-4f);
    EXPECT_NEAR (value ("zurovorez.voiceB.y"), 0.65f, 6.0e-4f);
    EXPECT_NEAR (value ("zurovorez.voiceB.z"), 0.5f, 6.0e-4f);
    EXPECT_FLOAT_EQ (node (2).glow, 0.8f);
    EXPECT_EQ (scene().getParticles().size(), 1); // moved far enough for a trail particle
    binding().release();

    ticks (1);
    const auto again = scene().centreOf (2);
    binding().press (again, false);
    binding().dragTo (again.translated (52.8f, -29.0f), true);
    EXPECT_NEAR (value ("zurovorez.voiceB.x"), 0.895f, 6.0e-4f);
    EXPECT_NEAR (value ("zurovorez.voiceB.y"), 0.665f, 6.0e-4f);
    binding().dragTo (again.translated (5000.0f, 5000.0f), false);
    EXPECT_FLOAT_EQ (value ("zurovorez.voiceB.x"), 1.0f);
    EXPECT_FLOAT_EQ (value ("zurovorez.voiceB.y"), 0.0f);
    binding().release();

    // A press on empty space selects nothing and a drag from there writes nothing.
    binding().press ({ 3.0f, 470.0f }, false);
    EXPECT_EQ (binding().getDraggedIndex(), -1);
    for (const auto& n : scene().getNodes())
        EXPECT_FALSE (n.selected);
    binding().dragTo ({ 300.0f, 300.0f }, false);
    EXPECT_FLOAT_EQ (value ("zurovorez.voiceB.x"), 1.0f);
}

TEST_F (ZurovorezFixture, TheWheelOverASphereChangesOnlyItsDepth)
{
    ticks (1);
    binding().wheel (scene().centreOf (3), 0.125f); // DUAL, z 0.5
    EXPECT_NEAR (value ("zurovorez.dual.z"), 0.575f, 6.0e-4f);
    EXPECT_NEAR (value ("zurovorez.dual.x"), 0.5f, 6.0e-4f);
    EXPECT_NEAR (value ("zurovorez.dual.y"), 0.35f, 6.0e-4f);
    EXPECT_FLOAT_EQ (node (3).glow, 0.8f);
    binding().wheel (scene().centreOf (3), -20.0f);
    EXPECT_FLOAT_EQ (value ("zurovorez.dual.z"), 0.0f);

    binding().wheel ({ 3.0f, 470.0f }, 1.0f); // nothing there
    EXPECT_FLOAT_EQ (value ("zurovorez.dual.z"), 0.0f);
}

TEST_F (ZurovorezFixture, DoubleClickAndTheMenuResetASphereToItsDefaultsAndItJumpsThereOnTheNextTick)
{
    set ("zurovorez.dry.x", 0.9f);
    set ("zurovorez.dry.y", 0.8f);
    set ("zurovorez.dry.z", 0.1f);
    set ("zurovorez.voiceA.x", 0.1f);
    set ("zurovorez.voiceA.z", 1.0f);
    ticks (1);

    binding().doubleClick (scene().centreOf (0));
    EXPECT_FLOAT_EQ (value ("zurovorez.dry.x"), 0.5f);
    EXPECT_FLOAT_EQ (value ("zurovorez.dry.y"), 0.15f);
    EXPECT_FLOAT_EQ (value ("zurovorez.dry.z"), 0.5f);
    EXPECT_FLOAT_EQ (node (0).glow, 1.0f);
    EXPECT_EQ (scene().getParticles().size(), 8);
    EXPECT_NEAR (node (0).x, 0.9f, 1.0e-6f); // still where it was...
    ticks (1);
    EXPECT_NEAR (node (0).x, 0.5f, 1.0e-6f); // ...until the next tick
    EXPECT_NEAR (node (0).y, 0.15f, 1.0e-6f);

    binding().menuItemChosen (1, ZurovorezBinding::resetItem);
    EXPECT_NEAR (value ("zurovorez.voiceA.x"), 0.22f, 1.0e-6f);
    EXPECT_NEAR (value ("zurovorez.voiceA.y"), 0.55f, 1.0e-6f);
    EXPECT_NEAR (value ("zurovorez.voiceA.z"), 0.5f, 1.0e-6f);

    binding().menuItemChosen (7, ZurovorezBinding::resetItem); // out of range: nothing happens
    binding().menuItemChosen (-1, ZurovorezBinding::resetItem);
}

TEST_F (ZurovorezFixture, ASwitchedOffModuleFadesItsSphereOutOverTenTicksAndItCanNeitherBePressedNorWheeled)
{
    ticks (1);
    const auto delayCentre = scene().centreOf (4);
    EXPECT_EQ (scene().nodeAt (delayCentre), 4);

    set ("delay.enabled", 0.0f);
    ticks (1);
    EXPECT_TRUE (node (4).hidden);
    EXPECT_NEAR (node (4).fade, 0.9f, 1.0e-6f);
    ticks (8);
    EXPECT_NEAR (node (4).fade, 0.1f, 1.0e-5f);
    EXPECT_GT (node (4).fade, 0.01f); // still drawn on the ninth tick
    ticks (1);
    EXPECT_LE (node (4).fade, 0.01f); // gone on the tenth
    ticks (3);
    EXPECT_FLOAT_EQ (node (4).fade, 0.0f); // no overshoot

    EXPECT_NE (scene().nodeAt (delayCentre), 4);
    binding().press (delayCentre, false);
    EXPECT_NE (binding().getDraggedIndex(), 4);
    const auto z = value ("zurovorez.delay.z");
    binding().wheel (delayCentre, 1.0f);
    EXPECT_FLOAT_EQ (value ("zurovorez.delay.z"), z);

    // The voices hang on the harmony switch, DUAL and SHIMMER on theirs; DRY and CORE never hide.
    set ("harmony.enabled", 0.0f);
    set ("dual.enabled", 0.0f);
    set ("space.enabled", 0.0f);
    set ("delay.enabled", 1.0f);
    ticks (1);
    const bool hidden[] = { false, true, true, true, false, true, false };
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ (node (i).hidden, hidden[i]) << i;
    EXPECT_NEAR (node (4).fade, 0.1f, 1.0e-6f); // coming back at the same pace
}

TEST_F (ZurovorezFixture, TheSignalLightsTheDryAndCoreSpheresAndGlowFadesByFiveHundredthsATick)
{
    scene().setLevels (0.3f, 0.5f, 0.1f);
    ticks (1);
    EXPECT_NEAR (node (0).glow, 0.6f, 1.0e-6f); // twice the input
    EXPECT_NEAR (node (6).glow, 0.3f, 1.0e-6f); // mean of the outputs
    EXPECT_FLOAT_EQ (node (3).glow, 0.0f);

    scene().setLevels (0.0f, 0.0f, 0.0f);
    ticks (2);
    EXPECT_NEAR (node (0).glow, 0.5f, 1.0e-6f);
    EXPECT_NEAR (node (6).glow, 0.2f, 1.0e-6f);
    ticks (10);
    EXPECT_FLOAT_EQ (node (6).glow, 0.0f);
}

TEST_F (ZurovorezFixture, MotionWobblesTheSpheresSidewaysWithoutWritingItBackOrAccumulating)
{
    set ("zurovorez.motionAmount", 1.0f);
    scene().setMotionActive (true);
    for (int t = 1; t <= 40; ++t)
    {
        view.tick();
        const auto clock = scene().getClock();
        for (int i = 0; i < 7; ++i)
        {
            const auto parameterX = value (scene().getNodes()[(size_t) i].id + ".x");
            const auto expected = juce::jlimit (0.0f, 1.0f, parameterX + (float) std::sin (0.5 * clock + 0.7 * i) * 0.05f);
            ASSERT_NEAR (node (i).x, expected, 1.0e-5f) << "tick " << t << " sphere " << i;
        }
    }
    EXPECT_NEAR (value ("zurovorez.dry.x"), 0.5f, 1.0e-6f);
    EXPECT_NEAR (value ("zurovorez.voiceB.x"), 0.78f, 1.0e-6f);

    scene().setMotionActive (false);
    ticks (1);
    EXPECT_NEAR (node (1).x, 0.22f, 1.0e-6f);
}

TEST_F (ZurovorezFixture, MuteSilencesAVoiceSphereWhichStaysClickableAndUnmuteBringsItsLevelBack)
{
    ticks (1);
    // The menu: Mute only where a sphere has a level of its own, Reset everywhere.
    auto itemsOf = [this] (int index)
    {
        juce::StringArray items;
        const auto menu = binding().createMenu (index);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            items.add (it.getItem().text + (it.getItem().isTicked ? " (ticked)" : ""));
        return items;
    };
    EXPECT_EQ (itemsOf (1), juce::StringArray ("Mute", "Reset to Default"));
    EXPECT_EQ (itemsOf (2), juce::StringArray ("Mute", "Reset to Default"));
    for (int index : { 0, 3, 4, 5, 6 })
        EXPECT_EQ (itemsOf (index), juce::StringArray ("Reset to Default")) << index;

    set ("harmony.voiceA.level", 0.6f);
    binding().menuItemChosen (1, ZurovorezBinding::muteItem);
    EXPECT_FLOAT_EQ (value ("harmony.voiceA.level"), 0.0f);
    EXPECT_NEAR (value ("harmony.voiceB.level"), 0.5f, 1.0e-6f);
    ticks (1);
    EXPECT_TRUE (node (1).muted);
    EXPECT_FALSE (node (1).hidden);
    EXPECT_EQ (itemsOf (1), juce::StringArray ("Mute (ticked)", "Reset to Default"));

    // Still there to press, drag and unmute.
    EXPECT_EQ (scene().nodeAt (scene().centreOf (1)), 1);
    binding().menuItemChosen (1, ZurovorezBinding::muteItem);
    EXPECT_NEAR (value ("harmony.voiceA.level"), 0.6f, 6.0e-4f);
    ticks (1);
    EXPECT_FALSE (node (1).muted);

    // Silenced elsewhere (a preset, the panel): unmuting gives the level's default.
    set ("harmony.voiceB.level", 0.0f);
    ticks (1);
    EXPECT_TRUE (node (2).muted);
    binding().menuItemChosen (2, ZurovorezBinding::muteItem);
    EXPECT_NEAR (value ("harmony.voiceB.level"), 0.5f, 6.0e-4f);

    // Mute is no item of the other spheres: choosing it there changes nothing.
    const auto before = value ("mix.wet");
    binding().menuItemChosen (4, ZurovorezBinding::muteItem);
    EXPECT_FLOAT_EQ (value ("mix.wet"), before);
    EXPECT_FALSE (node (4).muted);
}

TEST_F (ZurovorezFixture, TheSpheresFollowAPresetLoadAndHostAutomationOnTheNextTick)
{
    ticks (1);
    for (int program : { 3, 8, 16 })
    {
        processor.setCurrentProgram (program);
        ticks (1);
        for (const auto& n : scene().getNodes())
        {
            EXPECT_NEAR (n.x, value (n.id + ".x"), 1.0e-6f) << program << " " << n.id;
            EXPECT_NEAR (n.y, value (n.id + ".y"), 1.0e-6f) << program << " " << n.id;
            EXPECT_NEAR (n.z, value (n.id + ".z"), 1.0e-6f) << program << " " << n.id;
        }
    }

    // A host writes a normalised value; the sphere is there one tick later.
    const auto presetY = node (5).y;
    ASSERT_GT (std::abs (presetY - 0.125f), 0.1f);
    param ("zurovorez.shimmer.y").setValueNotifyingHost (0.125f);
    EXPECT_FLOAT_EQ (node (5).y, presetY); // until the tick it still shows the preset
    ticks (1);
    EXPECT_NEAR (node (5).y, 0.125f, 1.0e-6f);
}

TEST_F (ZurovorezFixture, EachSphereSaysWhatItsPlaceHeightAndDepthDoAndTheWheelShowsTheDepthItSets)
{
    ticks (1);
    for (int i = 0; i < zurovorez::numNodes; ++i)
    {
        const auto tip = view.tooltipAt (scene().centreOf (i));
        EXPECT_TRUE (tip.startsWith (juce::String (node (i).label) + ": ")) << tip;
        for (const auto* part : { "Left or right", "higher", "nearer", "the wheel for its depth" })
            EXPECT_TRUE (tip.contains (part)) << node (i).label << " says nothing of " << part;
    }
    EXPECT_EQ (view.tooltipAt ({ 3.0f, 470.0f }), "");

    // Two notches up over DUAL (z 0.5): the read-out names the new depth.
    const auto dual = scene().centreOf (3);
    juce::MouseWheelDetails notch {};
    notch.deltaY = 0.125f;
    view.mouseWheelMove (testhelpers::mouseEventAt (view, dual), notch);
    view.mouseWheelMove (testhelpers::mouseEventAt (view, dual), notch);
    EXPECT_NEAR (value ("zurovorez.dual.z"), 0.65f, 6.0e-4f);
    EXPECT_EQ (view.getDepthReadoutNode(), 3);
    EXPECT_EQ (view.getDepthReadoutText(), "DEPTH 65%");
}

TEST_F (ZurovorezFixture, AtRestTheViewIsDrawnAtAThirdOfItsRateAndATouchOrASignalBringsItBack)
{
    view.noteActivity();
    const auto touched = juce::Time::getMillisecondCounter();
    EXPECT_EQ (view.ticksPerFrame (touched), 1);
    EXPECT_EQ (view.ticksPerFrame (touched + ZurovorezComponent::restAfterMs - 50), 1);
    const auto later = touched + ZurovorezComponent::restAfterMs + 50;
    EXPECT_EQ (view.ticksPerFrame (later), ZurovorezComponent::restFrameTicks);

    // A signal lights the spheres: full rate while it plays.
    scene().setLevels (0.1f, 0.0f, 0.0f);
    EXPECT_EQ (view.ticksPerFrame (later), 1);
    scene().setLevels (0.0f, 0.0f, 0.0f);
    EXPECT_EQ (view.ticksPerFrame (later), ZurovorezComponent::restFrameTicks);

    // A sphere held by the pointer keeps it at full rate however long the hold.
    ticks (1);
    binding().press (scene().centreOf (2), false);
    EXPECT_EQ (view.ticksPerFrame (later + 60000), 1);
    binding().release();
}
