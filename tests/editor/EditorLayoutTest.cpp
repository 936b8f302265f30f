/*
 * Checks the rectangles that EditorLayout::compute and the panelLayout functions return, without
 * building any components. At the default 1400 x 920 window every child's bounds are pinned. At
 * odd sizes the tests check how the remainder is split and that no box has a negative size. Each
 * panel function is called with the size that compute gives that panel by default, so both halves
 * of the file describe the same window. Where a result follows a formula, the test derives the
 * expected box the same way.
 */
#include "editor/EditorLayout.h"
#include "editor/PanelLayouts.h"

#include <gtest/gtest.h>

using Box = juce::Rectangle<int>;

namespace
{
// One row of a table: the name used in the failure message, a pointer to the EditorLayout field
// under test, and the bounds that field must equal.
struct Expected
{
    const char* name;
    // A pointer to member lets one loop read any Box field of the layout, so a new child needs
    // only a new row.
    Box EditorLayout::*member;
    Box bounds;
};

// Reads each row's field with .* and compares it. EXPECT rather than ASSERT keeps checking after a
// mismatch, so one run reports every misplaced child, named and with its actual bounds.
void expectLayout (const EditorLayout& layout, std::initializer_list<Expected> table)
{
    for (const auto& row : table)
        EXPECT_EQ (layout.*(row.member), row.bounds) << row.name << ": " << (layout.*(row.member)).toString();
}
} // namespace

