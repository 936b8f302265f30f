/*
 * Checks that every parameter write the Zurovorez binding makes for the host sits inside a
 * begin/end gesture. HostLog listens to parameters and records begin, value and end events in the
 * order they arrive. The fixture attaches it to the .x, .y and .z parameters of one prefix, then a
 * test drives the binding with presses, drags, wheel steps, double-clicks or menu choices. Each
 * test counts events per parameter index and checks their order with valuesInsideGestures. The
 * last test runs only the timer and expects no event at all.
 */
#include "ZurovorezFixture.h"

namespace
{
// Records what a host sees of the parameters it listens to, in order.
struct HostLog : juce::AudioProcessorParameter::Listener
{
    struct Event
    {
        int parameter;
        char kind; // 'b' begin, 'v' value, 'e' end
    };

    // Value and gesture events share one vector so their relative order survives for
    // valuesInsideGestures; the new value itself is not kept.
    void parameterValueChanged (int index, float) override { events.push_back ({ index, 'v' }); }
    void parameterGestureChanged (int index, bool starting) override { events.push_back ({ index, starting ? 'b' : 'e' }); }

    // Counts events of one kind for one parameter index; e.g. five drag steps that each move x
    // give count (x, 'v') == 5.
    int count (int parameter, char kind) const
    {
        return (int) std::count_if (events.begin(), events.end(), [&] (const Event& e)
                                    { return e.parameter == parameter && e.kind == kind; });
    }

    /** Every value of the parameter lies between one begin and its end, and gestures do not nest. */
    bool valuesInsideGestures (int parameter) const
    {
        // open is true between a begin and its end. A begin while open means nested gestures, an
        // end while closed is unmatched, and a value while closed lies outside any gesture, and
        // each of these fails at once. E.g. b v v e passes, while v b e fails at the first v.
        bool open = false;
        for (const auto& e : events)
        {
            if (e.parameter != parameter)
                continue;
            if ((e.kind == 'b' && open) || (e.kind == 'e' && ! open) || (e.kind == 'v' && ! open))
                return false;
            open = e.kind == 'b' ? true : e.kind == 'e' ? false
                                                        : open;
        }
        // A gesture still open when the log ends also fails, so every begin needs its end.
        return ! open;
    }

    std::vector<Event> events;
};

class ZurovorezGestureTest : public ZurovorezFixture
{
protected:
    // Listens in x, y, z order, so indices[0], [1] and [2] are the x, y and z parameters; listened
    // keeps the pointers for the destructor.
    void listenTo (const juce::String& prefix)
    {
        for (const auto* axis : { ".x", ".y", ".z" })
        {
            auto& p = param (prefix + axis);
            p.addListener (&log);
            listened.push_back (&p);
            indices.push_back (p.getParameterIndex());
        }
    }

    // Detaches the log before it is destroyed, so no parameter that outlives this object keeps a
    // pointer to it.
    ~ZurovorezGestureTest() override
    {
        for (auto* p : listened)
            p->removeListener (&log);
    }

    // Requires exactly one begin and one end per listened parameter, at least valuesAtLeast
    // values, and every value inside that gesture. A wheel step passes 0, since an axis it does
    // not move may see no value.
    void expectOneGestureEach (int valuesAtLeast)
    {
        for (auto index : indices)
        {
            EXPECT_EQ (log.count (index, 'b'), 1) << index;
            EXPECT_EQ (log.count (index, 'e'), 1) << index;
            EXPECT_GE (log.count (index, 'v'), valuesAtLeast) << index;
            EXPECT_TRUE (log.valuesInsideGestures (index)) << index;
        }
    }

    HostLog log;
    std::vector<juce::RangedAudioParameter*> listened;
    std::vector<int> indices;
};
} // namespace

