#include "ImageChecks.h"
#include "dsp/ScopeRing.h"
#include "editor/EQGraphComponent.h"
#include "editor/LevelMeterComponent.h"
#include "editor/WaveScopeComponent.h"
#include "ui/ThemeManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

using namespace veltrane::test;

namespace
{

float decibelsToGain (float dB) { return std::pow (10.0f, dB / 20.0f); }

std::vector<juce::Point<float>> pointsOf (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;
    for (juce::Path::Iterator it (path); it.next();)
        if (it.elementType == juce::Path::Iterator::startNewSubPath || it.elementType == juce::Path::Iterator::lineTo)
            points.emplace_back (it.x1, it.y1);
    return points;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Level meter

TEST (LevelMeterTest, FeedingRaisesLevelsAndRestartsTheHoldOnlyForANewPeak)
{
    LevelMeterComponent meter;
    meter.feed (0.5f, 0.25f);
    EXPECT_FLOAT_EQ (meter.level[0], 0.5f);
    EXPECT_FLOAT_EQ (meter.level[1], 0.25f);
    EXPECT_FLOAT_EQ (meter.peak[0], 0.5f);
    EXPECT_FLOAT_EQ (meter.peak[1], 0.25f);
    EXPECT_FLOAT_EQ (meter.peakHold[0], 60.0f);
    EXPECT_FLOAT_EQ (meter.peakHold[1], 60.0f);

    for (int tick = 0; tick < 10; ++tick)
        meter.decay();
    const auto decayed = std::pow (0.92f, 10.0f); // 0.4344
    ASSERT_NEAR (meter.level[0], 0.5f * decayed, 1.0e-6f);
    ASSERT_FLOAT_EQ (meter.peakHold[0], 50.0f);

    // Left 0.3 beats the decayed 0.217 but not the held 0.5; right 0.1 is below the decayed 0.109.
    meter.feed (0.3f, 0.1f);
    EXPECT_FLOAT_EQ (meter.level[0], 0.3f);
    EXPECT_NEAR (meter.level[1], 0.25f * decayed, 1.0e-6f);
    EXPECT_FLOAT_EQ (meter.peak[0], 0.5f);
    EXPECT_FLOAT_EQ (meter.peakHold[0], 50.0f);

    meter.feed (0.7f, 0.0f);
    EXPECT_FLOAT_EQ (meter.level[0], 0.7f);
    EXPECT_FLOAT_EQ (meter.peak[0], 0.7f);
    EXPECT_FLOAT_EQ (meter.peakHold[0], 60.0f);
    EXPECT_FLOAT_EQ (meter.peak[1], 0.25f);
    EXPECT_FLOAT_EQ (meter.peakHold[1], 50.0f);
}

TEST (LevelMeterTest, APeakIsHeldSixtyTicksThenFallsByEightPercentATick)
{
    LevelMeterComponent meter;
    meter.feed (0.8f, 0.4f);

    auto expectedLevel = 0.8f;
    for (int tick = 1; tick <= 60; ++tick)
    {
        meter.decay();
        expectedLevel *= 0.92f;
        ASSERT_FLOAT_EQ (meter.peak[0], 0.8f) << "tick " << tick;
        ASSERT_FLOAT_EQ (meter.peak[1], 0.4f) << "tick " << tick;
        ASSERT_FLOAT_EQ (meter.peakHold[0], static_cast<float> (60 - tick));
        ASSERT_NEAR (meter.level[0], expectedLevel, 1.0e-6f);
    }

    meter.decay(); // tick 61: the hold is over
    EXPECT_FLOAT_EQ (meter.peak[0], 0.8f * 0.92f);
    EXPECT_FLOAT_EQ (meter.peak[1], 0.4f * 0.92f);
    meter.decay();
    EXPECT_FLOAT_EQ (meter.peak[0], 0.8f * 0.92f * 0.92f);
    EXPECT_FLOAT_EQ (meter.peakHold[0], 0.0f);
}

TEST (LevelMeterTest, LevelsMapLinearlyInDecibelsFromMinusSixtyToZero)
{
    struct Case
    {
        float linear, proportion;
    };
    const std::vector<Case> cases {
        { 1.0f, 1.0f }, // 0 dB at the top
        { decibelsToGain (-6.0f), 0.9f }, // -6 dB
        { 0.1f, 40.0f / 60.0f }, // -20 dB
        { decibelsToGain (-48.0f), 0.2f }, // -48 dB
        { 2.0f, 1.0f }, // above full scale stays at the top
        { 0.001f, 0.0f }, // -60 dB: the bottom
        { 0.0005f, 0.0f }, // below it: still the bottom
        { 0.0f, 0.0f }, // floored at 0.0001 (-80 dB), not -inf
        { 1.0e-30f, 0.0f }, //
        { -0.5f, 0.0f }, //
        { std::numeric_limits<float>::quiet_NaN(), 0.0f }, //
        { -std::numeric_limits<float>::infinity(), 0.0f }, //
    };
    for (const auto& c : cases)
        EXPECT_NEAR (LevelMeterComponent::levelToProportion (c.linear), c.proportion, 1.0e-5f) << "linear " << c.linear;
}

TEST (LevelMeterTest, BarsLeaveRoomForTheCaptionAndAScaleColumnTheyNeverCover)
{
    // Output meter: 44 wide with a caption; the scale takes 24 on the right, the bars
    // (44 - 4 - 24) / 2 - 1 = 7 each at x 2 and 11; the scale starts at 19.
    const auto out = LevelMeterComponent::barLayout (44, 160, true, true);
    EXPECT_FLOAT_EQ (out.barWidth, 7.0f);
    EXPECT_FLOAT_EQ (out.leftX, 2.0f);
    EXPECT_FLOAT_EQ (out.rightX, 11.0f);
    EXPECT_FLOAT_EQ (out.scaleX, 19.0f);
    EXPECT_GE (out.scaleX, out.rightX + out.barWidth);
    // Under the 18-pixel caption, 9 pixels above 0 dB and below -60 dB for half the end marks' labels.
    EXPECT_FLOAT_EQ (out.top, 18.0f + 9.0f);
    EXPECT_FLOAT_EQ (out.height, 160.0f - 18.0f - 18.0f);

    // The input meter, as wide, has its scale too.
    const auto in = LevelMeterComponent::barLayout (44, 160, false, true);
    EXPECT_TRUE (LevelMeterComponent::drawsScaleLabels (44, true));
    EXPECT_FLOAT_EQ (in.barWidth, 7.0f);
    EXPECT_FLOAT_EQ (in.rightX, 11.0f);
    EXPECT_FLOAT_EQ (in.scaleX, 19.0f);
    EXPECT_FLOAT_EQ (in.top, 9.0f);
    EXPECT_FLOAT_EQ (in.height, 142.0f);

    // Without a scale the bars share the whole width.
    const auto bare = LevelMeterComponent::barLayout (44, 160, false, false);
    EXPECT_FLOAT_EQ (bare.barWidth, 19.0f);
    EXPECT_FLOAT_EQ (bare.height, 156.0f);
}

TEST (LevelMeterTest, AConstantFullScaleInputKeepsTheBarFullWithAMagentaPeakLineOnTop)
{
    LevelMeterComponent meter;
    meter.setCaption ("OUT");
    meter.setSize (44, 160);

    // The editor's feed and the meter's decay alternate; 200 ticks cover several hold periods.
    for (int tick = 0; tick < 200; ++tick)
    {
        meter.decay();
        meter.feed (1.0f, 1.0f);
    }
    EXPECT_FLOAT_EQ (meter.level[0], 1.0f);
    EXPECT_FLOAT_EQ (meter.peak[1], 1.0f);

    // Bars from y0 = 27, 124 high; the peak line covers 25.5 .. 27.5, so row 26 is all peak line.
    const auto& colours = ThemeManager::darkColors();
    const auto image = snapshot (meter);
    for (const int centreX : { 5, 14 })
    {
        EXPECT_TRUE (colourNear (image.getPixelAt (centreX, 26), colours.accentMagenta, 0, 0));

        // The bar's gradient: full magenta at its top (y 27), alpha 0x66 at its bottom (y 151).
        for (const int row : { 34, 80, 148 })
        {
            const auto alpha = 1.0f - (static_cast<float> (row) + 0.5f - 27.0f) / 124.0f * (1.0f - 0x66 / 255.0f);
            EXPECT_TRUE (colourNear (image.getPixelAt (centreX, row), colours.surface.interpolatedWith (colours.accentMagenta, alpha), 3, 3)) << "row " << row;
        }
        EXPECT_TRUE (colourNear (image.getPixelAt (centreX, 152), colours.surface, 0, 0)) << "below the bar: the bottom label's room";
    }
    // A full bar leaves the scale's column as it was: only its labels are drawn there.
    EXPECT_EQ (pixelsDifferingFrom (image, { 20, 138, 22, 12 }, colours.surface), 0) << "between the -48 label and the bottom";

    // The input stops: the peak stays at the top for what is left of its hold (an equal value
    // does not restart it; the last higher one did, at most 60 ticks ago), then falls.
    const auto remaining = static_cast<int> (meter.peakHold[0]);
    ASSERT_GE (remaining, 0);
    ASSERT_LE (remaining, 60);
    for (int tick = 0; tick < remaining; ++tick)
        meter.decay();
    EXPECT_FLOAT_EQ (meter.peak[0], 1.0f);
    EXPECT_TRUE (colourNear (snapshot (meter).getPixelAt (5, 26), colours.accentMagenta, 0, 0));
    meter.decay();
    EXPECT_FLOAT_EQ (meter.peak[0], 0.92f);
}

TEST (LevelMeterTest, ALevelAtOrBelowMinusSixtyDecibelsLeavesTheMeterEmpty)
{
    LevelMeterComponent meter;
    meter.setSize (44, 160);
    meter.feed (0.001f, 0.0005f);

    // Bars area: x 2 .. 18, y 9 .. 151 (the scale's column beside it); nothing but the surface.
    const auto image = snapshot (meter);
    EXPECT_EQ (pixelsDifferingFrom (image, { 2, 9, 16, 142 }, ThemeManager::darkColors().surface), 0);

    meter.feed (0.0011f, 0.0011f); // just above -60 dB: a peak line, in cyan, at the bottom
    const auto above = snapshot (meter);
    EXPECT_GT (pixelsDifferingFrom (above, { 2, 9, 16, 142 }, ThemeManager::darkColors().surface), 0);
    // n = (20 log10 0.0011 + 60) / 60 = 0.0138: the line spans y = 9 + 142 x 0.9862 - 1.5 = 147.5 .. 149.5.
    EXPECT_TRUE (colourNear (above.getPixelAt (4, 148), ThemeManager::darkColors().accentCyan, 6, 6));
}

TEST (LevelMeterTest, ScaleLabelsAppearInTheirColumnOnMetersAtLeastFortyPixelsWide)
{
    struct Case
    {
        int width;
        bool showScale, labels;
    };
    for (const auto& c : { Case { 44, true, true }, Case { 60, true, true }, Case { 40, true, true }, Case { 39, true, false }, Case { 60, false, false } })
    {
        SCOPED_TRACE (juce::String (c.width) + (c.showScale ? " with scale" : " without scale"));
        LevelMeterComponent meter;
        meter.showScale = c.showScale;
        meter.setSize (c.width, 160);
        EXPECT_EQ (LevelMeterComponent::drawsScaleLabels (c.width, c.showScale), c.labels);

        // The "-24" label of a silent meter: y = top + 0.4 x height, in an 18-pixel box round it,
        // right of the bars.
        const auto layout = LevelMeterComponent::barLayout (c.width, 160, false, c.showScale);
        const auto y = juce::roundToInt (layout.top + 0.4f * layout.height);
        const auto image = snapshot (meter);
        const auto inked = pixelsDifferingFrom (image, { 2, y - 9, c.width - 4, 18 }, ThemeManager::darkColors().surface);
        if (c.labels)
        {
            EXPECT_GT (inked, 3);
            const auto barsEnd = juce::roundToInt (layout.rightX + layout.barWidth);
            EXPECT_EQ (pixelsDifferingFrom (image, { 2, y - 9, barsEnd - 2, 18 }, ThemeManager::darkColors().surface), 0) << "a label on the bars";
        }
        else
            EXPECT_EQ (inked, 0);
    }
}

TEST (LevelMeterTest, ASilentOrUnchangedMeterAsksForNoPaint)
{
    LevelMeterComponent meter;
    meter.setSize (38, 120);
    EXPECT_TRUE (meter.showsSomethingNew()) << "never painted";
    snapshot (meter);
    EXPECT_FALSE (meter.showsSomethingNew());

    for (int tick = 0; tick < 5; ++tick)
        meter.decay();
    EXPECT_FALSE (meter.showsSomethingNew()) << "silence stays silent";

    meter.feed (0.5f, 0.5f);
    EXPECT_TRUE (meter.showsSomethingNew());
    snapshot (meter);
    EXPECT_FALSE (meter.showsSomethingNew());
    meter.decay(); // 0.5 -> 0.46: the bar drops about a pixel
    EXPECT_TRUE (meter.showsSomethingNew());

    // Decayed below -60 dB and painted once more: from then on, ticks cost nothing.
    for (int tick = 0; tick < 200; ++tick)
    {
        meter.decay();
        snapshot (meter);
    }
    ASSERT_LT (meter.peak[0], 0.001f);
    meter.decay();
    EXPECT_FALSE (meter.showsSomethingNew());
}

// ---------------------------------------------------------------------------------------------
// EQ graph

TEST (EQGraphTest, TheDrawnResponseFollowsTheFourBandShapes)
{
    struct Case
    {
        float frequency, low, mid, presence, high, expected;
    };
    const std::vector<Case> cases {
        { 1000.0f, 0, 0, 0, 0, 0.0f },
        { 20.0f, 12, 0, 0, 0, 12.0f / 1.01f }, // (20/200)^2 = 0.01
        { 200.0f, 12, 0, 0, 0, 6.0f }, // the low corner
        { 2000.0f, 12, 0, 0, 0, 12.0f / 101.0f }, // (2000/200)^2 = 100
        { 2000.0f, 0, 6, 0, 0, 6.0f }, // mid peak: 2000/2000 - 2000/2000 = 0
        { 5000.0f, 0, 6, 0, 0, 6.0f / (1.0f + 2.1f * 2.1f) }, // 2.5 - 0.4 = 2.1
        { 5000.0f, 0, 0, -6, 0, -6.0f }, // presence peak
        { 8000.0f, 0, 0, 0, 12, 6.0f }, // the high corner
        { 20000.0f, 0, 0, 0, 12, 12.0f / 1.16f }, // (8000/20000)^2 = 0.16
    };
    for (const auto& c : cases)
        EXPECT_NEAR (EQGraphComponent::responseAt (c.frequency, c.low, c.mid, c.presence, c.high), c.expected, 1.0e-4f) << c.frequency << " Hz";
}

TEST (EQGraphTest, TheCurveHas201LogSpacedPointsScaledToFortyPercentOfTheHeight)
{
    // 204 x 104: inset area 200 x 100 from (2, 2), zero line at 2 + 50 = 52, 12 dB = 40 pixels.
    EQGraphComponent graph;
    EXPECT_EQ (EQGraphComponent::zeroLineY (104), 52);

    const auto flat = pointsOf (graph.makeCurve (204, 104));
    ASSERT_EQ (flat.size(), 201u);
    for (std::size_t i = 0; i < flat.size(); ++i)
    {
        ASSERT_NEAR (flat[i].x, 2.0f + static_cast<float> (i), 1.0e-4f);
        ASSERT_NEAR (flat[i].y, 52.0f, 1.0e-4f) << "all gains 0: on the zero line";
    }

    graph.setGains (12.0f, 0.0f, 0.0f, 0.0f);
    const auto low = pointsOf (graph.makeCurve (204, 104));
    ASSERT_EQ (low.size(), 201u);
    EXPECT_NEAR (low[0].y, 52.0f - 40.0f * (12.0f / 1.01f) / 12.0f, 1.0e-3f); // 20 Hz: 12.396
    EXPECT_NEAR (low[100].y, 52.0f - 40.0f * (12.0f / 11.0f) / 12.0f, 1.0e-3f); // 632 Hz, (632.46/200)^2 = 10
    EXPECT_NEAR (low[200].y, 52.0f - 40.0f / 10001.0f, 1.0e-3f); // 20 kHz

    graph.setGains (0.0f, 0.0f, 12.0f, 0.0f); // high +12 dB
    const auto high = pointsOf (graph.makeCurve (204, 104));
    EXPECT_NEAR (high[200].x, 202.0f, 1.0e-4f);
    EXPECT_NEAR (high[200].y, 52.0f - 40.0f / 1.16f, 1.0e-3f); // 17.517
}

TEST (EQGraphTest, HandlesSitAtTheirBandFrequenciesAndGains)
{
    EQGraphComponent graph;
    graph.setGains (6.0f, -12.0f, 12.0f, 3.0f); // low, mid, high, presence
    const auto handles = graph.handlePositions (204, 104);

    const std::array<juce::Point<float>, 4> expected { { { 2.0f + 200.0f / 3.0f, 32.0f }, // low 200 Hz, +6 dB
                                                         { 2.0f + 400.0f / 3.0f, 92.0f }, // mid 2 kHz, -12 dB
                                                         { 2.0f + 159.862674f, 42.0f }, // presence 5 kHz, +3 dB
                                                         { 2.0f + 173.470664f, 12.0f } } }; // high 8 kHz, +12 dB
    for (std::size_t band = 0; band < 4; ++band)
    {
        EXPECT_NEAR (handles[band].x, expected[band].x, 1.0e-3f) << "band " << band;
        EXPECT_NEAR (handles[band].y, expected[band].y, 1.0e-3f) << "band " << band;
    }

    // The handle fractions are where their frequencies fall on the 20 Hz .. 20 kHz log axis.
    for (const auto& [frequency, handle] : { std::pair { 200.0f, 0 }, std::pair { 2000.0f, 1 }, std::pair { 5000.0f, 2 }, std::pair { 8000.0f, 3 } })
        EXPECT_NEAR (2.0f + 200.0f * std::log (frequency / 20.0f) / std::log (1000.0f), handles[static_cast<std::size_t> (handle)].x, 1.0e-3f);
}

TEST (EQGraphTest, AFlatGraphDrawsItsHandlesOnTheZeroLine)
{
    EQGraphComponent graph;
    graph.setSize (204, 104);
    const auto image = snapshot (graph);
    const auto& colours = ThemeManager::darkColors();

    // Each handle is centred on y = 52: the pixel just above the centre lies inside the 3 x 3
    // panel dot, the one two rows higher inside the 7 x 7 cyan ring.
    for (const auto& handle : graph.handlePositions (204, 104))
    {
        const auto column = static_cast<int> (handle.x);
        EXPECT_TRUE (colourNear (image.getPixelAt (column, 51), colours.panel, 2, 2)) << "x " << handle.x;
        EXPECT_TRUE (colourNear (image.getPixelAt (column, 49), colours.accentCyan, 2, 2)) << "x " << handle.x;
    }

    // Away from the handles, row 52 is the zero line (outline) under the wide stroke (accent at
    // 0x66, full cover) and the thin one (accent, 51.25 .. 52.75: three quarters of the row).
    const auto background = colours.surface.withAlpha (static_cast<juce::uint8> (0x80));
    const auto underWide = colours.outline.interpolatedWith (colours.accent, 0x66 / 255.0f);
    EXPECT_TRUE (colourNear (image.getPixelAt (30, 52), underWide.interpolatedWith (colours.accent, 0.75f), 3, 3));
    EXPECT_TRUE (colourNear (image.getPixelAt (30, 30), background, 2, 2));
    EXPECT_TRUE (colourNear (image.getPixelAt (30, 75), background, 2, 2));
    EXPECT_EQ (image.getPixelAt (1, 52).getAlpha(), 0) << "outside the inset area";
}

TEST (EQGraphTest, TheAreaBetweenABoostAndTheZeroLineIsTinted)
{
    EQGraphComponent graph;
    graph.setSize (204, 104);
    graph.setGains (12.0f, 0.0f, 0.0f, 0.0f);
    const auto image = snapshot (graph);
    const auto& colours = ThemeManager::darkColors();

    // At x = 20.5 the curve is near y = 13; row 32 lies between it and the zero line at 52.
    const auto background = colours.surface.withAlpha (static_cast<juce::uint8> (0x80));
    EXPECT_TRUE (colourNear (image.getPixelAt (20, 32), background.overlaidWith (colours.accent.withAlpha (static_cast<juce::uint8> (0x26))), 3, 3));
    EXPECT_TRUE (colourNear (image.getPixelAt (20, 75), background, 2, 2)) << "below the zero line: untinted";

    // The low handle moved up to 52 - 40 = 12.
    EXPECT_TRUE (colourNear (image.getPixelAt (68, 11), colours.panel, 2, 2));
}

// ---------------------------------------------------------------------------------------------
// Scope

TEST (WaveScopeTest, AppendKeepsTheNewest512PointsInTimeOrderFromTheWriteIndex)
{
    WaveScopeComponent scope;
    std::vector<float> ramp (620);
    for (std::size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = static_cast<float> (i) / 1000.0f;

    const auto inTimeOrder = [&scope] (int i)
    { return scope.ring[static_cast<std::size_t> ((scope.writeIndex + i) % WaveScopeComponent::numPoints)]; };

    scope.append (ramp.data(), 100);
    EXPECT_EQ (scope.writeIndex, 100);
    EXPECT_FLOAT_EQ (inTimeOrder (411), 0.0f) << "still zero before the first sample";
    EXPECT_FLOAT_EQ (inTimeOrder (412), 0.0f);
    EXPECT_FLOAT_EQ (inTimeOrder (511), 0.099f);

    scope.append (ramp.data() + 100, 520); // more than the ring holds: 108 .. 619 survive
    for (int i = 0; i < WaveScopeComponent::numPoints; ++i)
        ASSERT_FLOAT_EQ (inTimeOrder (i), static_cast<float> (108 + i) / 1000.0f) << i;
}

TEST (WaveScopeTest, PollDrawsWhatTheProcessorsScopeRingDelivers)
{
    auto ring = std::make_unique<ScopeRing>();
    ring->prepare (48000.0); // four samples a point

    // 256 points at -0.4875 then 256 at +0.4875 (as four equal samples each): on a 512 x 100
    // strip they sit at y = 50 + 19.5 = 69.5 and 30.5, so rows 69 and 30 are fully covered.
    std::vector<float> block (4 * 512);
    for (std::size_t i = 0; i < block.size(); ++i)
        block[i] = i < block.size() / 2 ? -0.4875f : 0.4875f;
    ring->push (block.data(), block.data(), static_cast<int> (block.size()));

    WaveScopeComponent scope;
    scope.setSize (512, 100);
    scope.setSource (ring.get());
    scope.poll();

    EXPECT_EQ (scope.writeIndex, 0);
    for (int i = 0; i < WaveScopeComponent::numPoints; ++i)
        ASSERT_NEAR (scope.ring[static_cast<std::size_t> (i)], i < 256 ? -0.4875f : 0.4875f, 1.0e-6f) << i;

    scope.poll(); // nothing new: the ring stays as it was
    EXPECT_EQ (scope.writeIndex, 0);

    const auto image = snapshot (scope);
    const auto line = ThemeManager::darkColors().accent.withAlpha (static_cast<juce::uint8> (0xB2));
    EXPECT_TRUE (colourNear (image.getPixelAt (100, 69), line, 2, 2)) << "older half, drawn on the left";
    EXPECT_TRUE (colourNear (image.getPixelAt (400, 30), line, 2, 2)) << "newer half, on the right";
    EXPECT_EQ (image.getPixelAt (100, 30).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (400, 69).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (100, 50).getAlpha(), 0) << "no background";

    // A further 64 points at 0 push the oldest out: the drawing starts at the new write index.
    std::vector<float> silence (4 * 64, 0.0f);
    ring->push (silence.data(), silence.data(), static_cast<int> (silence.size()));
    scope.poll();
    EXPECT_EQ (scope.writeIndex, 64);
    const auto later = snapshot (scope);
    EXPECT_TRUE (colourNear (later.getPixelAt (100, 69), line, 2, 2)) << "x 100 now shows point 164";
    EXPECT_TRUE (colourNear (later.getPixelAt (300, 30), line, 2, 2));
    EXPECT_GT (later.getPixelAt (480, 49).getAlpha(), 0) << "the newest 64 points at mid-height, on the right";
    EXPECT_EQ (later.getPixelAt (480, 30).getAlpha(), 0);
}

TEST (WaveScopeTest, KnowsWhenItsStripIsAFlatSilentLine)
{
    WaveScopeComponent scope;
    EXPECT_TRUE (scope.showsOnlySilence()) << "a new scope is silent";

    const float blip = 0.25f;
    scope.append (&blip, 1);
    EXPECT_FALSE (scope.showsOnlySilence());

    // The blip stays in the 512 points while 511 zeros follow it and leaves with the 512th.
    const std::vector<float> zeros (WaveScopeComponent::numPoints, 0.0f);
    scope.append (zeros.data(), WaveScopeComponent::numPoints - 1);
    EXPECT_FALSE (scope.showsOnlySilence());
    scope.append (zeros.data(), 1);
    EXPECT_TRUE (scope.showsOnlySilence());

    const auto nan = std::numeric_limits<float>::quiet_NaN();
    scope.append (&nan, 1);
    EXPECT_TRUE (scope.showsOnlySilence()) << "a broken sample is drawn as silence";
    EXPECT_FLOAT_EQ (scope.ring[static_cast<std::size_t> ((scope.writeIndex + WaveScopeComponent::numPoints - 1) % WaveScopeComponent::numPoints)], 0.0f);
}

TEST (WaveScopeTest, WithoutASourceTheScopeDrawsAFlatLineAtMidHeight)
{
    WaveScopeComponent scope;
    scope.setSize (512, 100);
    scope.poll();

    // Line 1.5 wide around y = 50: rows 49 and 50 are each three-quarters covered.
    const auto image = snapshot (scope);
    for (const int x : { 5, 256, 500 })
    {
        EXPECT_NEAR (image.getPixelAt (x, 49).getAlpha(), 0xB2 * 3 / 4, 4);
        EXPECT_NEAR (image.getPixelAt (x, 50).getAlpha(), 0xB2 * 3 / 4, 4);
        EXPECT_EQ (image.getPixelAt (x, 47).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (x, 52).getAlpha(), 0);
    }
}
