#include "editor/EditorLayout.h"
#include "editor/PanelLayouts.h"

#include <gtest/gtest.h>

using Box = juce::Rectangle<int>;

namespace
{
struct Expected
{
    const char* name;
    Box EditorLayout::*member;
    Box bounds;
};

void expectLayout (const EditorLayout& layout, std::initializer_list<Expected> table)
{
    for (const auto& row : table)
        EXPECT_EQ (layout.*(row.member), row.bounds) << row.name << ": " << (layout.*(row.member)).toString();
}
} // namespace

TEST (EditorLayoutTest, EveryChildHasItsPlaceAtTheDefaultSize)
{
    const auto layout = EditorLayout::compute (1400, 920);
    expectLayout (layout,
                  {
                      { "top bar", &EditorLayout::topBar, { 0, 0, 1400, 76 } },
                      { "filter", &EditorLayout::filter, { 5, 80, 155, 497 } },
                      { "harmony", &EditorLayout::harmony, { 165, 80, 155, 497 } },
                      { "caption", &EditorLayout::caption, { 325, 80, 610, 16 } },
                      { "zurovorez", &EditorLayout::zurovorez, { 325, 96, 610, 481 } },
                      { "orbit", &EditorLayout::orbit, { 331, 519, 46, 52 } },
                      { "motion amount", &EditorLayout::motionAmount, { 883, 519, 46, 52 } },
                      { "mix", &EditorLayout::mix, { 940, 80, 110, 362 } },
                      { "eq", &EditorLayout::eq, { 1055, 80, 175, 362 } },
                      { "space", &EditorLayout::space, { 940, 447, 290, 130 } },
                      { "output", &EditorLayout::output, { 1235, 80, 160, 497 } },
                      { "delay", &EditorLayout::delay, { 7, 581, 274, 297 } },
                      { "dual", &EditorLayout::dual, { 285, 581, 274, 297 } },
                      { "motion", &EditorLayout::motion, { 563, 581, 274, 297 } },
                      { "dynamics", &EditorLayout::dynamics, { 841, 581, 274, 297 } },
                      { "master", &EditorLayout::master, { 1119, 581, 274, 297 } },
                      { "footer label", &EditorLayout::footerLabel, { 1120, 882, 268, 38 } },
                      { "footer band", &EditorLayout::footerBand, { 0, 882, 1400, 38 } },
                      { "tour", &EditorLayout::tour, { 0, 0, 1400, 920 } },
                  });
}

TEST (EditorLayoutTest, AtTheMinimumSizeOnlyTheSphereColumnTheSpaceStripAndTheLowerRowShrink)
{
    // Main area 690 - 118 = 572; upper row int (572 x 0.62) = 354; lower row 572 - 354 - 8 = 210.
    // The SPACE strip gets 354 - 226 - 5 = 123 under the mix and EQ panels.
    const auto layout = EditorLayout::compute (1050, 690);
    expectLayout (layout,
                  {
                      { "top bar", &EditorLayout::topBar, { 0, 0, 1050, 76 } },
                      { "filter", &EditorLayout::filter, { 5, 80, 155, 354 } },
                      { "harmony", &EditorLayout::harmony, { 165, 80, 155, 354 } },
                      { "caption", &EditorLayout::caption, { 325, 80, 260, 16 } },
                      { "zurovorez", &EditorLayout::zurovorez, { 325, 96, 260, 338 } },
                      { "orbit", &EditorLayout::orbit, { 331, 376, 46, 52 } },
                      { "motion amount", &EditorLayout::motionAmount, { 533, 376, 46, 52 } },
                      { "mix", &EditorLayout::mix, { 590, 80, 110, 226 } },
                      { "eq", &EditorLayout::eq, { 705, 80, 175, 226 } },
                      { "space", &EditorLayout::space, { 590, 311, 290, 123 } },
                      { "output", &EditorLayout::output, { 885, 80, 160, 354 } },
                      { "delay", &EditorLayout::delay, { 7, 438, 204, 210 } },
                      { "dual", &EditorLayout::dual, { 215, 438, 204, 210 } },
                      { "motion", &EditorLayout::motion, { 423, 438, 204, 210 } },
                      { "dynamics", &EditorLayout::dynamics, { 631, 438, 204, 210 } },
                      { "master", &EditorLayout::master, { 839, 438, 204, 210 } },
                      { "footer label", &EditorLayout::footerLabel, { 770, 652, 268, 38 } },
                  });
}