TEST_F (ZurovorezGestureTest, ADragIsOneGesturePerParameterOpenedByTheFirstMoveAndClosedByTheRelease)
{
    ticks (1);
    listenTo ("zurovorez.voiceB");
    const auto start = scene().centreOf (2);

    binding().press (start, false);
    EXPECT_TRUE (log.events.empty()); // a press alone writes nothing, so opens nothing
    for (int step = 1; step <= 5; ++step)
        binding().dragTo (start.translated (10.0f * (float) step, -6.0f * (float) step), step > 3);
    // No end may arrive between drag steps; the gesture stays open until the release.
    for (auto index : indices)
        EXPECT_EQ (log.count (index, 'e'), 0) << "closed before the release";
    binding().release();
    expectOneGestureEach (1);
    // x and y moved on each of the five steps.
    EXPECT_EQ (log.count (indices[0], 'v'), 5);
    EXPECT_EQ (log.count (indices[1], 'v'), 5);

    // With the log cleared, a release with no press and a drag that starts at (3, 470) must both
    // log nothing.
    log.events.clear();
    binding().release(); // a second release closes nothing
    binding().press ({ 3.0f, 470.0f }, false);
    binding().dragTo ({ 30.0f, 400.0f }, false);
    binding().release();
    EXPECT_TRUE (log.events.empty());
}

TEST_F (ZurovorezGestureTest, AWheelStepIsOneCompleteGesturePerParameter)
{
    ticks (1);
    listenTo ("zurovorez.dual");
    // A single wheel step on sphere 3 both opens and closes each gesture by itself.
    binding().wheel (scene().centreOf (3), 0.4f);
    expectOneGestureEach (0);
    EXPECT_EQ (log.count (indices[2], 'v'), 1); // z moved
}

TEST_F (ZurovorezGestureTest, ADoubleClickResetIsOneCompleteGesturePerParameterEvenInsideTheSecondPress)
{
    // The core starts off-centre so that the reset has to write every axis back to 0.5.
    set ("zurovorez.core.x", 0.1f);
    set ("zurovorez.core.y", 0.9f);
    set ("zurovorez.core.z", 0.2f);
    ticks (1);
    listenTo ("zurovorez.core");
    const auto centre = scene().centreOf (6);

    // What the mouse delivers: press, release, press, double-click (with a jitter of the hand), release.
    binding().press (centre, false);
    binding().release();
    binding().press (centre, false);
    binding().dragTo (centre.translated (2.0f, 0.0f), false);
    binding().doubleClick (centre.translated (2.0f, 0.0f));
    binding().dragTo (centre.translated (40.0f, 0.0f), false); // the reset ended that drag
    binding().release();

    for (auto index : indices)
    {
        EXPECT_EQ (log.count (index, 'b'), 2) << index; // the jitter's gesture, then the reset's
        EXPECT_EQ (log.count (index, 'e'), 2) << index;
        EXPECT_TRUE (log.valuesInsideGestures (index)) << index;
    }
    // Every axis ends at 0.5, so the drag to +40 after the double-click wrote nothing.
    EXPECT_FLOAT_EQ (value ("zurovorez.core.x"), 0.5f);
    EXPECT_FLOAT_EQ (value ("zurovorez.core.y"), 0.5f);
    EXPECT_FLOAT_EQ (value ("zurovorez.core.z"), 0.5f);
}

TEST_F (ZurovorezGestureTest, TheMenuResetAndMuteAreOneCompleteGestureEach)
{
    ticks (1);
    listenTo ("zurovorez.voiceA");
    // A reset chosen from the menu must write each voiceA axis inside its own complete gesture.
    binding().menuItemChosen (1, ZurovorezBinding::resetItem);
    expectOneGestureEach (1);

    // Mute writes the level parameter, so a separate log watches it; choosing mute twice gives two
    // gestures with one value each.
    HostLog levelLog;
    auto& level = param ("harmony.voiceA.level");
    level.addListener (&levelLog);
    binding().menuItemChosen (1, ZurovorezBinding::muteItem);
    binding().menuItemChosen (1, ZurovorezBinding::muteItem);
    level.removeListener (&levelLog);
    const auto index = level.getParameterIndex();
    EXPECT_EQ (levelLog.count (index, 'b'), 2);
    EXPECT_EQ (levelLog.count (index, 'e'), 2);
    EXPECT_EQ (levelLog.count (index, 'v'), 2);
    EXPECT_TRUE (levelLog.valuesInsideGestures (index));
}

TEST_F (ZurovorezGestureTest, TheTimerNeverWritesAParameter)
{
    listenTo ("zurovorez.shimmer");
    set ("zurovorez.motionAmount", 1.0f);
    scene().setMotionActive (true);
    scene().setLevels (0.5f, 0.5f, 0.5f);
    // Events from the set calls are cleared, so only the 60 ticks are judged, and they run with
    // motion active and levels set.
    log.events.clear();
    ticks (60);
    EXPECT_TRUE (log.events.empty());
}