TEST (EditorLayoutTest, EveryChildHasItsPlaceAtTheDefaultSize)
{
    // Rows stack with 4-pixel gaps: top bar 0..76, upper row 80..577, lower row 581..878, footer
    // 882..920. The heights add up to exactly 920.
    const auto layout = EditorLayout::compute (1400, 920);
    // Upper row from x 5 with 5-pixel gaps: filter to 181, harmony to 386, the centre column to
    // 899, mix and eq (spanned by space below them) to 1194, output to 1395. Lower columns use
    // 278-pixel slots starting at x 5, each inset 2 on either side: x 7, 285, 563, 841, 1119,
    // width 274.
    expectLayout (layout,
                  {
                      { "top bar", &EditorLayout::topBar, { 0, 0, 1400, 76 } },
                      { "filter", &EditorLayout::filter, { 5, 80, 176, 497 } },
                      { "harmony", &EditorLayout::harmony, { 186, 80, 200, 497 } },
                      { "caption", &EditorLayout::caption, { 391, 80, 508, 20 } },
                      { "zurovorez", &EditorLayout::zurovorez, { 391, 100, 508, 477 } },
                      { "orbit", &EditorLayout::orbit, { 397, 509, 56, 62 } },
                      { "motion amount", &EditorLayout::motionAmount, { 837, 509, 56, 62 } },
                      { "mix", &EditorLayout::mix, { 904, 80, 110, 302 } },
                      { "eq", &EditorLayout::eq, { 1019, 80, 175, 302 } },
                      { "space", &EditorLayout::space, { 904, 387, 290, 190 } },
                      { "output", &EditorLayout::output, { 1199, 80, 196, 497 } },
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

TEST (EditorLayoutTest, TheLastLowerColumnTakesTheRemainder)
{
    // 1401 - 10 = 1391 = 5 x 278 + 1: the master column is one pixel wider.
    const auto layout = EditorLayout::compute (1401, 921);
    // The first column keeps the 278 slot less its 4 pixels of inset.
    EXPECT_EQ (layout.delay.getWidth(), 274);
    // The leftover pixel is given to the last column only.
    EXPECT_EQ (layout.master.getWidth(), 275);
    // The right edge is the width less the 5-pixel outer margin and the 2-pixel column inset:
    // 1394.
    EXPECT_EQ (layout.master.getRight(), 1401 - 5 - 2);
}

// At 50 pixels tall the top bar is cut down to the window, and nothing remains below it.
TEST (EditorLayoutTest, AWindowLowerThanTheTopBarGivesEveryOtherChildZeroHeight)
{
    const auto layout = EditorLayout::compute (1400, 50);
    EXPECT_EQ (layout.topBar, Box (0, 0, 1400, 50));
    // The footer band and tour are not in this list, so this test sets no rule for them.
    for (const auto& box : { layout.filter, layout.harmony, layout.caption, layout.zurovorez, layout.orbit, layout.motionAmount, layout.mix, layout.eq, layout.space, layout.output, layout.delay, layout.dual, layout.motion, layout.dynamics, layout.master, layout.footerLabel })
    {
        EXPECT_EQ (box.getHeight(), 0) << box.toString();
        EXPECT_GE (box.getWidth(), 0) << box.toString();
    }
}

// Heights 0, 7, ..., 196 crossed with five widths, several below any margin sum. Only the signs of
// the sizes are checked, not positions.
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

// Each panel gets its size from the default window layout. Upper panels use a 6-pixel inset. In
// the filter, the switch is 62 wide at the right and the title gets the rest: 176 - 12 - 62 = 102.
TEST (PanelLayoutTest, UpperRowPanelsAtTheDefaultSize)
{
    const auto filter = panelLayout::filter (176, 497);
    EXPECT_EQ (filter.title, Box (6, 6, 102, 18));
    EXPECT_EQ (filter.enable, Box (108, 6, 62, 18));
    EXPECT_EQ (filter.type, Box (6, 28, 164, 22));
    // The 164-pixel content width is split into two 82-pixel knobs. Rows step down as 28, 56, 142,
    // 208: each row's height plus a 4- or 6-pixel gap.
    EXPECT_EQ (filter.cutoff, Box (6, 56, 82, 80));
    EXPECT_EQ (filter.resonance, Box (88, 56, 82, 80));
    EXPECT_EQ (filter.drive, Box (6, 142, 82, 60));
    EXPECT_EQ (filter.env, Box (88, 142, 82, 60));
    // The series switch is inset 2 more on each side: 8..168.
    EXPECT_EQ (filter.series, Box (8, 208, 160, 22));

    const auto harmony = panelLayout::harmony (200, 497);
    // The title is 80 wide. The note fills 86..120, and the switch starts at 132.
    EXPECT_EQ (harmony.title, Box (6, 6, 80, 18));
    // The note between the title and the switch's status dot (12 pixels left of the switch).
    EXPECT_EQ (harmony.trackedNote, Box (86, 6, 34, 18));
    EXPECT_EQ (harmony.enable, Box (132, 6, 62, 18));
    EXPECT_EQ (harmony.key, Box (6, 28, 48, 22));
    EXPECT_EQ (harmony.scale, Box (58, 28, 136, 22));
    EXPECT_EQ (harmony.voiceA, Box (6, 54, 92, 22));
    // Content is 188 wide. VOICE A is 92 and VOICE B 94, with a 2-pixel gap, while the level knobs
    // split it evenly at 94 each.
    EXPECT_EQ (harmony.voiceB, Box (100, 54, 94, 22));
    EXPECT_EQ (harmony.levelA, Box (6, 82, 94, 80));
    EXPECT_EQ (harmony.levelB, Box (100, 82, 94, 80));
    EXPECT_EQ (harmony.spread, Box (6, 168, 94, 60));
    EXPECT_EQ (harmony.humanize, Box (100, 168, 94, 60));
    // The tracking list in the dial's place of a small knob, its caption level with FORMANT's.
    EXPECT_EQ (harmony.tracking, Box (8, 244, 100, 22));
    // Caption 276 + 18 and FORMANT 234 + 60 both end at 294.
    EXPECT_EQ (harmony.trackingCaption, Box (6, 276, 104, 18));
    EXPECT_EQ (harmony.formant, Box (110, 234, 84, 60));

    // One column: WET, then DRY and HARM side by side, SPACE centred under them, KILL DRY.
    const auto mix = panelLayout::mix (110, 497);
    EXPECT_EQ (mix.title, Box (6, 6, 98, 18));
    // WET is centred: (98 - 82) / 2 = 8 past the inset, giving x 14.
    EXPECT_EQ (mix.wet, Box (14, 28, 82, 90));
    EXPECT_EQ (mix.dry, Box (6, 124, 49, 60));
    EXPECT_EQ (mix.harmony, Box (55, 124, 49, 60));
    // Centring 49 in 98 leaves 24.5, which lands at x 30, so the half pixel is dropped.
    EXPECT_EQ (mix.space, Box (30, 188, 49, 60));
    EXPECT_EQ (mix.killDry, Box (6, 254, 98, 22));
    // KILL DRY ends at 276, as does eq.presence. Both sums match eqContentHeight only while mix
    // and eq finish their content at the same depth.
    EXPECT_EQ (mix.killDry.getBottom() + panelLayout::upperInset, panelLayout::eqContentHeight);

    const auto eq = panelLayout::eq (175, 497);
    EXPECT_EQ (eq.title, Box (6, 6, 101, 18));
    EXPECT_EQ (eq.enable, Box (107, 6, 62, 18));
    EXPECT_EQ (eq.preset, Box (6, 28, 163, 22));
    EXPECT_EQ (eq.graph, Box (6, 54, 163, 80));
    EXPECT_EQ (eq.low, Box (6, 140, 54, 72));
    EXPECT_EQ (eq.mid, Box (60, 140, 54, 72));
    // 163 = 3 x 54 + 1, so HIGH, the last knob, takes the extra pixel.
    EXPECT_EQ (eq.high, Box (114, 140, 55, 72));
    // Centred under the line between MID and HIGH (x 114); the panel's height is all the row needs.
    EXPECT_EQ (eq.presence, Box (70, 216, 88, 60));
    EXPECT_EQ (eq.presence.getBottom() + panelLayout::upperInset, panelLayout::eqContentHeight);
}

TEST (PanelLayoutTest, TheSpaceStripPutsItsKnobsInTwoRowsOfThreeWithFreezeInTheLastPlace)
{
    // Content is 278 wide, split 92 + 92 + 94 with the remainder going to the last column.
    const auto space = panelLayout::space (290, 190);
    EXPECT_EQ (space.title, Box (6, 6, 216, 18));
    EXPECT_EQ (space.enable, Box (222, 6, 62, 18));
    EXPECT_EQ (space.decay, Box (6, 28, 92, 72));
    EXPECT_EQ (space.size, Box (98, 28, 92, 72));
    EXPECT_EQ (space.diffusion, Box (190, 28, 94, 72));
    EXPECT_EQ (space.shimmer, Box (6, 104, 92, 72));
    EXPECT_EQ (space.mod, Box (98, 104, 92, 72));
    // FREEZE is centred in the second row's 72 pixels: 104 + (72 - 22) / 2 = 129.
    EXPECT_EQ (space.freeze, Box (190, 129, 94, 22));
    // Five knob rows end at 176, so spaceMinHeight is that plus the inset.
    EXPECT_EQ (space.mod.getBottom() + panelLayout::upperInset, panelLayout::spaceMinHeight);
}

TEST (PanelLayoutTest, TheOutputPanelPlacesItsMetersExactly)
{
    // c = W - 12, d = min (c, 92), e = c - d, s = min (c, 44), t = min (s, max (d - s - 4, 0)),
    // rest = H - 34.
    struct Case
    {
        int w, h;
    };
    // Trace at 196: c 184, d 92, e 92, s 44, t min (44, 44) = 44. The meters sit at 98 and 146, 4
    // pixels apart. At 70: c 58, e 0, s 44, t 10. The input meter fills 6..50 and the output meter
    // is shrunk to 54..64, so the two still do not overlap.
    for (const auto [w, h] : { Case { 196, 497 }, Case { 160, 497 }, Case { 120, 300 }, Case { 70, 300 } })
    {
        const auto c = w - 12, d = std::min (c, 92), e = c - d, s = std::min (c, 44), t = std::min (s, std::max (d - s - 4, 0)), rest = h - 34;
        const auto output = panelLayout::output (w, h);
        EXPECT_EQ (output.inputMeter, Box (e + 6, 28, s, rest)) << w;
        EXPECT_EQ (output.outputMeter, Box (6 + c - t, 28, t, rest)) << w;
        EXPECT_FALSE (output.inputMeter.intersects (output.outputMeter)) << w;
        // e - 4 goes negative once e is under 4, so the left column's width is clamped at 0.
        EXPECT_EQ (output.gain, Box (6, 28, std::max (e - 4, 0), 80)) << w;
        EXPECT_EQ (output.limiter, Box (6, 114, std::max (e - 4, 0), 22)) << w;
        // INPUT and WIDTH under the limiter, in the same column.
        EXPECT_EQ (output.input, Box (6, 142, std::max (e - 4, 0), 60)) << w;
        EXPECT_EQ (output.width, Box (6, 208, std::max (e - 4, 0), 60)) << w;
        EXPECT_EQ (output.title, Box (6, 6, std::min (c, 70), 18)) << w;
    }
    const auto standard = panelLayout::output (196, 497);
    EXPECT_EQ (standard.inputMeter, Box (98, 28, 44, 463));
    EXPECT_EQ (standard.outputMeter, Box (146, 28, 44, 463));
    // The readout ends at 190, the inner right edge, while the title's width is capped at 70.
    EXPECT_EQ (standard.readout, Box (76, 6, 114, 18));
}

TEST (PanelLayoutTest, LowerRowPanelsAtTheDefaultSize)
{
    // Lower panels use a 5-pixel inset. The content width is 264, split into halves of 132 or
    // thirds of 88.
    const auto delay = panelLayout::delay (274, 297);
    EXPECT_EQ (delay.title, Box (5, 5, 202, 18));
    EXPECT_EQ (delay.enable, Box (207, 5, 62, 18));
    EXPECT_EQ (delay.mode, Box (5, 27, 186, 22));
    // MODE (186) + gap (6) + DIVISION (72) = 264.
    EXPECT_EQ (delay.division, Box (197, 27, 72, 22));
    EXPECT_EQ (delay.time, Box (5, 55, 132, 80));
    EXPECT_EQ (delay.feedback, Box (137, 55, 132, 80));
    EXPECT_EQ (delay.tone, Box (5, 141, 88, 60));
    EXPECT_EQ (delay.duck, Box (93, 141, 88, 60));
    EXPECT_EQ (delay.width, Box (181, 141, 88, 60));
    EXPECT_EQ (delay.pingPong, Box (5, 207, 132, 22));
    EXPECT_EQ (delay.sync, Box (137, 207, 132, 22));
    // Rows fall at 5, 27, 55, 141, 207 and 233. REVERSE ends at 255.
    EXPECT_EQ (delay.reverse, Box (5, 233, 132, 22));

    const auto dual = panelLayout::dual (274, 297);
    // Without a selector row, the knobs start right under the header at 27.
    EXPECT_EQ (dual.detune, Box (5, 27, 132, 80));
    EXPECT_EQ (dual.width, Box (137, 27, 132, 80));
    EXPECT_EQ (dual.drift, Box (5, 113, 132, 60));
    EXPECT_EQ (dual.delay, Box (137, 113, 132, 60));
    EXPECT_EQ (dual.tone, Box (5, 179, 132, 60));
    EXPECT_EQ (dual.humanize, Box (137, 179, 132, 60));

    const auto motion = panelLayout::motion (274, 297);
    EXPECT_EQ (motion.type, Box (5, 27, 182, 22));
    EXPECT_EQ (motion.sync, Box (193, 27, 76, 22));
    EXPECT_EQ (motion.scope, Box (5, 55, 264, 36));
    EXPECT_EQ (motion.rate, Box (5, 97, 132, 80));
    EXPECT_EQ (motion.depth, Box (137, 97, 132, 80));
    EXPECT_EQ (motion.shape, Box (5, 183, 88, 60));
    // The target list is inset 2 inside its 176-pixel caption column, which starts at 93, next to
    // SHAPE. The caption ends at 243, level with SHAPE's bottom.
    EXPECT_EQ (motion.target, Box (95, 193, 172, 22));
    EXPECT_EQ (motion.targetCaption, Box (93, 225, 176, 18));

    const auto dynamics = panelLayout::dynamics (274, 297);
    EXPECT_EQ (dynamics.threshold, Box (5, 27, 132, 80));
    EXPECT_EQ (dynamics.release, Box (137, 113, 132, 60));
    EXPECT_EQ (dynamics.gate, Box (5, 179, 132, 60));
    EXPECT_EQ (dynamics.makeup, Box (137, 179, 132, 60));

    const auto master = panelLayout::master (274, 297);
    EXPECT_EQ (master.style, Box (5, 27, 264, 22));
    EXPECT_EQ (master.saturate, Box (5, 55, 132, 80));
    EXPECT_EQ (master.width, Box (137, 55, 132, 80));
    EXPECT_EQ (master.glue, Box (5, 141, 132, 60));
    EXPECT_EQ (master.depth, Box (137, 141, 132, 60));

    // The last rows fit the lower panels whole, inside their inset.
    for (const auto& [box, height] : { std::pair { dual.humanize, 60 }, std::pair { dynamics.makeup, 60 }, std::pair { master.depth, 60 }, std::pair { delay.reverse, 22 }, std::pair { motion.shape, 60 } })
    {
        EXPECT_EQ (box.getHeight(), height);
        EXPECT_LE (box.getBottom(), 297 - 5);
    }
}

TEST (PanelLayoutTest, OnAVeryNarrowPanelTheSwitchTakesWhatIsLeftOfTheHeader)
{
    // Content is 38 wide, too narrow for the 62-pixel switch. The switch shrinks to the whole
    // width and the title gets none.
    const auto filter = panelLayout::filter (50, 300);
    EXPECT_EQ (filter.title.getWidth(), 0);
    EXPECT_EQ (filter.enable, Box (6, 6, 38, 18));

    // Rows are clamped at what is left: a short panel ends its rows at its bottom.
    const auto shortDelay = panelLayout::delay (274, 60);
    EXPECT_LE (shortDelay.pingPong.getBottom(), 55);
    EXPECT_GE (shortDelay.pingPong.getHeight(), 0);
    EXPECT_LE (shortDelay.reverse.getBottom(), 55);
    EXPECT_GE (shortDelay.reverse.getHeight(), 0);
}