TEST (EditorLayoutTest, TheLastLowerColumnTakesTheRemainder)
{
    // 1401 - 10 = 1391 = 5 x 278 + 1: the master column is one pixel wider.
    const auto layout = EditorLayout::compute (1401, 921);
    EXPECT_EQ (layout.delay.getWidth(), 274);
    EXPECT_EQ (layout.master.getWidth(), 275);
    EXPECT_EQ (layout.master.getRight(), 1401 - 5 - 2);
}

TEST (EditorLayoutTest, AWindowLowerThanTheTopBarGivesEveryOtherChildZeroHeight)
{
    const auto layout = EditorLayout::compute (1400, 50);
    EXPECT_EQ (layout.topBar, Box (0, 0, 1400, 50));
    for (const auto& box : { layout.filter, layout.harmony, layout.caption, layout.zurovorez, layout.orbit, layout.motionAmount, layout.mix, layout.eq, layout.space, layout.output, layout.delay, layout.dual, layout.motion, layout.dynamics, layout.master, layout.footerLabel })
    {
        EXPECT_EQ (box.getHeight(), 0) << box.toString();
        EXPECT_GE (box.getWidth(), 0) << box.toString();
    }
}

TEST (EditorLayoutTest, NothingGoesNegativeAtAnySize)
{
    for (int h = 0; h <= 200; h += 7)
        for (int w : { 0, 10, 300, 789, 1050 })
        {
            const auto layout = EditorLayout::compute (w, h);
            for (const auto& box : { layout.topBar, layout.filter, layout.harmony, layout.caption, layout.zurovorez, layout.orbit, layout.motionAmount, layout.mix, layout.eq, layout.space, layout.output, layout.delay, layout.dual, layout.motion, layout.dynamics, layout.master })
            {
                EXPECT_GE (box.getWidth(), 0) << w << "x" << h;
                EXPECT_GE (box.getHeight(), 0) << w << "x" << h;
            }
        }
}

TEST (PanelLayoutTest, UpperRowPanelsAtTheDefaultSize)
{
    const auto filter = panelLayout::filter (155, 497);
    EXPECT_EQ (filter.title, Box (6, 6, 85, 14));
    EXPECT_EQ (filter.enable, Box (91, 6, 58, 14));
    EXPECT_EQ (filter.type, Box (6, 20, 143, 18));
    EXPECT_EQ (filter.cutoff, Box (6, 42, 71, 70));
    EXPECT_EQ (filter.resonance, Box (77, 42, 72, 70));
    EXPECT_EQ (filter.drive, Box (6, 116, 71, 50));
    EXPECT_EQ (filter.env, Box (77, 116, 72, 50));
    EXPECT_EQ (filter.series, Box (8, 166, 139, 20));

    const auto harmony = panelLayout::harmony (155, 497);
    EXPECT_EQ (harmony.title, Box (6, 6, 55, 14));
    EXPECT_EQ (harmony.trackedNote, Box (61, 6, 30, 14));
    EXPECT_EQ (harmony.enable, Box (91, 6, 58, 14));
    EXPECT_EQ (harmony.key, Box (6, 20, 69, 18));
    EXPECT_EQ (harmony.scale, Box (78, 20, 71, 18));
    EXPECT_EQ (harmony.voiceA, Box (6, 41, 69, 18));
    EXPECT_EQ (harmony.voiceB, Box (78, 41, 71, 18));
    EXPECT_EQ (harmony.levelA, Box (6, 63, 71, 70));
    EXPECT_EQ (harmony.levelB, Box (77, 63, 72, 70));
    EXPECT_EQ (harmony.spread, Box (6, 137, 71, 50));
    EXPECT_EQ (harmony.humanize, Box (77, 137, 72, 50));
    // The tracking list in the dial's place of a small knob, its caption level with FORMANT's.
    EXPECT_EQ (harmony.tracking, Box (8, 201, 86, 18));
    EXPECT_EQ (harmony.trackingCaption, Box (6, 229, 90, 12));
    EXPECT_EQ (harmony.formant, Box (96, 191, 53, 50));

    const auto mix = panelLayout::mix (110, 497);
    EXPECT_EQ (mix.title, Box (6, 6, 98, 14));
    EXPECT_EQ (mix.wet, Box (16, 24, 78, 80));
    EXPECT_EQ (mix.dry, Box (6, 108, 32, 50));
    EXPECT_EQ (mix.harmony, Box (38, 108, 32, 50));
    EXPECT_EQ (mix.space, Box (70, 108, 34, 50));
    EXPECT_EQ (mix.killDry, Box (6, 162, 98, 20));

    const auto eq = panelLayout::eq (175, 497);
    EXPECT_EQ (eq.title, Box (6, 6, 105, 14));
    EXPECT_EQ (eq.enable, Box (111, 6, 58, 14));
    EXPECT_EQ (eq.preset, Box (6, 22, 163, 18));
    EXPECT_EQ (eq.graph, Box (6, 44, 163, 55));
    EXPECT_EQ (eq.low, Box (6, 103, 54, 65));
    EXPECT_EQ (eq.mid, Box (60, 103, 54, 65));
    EXPECT_EQ (eq.high, Box (114, 103, 55, 65));
    // Centred under the line between MID and HIGH; the panel's height is all the row needs.
    EXPECT_EQ (eq.presence, Box (87, 172, 54, 48));
    EXPECT_EQ (eq.presence.getBottom() + panelLayout::upperInset, panelLayout::eqContentHeight);
}

TEST (PanelLayoutTest, TheSpaceStripPutsItsFiveKnobsInARowAndFreezeBelow)
{
    const auto space = panelLayout::space (290, 123);
    EXPECT_EQ (space.title, Box (6, 6, 220, 14));
    EXPECT_EQ (space.enable, Box (226, 6, 58, 14));
    EXPECT_EQ (space.decay, Box (6, 24, 55, 58));
    EXPECT_EQ (space.size, Box (61, 24, 55, 58));
    EXPECT_EQ (space.diffusion, Box (116, 24, 55, 58));
    EXPECT_EQ (space.shimmer, Box (171, 24, 55, 58));
    EXPECT_EQ (space.mod, Box (226, 24, 58, 58));
    EXPECT_EQ (space.freeze, Box (6, 86, 100, 18));
    EXPECT_EQ (space.freeze.getBottom() + panelLayout::upperInset, panelLayout::spaceMinHeight);
}

TEST (PanelLayoutTest, TheOutputPanelPlacesItsMetersExactly)
{
    // c = W - 12, d = min (c, 78), e = c - d, s = min (c, 36), rest = H - 30.
    struct Case
    {
        int w, h;
    };
    for (const auto [w, h] : { Case { 160, 497 }, Case { 160, 354 }, Case { 70, 200 }, Case { 40, 200 } })
    {
        const auto c = w - 12, d = std::min (c, 78), e = c - d, s = std::min (c, 36), rest = h - 30;
        const auto output = panelLayout::output (w, h);
        EXPECT_EQ (output.inputMeter, Box (e + 7, 24, s - 2, rest)) << w;
        EXPECT_EQ (output.outputMeter, Box (e + s + 9, 24, std::max (d - s - 4, 0), rest)) << w;
        EXPECT_EQ (output.gain, Box (6, 24, std::max (e - 4, 0), 65)) << w;
        EXPECT_EQ (output.limiter, Box (6, 95, std::max (e - 4, 0), 20)) << w;
        // INPUT and WIDTH under the limiter, in the same column (a panel as low as 200 clips
        // the last).
        EXPECT_EQ (output.input, Box (6, 121, std::max (e - 4, 0), 48)) << w;
        EXPECT_EQ (output.width, Box (6, 173, std::max (e - 4, 0), std::min (48, h - 6 - 173))) << w;
        EXPECT_EQ (output.title, Box (6, 6, std::min (c, 55), 14)) << w;
    }
    const auto standard = panelLayout::output (160, 497);
    EXPECT_EQ (standard.inputMeter, Box (77, 24, 34, 467));
    EXPECT_EQ (standard.outputMeter, Box (115, 24, 38, 467));
    EXPECT_EQ (standard.readout, Box (61, 6, 93, 14));
}

TEST (PanelLayoutTest, LowerRowPanelsAtTheDefaultSize)
{
    const auto delay = panelLayout::delay (274, 297);
    EXPECT_EQ (delay.title, Box (5, 5, 206, 14));
    EXPECT_EQ (delay.enable, Box (211, 5, 58, 14));
    EXPECT_EQ (delay.mode, Box (5, 22, 200, 17));
    EXPECT_EQ (delay.division, Box (209, 22, 60, 17));
    EXPECT_EQ (delay.time, Box (5, 43, 132, 62));
    EXPECT_EQ (delay.feedback, Box (137, 43, 132, 62));
    EXPECT_EQ (delay.tone, Box (5, 109, 88, 45));
    EXPECT_EQ (delay.duck, Box (93, 109, 88, 45));
    EXPECT_EQ (delay.width, Box (181, 109, 88, 45));
    EXPECT_EQ (delay.pingPong, Box (5, 158, 132, 18));
    EXPECT_EQ (delay.sync, Box (137, 158, 132, 18));
    EXPECT_EQ (delay.reverse, Box (5, 180, 132, 18));

    const auto dual = panelLayout::dual (274, 297);
    EXPECT_EQ (dual.detune, Box (5, 23, 132, 62));
    EXPECT_EQ (dual.width, Box (137, 23, 132, 62));
    EXPECT_EQ (dual.drift, Box (5, 89, 132, 48));
    EXPECT_EQ (dual.delay, Box (137, 89, 132, 48));
    EXPECT_EQ (dual.tone, Box (5, 141, 132, 48));
    EXPECT_EQ (dual.humanize, Box (137, 141, 132, 48));

    const auto motion = panelLayout::motion (274, 297);
    EXPECT_EQ (motion.type, Box (5, 22, 196, 17));
    EXPECT_EQ (motion.sync, Box (205, 22, 64, 17));
    EXPECT_EQ (motion.scope, Box (5, 43, 264, 28));
    EXPECT_EQ (motion.rate, Box (5, 75, 132, 62));
    EXPECT_EQ (motion.depth, Box (137, 75, 132, 62));
    EXPECT_EQ (motion.shape, Box (5, 141, 88, 48));
    EXPECT_EQ (motion.target, Box (95, 150, 172, 18));
    EXPECT_EQ (motion.targetCaption, Box (93, 177, 176, 12));

    const auto dynamics = panelLayout::dynamics (274, 297);
    EXPECT_EQ (dynamics.threshold, Box (5, 23, 132, 62));
    EXPECT_EQ (dynamics.release, Box (137, 89, 132, 48));
    EXPECT_EQ (dynamics.gate, Box (5, 141, 132, 48));
    EXPECT_EQ (dynamics.makeup, Box (137, 141, 132, 48));

    const auto master = panelLayout::master (274, 297);
    EXPECT_EQ (master.style, Box (5, 22, 264, 17));
    EXPECT_EQ (master.saturate, Box (5, 45, 132, 65));
    EXPECT_EQ (master.width, Box (137, 45, 132, 65));
    EXPECT_EQ (master.glue, Box (5, 114, 132, 48));
    EXPECT_EQ (master.depth, Box (137, 114, 132, 48));

    // The last rows still fit the lower panels at the smallest window (204 x 210), whole.
    for (const auto& [box, height] : { std::pair { panelLayout::dual (204, 210).humanize, 48 }, std::pair { panelLayout::dynamics (204, 210).makeup, 48 }, std::pair { panelLayout::master (204, 210).depth, 48 }, std::pair { panelLayout::delay (204, 210).reverse, 18 }, std::pair { panelLayout::motion (204, 210).shape, 48 } })
    {
        EXPECT_EQ (box.getHeight(), height);
        EXPECT_LE (box.getBottom(), 210 - 5);
    }
}

TEST (PanelLayoutTest, OnAVeryNarrowPanelTheSwitchTakesWhatIsLeftOfTheHeader)
{
    const auto filter = panelLayout::filter (50, 300);
    EXPECT_EQ (filter.title.getWidth(), 0);
    EXPECT_EQ (filter.enable, Box (6, 6, 38, 14));

    // Rows are clamped at what is left: a short panel ends its rows at its bottom.
    const auto shortDelay = panelLayout::delay (274, 60);
    EXPECT_LE (shortDelay.pingPong.getBottom(), 55);
    EXPECT_GE (shortDelay.pingPong.getHeight(), 0);
    EXPECT_LE (shortDelay.reverse.getBottom(), 55);
    EXPECT_GE (shortDelay.reverse.getHeight(), 0);
}
