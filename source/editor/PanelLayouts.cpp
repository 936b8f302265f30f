/*
 * Computes each panel's widget rectangles from the panel's size alone. Every function makes a Rows
 * cutter over the inset area and takes the header, gaps and rows off the top in screen order. It
 * then splits rows into halves, thirds or fixed-width pieces. Widths are clamped at zero, and rows
 * past the bottom come back zero high, so a small panel yields empty boxes rather than negative
 * ones.
 */
#include "PanelLayouts.h"

#include <algorithm>

namespace panelLayout
{
// With width 200 and inset 6, content is 188 and left is 6; negative sizes clamp to zero first.
Rows::Rows (int width, int height, int inset)
    : area (juce::Rectangle<int> (0, 0, std::max (width, 0), std::max (height, 0)).reduced (inset))
    , content (std::max (width - 2 * inset, 0))
    , left (inset)
{
}

void Rows::header (Box& title, Box* enable)
{
    // The switch takes the row's last switchWidth pixels; without one the title spans the whole
    // row.
    auto headerRow = row (headerHeight);
    if (enable != nullptr)
        *enable = headerRow.removeFromRight (switchWidth);
    title = headerRow;
}

void Rows::halves (int height, Box& leftBox, Box& rightBox)
{
    auto r = row (height);
    // The left half rounds down and the right gets the odd pixel: a content width of 187 gives 93
    // and 94.
    leftBox = r.removeFromLeft (content / 2);
    rightBox = r;
}

void Rows::thirds (int height, Box& first, Box& second, Box& third)
{
    auto r = row (height);
    // Each third rounds down and the last takes the remainder: 188 gives 62, 62 and 64.
    first = r.removeFromLeft (content / 3);
    second = r.removeFromLeft (content / 3);
    third = r;
}

void listWithCaption (Box area, Box& list, Box& caption)
{
    // The caption comes off the bottom first, and the list is centred in what is left, at most 22
    // high and 4 narrower; a 104-wide area gives a 100-wide list.
    caption = area.removeFromBottom (std::min (area.getHeight(), smallCaptionHeight));
    list = area.withSizeKeepingCentre (std::max (area.getWidth() - 4, 0), std::min (area.getHeight(), listHeight));
}

Filter filter (int width, int height)
{
    Rows rows (width, height, upperInset);
    Filter f;
    rows.header (f.title, &f.enable);
    rows.gap (4);
    f.type = rows.row (listHeight);
    rows.gap (6);
    rows.halves (knobHeight, f.cutoff, f.resonance);
    rows.gap (6);
    rows.halves (smallKnobHeight, f.drive, f.env);
    rows.gap (6);
    const auto c = rows.contentWidth();
    // The series list starts 2 pixels in and is 4 narrower, so it sits centred in the content
    // width.
    f.series = rows.row (listHeight).withX (rows.x() + 2).withWidth (std::max (c - 4, 0));
    return f;
}

Harmony harmony (int width, int height)
{
    Rows rows (width, height, upperInset);
    Harmony h;
    rows.header (h.title, &h.enable);
    // The tracked note ("C#4") at the end of the title row, before the switch's status dot.
    h.trackedNote = h.title.removeFromRight (std::min (h.title.getWidth() / 2, 46)).withTrimmedRight (12);
    const auto c = rows.contentWidth();
    rows.gap (4);
    // The key ("C#") needs little; the scale list keeps the rest for "Harmonic Minor".
    auto keyRow = rows.row (listHeight);
    h.key = keyRow.removeFromLeft (std::min (c, 48));
    keyRow.removeFromLeft (std::min (keyRow.getWidth(), 4));
    h.scale = keyRow;
    rows.gap (4);
    auto voiceRow = rows.row (listHeight);
    // VOICE A takes half less 2 and VOICE B the right half: with c = 188 they are 92 and 94 wide
    // with a 2-pixel gap.
    h.voiceA = voiceRow.removeFromLeft (std::min (c, c / 2 - 2));
    h.voiceB = voiceRow.removeFromRight (std::min (voiceRow.getWidth(), c / 2));
    rows.gap (6);
    rows.halves (knobHeight, h.levelA, h.levelB);
    rows.gap (6);
    rows.halves (smallKnobHeight, h.spread, h.humanize);
    rows.gap (6);
    // The list takes the room its longest choice ("Chord-Safe") needs; FORMANT the rest.
    h.formant = rows.row (smallKnobHeight);
    // removeFromLeft shrinks formant in place, so FORMANT keeps whatever lies right of the
    // tracking list's 104 pixels.
    listWithCaption (h.formant.removeFromLeft (std::min (h.formant.getWidth(), 104)), h.tracking, h.trackingCaption);
    return h;
}

Mix mix (int width, int height)
{
    Rows rows (width, height, upperInset);
    Mix m;
    rows.header (m.title, nullptr);
    rows.gap (4);
    // WET gets its own 90-high row, 8 pixels in from each side.
    m.wet = rows.row (90).reduced (8, 0);
    rows.gap (6);
    rows.halves (smallKnobHeight, m.dry, m.harmony);
    rows.gap (4);
    // SPACE is centred at half the content width.
    m.space = rows.row (smallKnobHeight).withSizeKeepingCentre (rows.contentWidth() / 2, smallKnobHeight);
    rows.gap (6);
    m.killDry = rows.row (listHeight);
    return m;
}

EQ eq (int width, int height)
{
    Rows rows (width, height, upperInset);
    EQ e;
    rows.header (e.title, &e.enable);
    rows.gap (4);
    e.preset = rows.row (listHeight);
    rows.gap (4);
    e.graph = rows.row (80);
    rows.gap (6);
    rows.thirds (72, e.low, e.mid, e.high);
    rows.gap (4);
    // Wider than a third: "PRESENCE" is the longest caption.
    const auto third = rows.contentWidth() / 3;
    // PRESENCE is 88 wide and centred on the two-thirds line: with content 188 the third is 62, so
    // it starts 124 - 44 = 80 pixels from the left edge.
    e.presence = rows.row (smallKnobHeight).withX (rows.x() + 2 * third - 44).withWidth (88);
    return e;
}

Output output (int width, int height)
{
    Rows rows (width, height, upperInset);
    Output o;
    const auto c = rows.contentWidth();
    auto headerRow = rows.row (headerHeight);
    // With no enable switch here, the title takes up to 70 pixels and the gain read-out takes the
    // rest of the header row.
    o.title = headerRow.removeFromLeft (std::min (c, 70));
    o.readout = headerRow;
    rows.gap (4);

    // A meter strip in the last 92 pixels: IN and OUT 44 wide each, each with its own scale.
    auto body = rows.remaining();
    const auto stripWidth = std::min (c, 92);
    const auto meterWidth = std::min (c, 44);
    auto strip = body.removeFromRight (stripWidth);
    o.inputMeter = strip.withWidth (meterWidth);
    // OUT sits at the strip's right end and narrows only when the strip cannot fit two meters and
    // a 4-pixel gap: c = 92 gives both 44, while c = 60 leaves OUT 12 wide.
    const auto outputWidth = std::min (meterWidth, std::max (stripWidth - meterWidth - 4, 0));
    o.outputMeter = strip.withX (strip.getRight() - outputWidth).withWidth (outputWidth);

    // The controls column keeps the body's left edge and takes what the strip and a 4-pixel gap
    // leave, e.g. 188 - 92 - 4 = 92 wide.
    auto controls = body.withWidth (std::max (c - stripWidth - 4, 0));
    o.gain = controls.removeFromTop (knobHeight);
    controls.removeFromTop (6);
    o.limiter = controls.removeFromTop (listHeight);
    controls.removeFromTop (6);
    o.input = controls.removeFromTop (smallKnobHeight);
    controls.removeFromTop (6);
    o.width = controls.removeFromTop (smallKnobHeight);
    return o;
}

Delay delay (int width, int height)
{
    Rows rows (width, height, lowerInset);
    Delay d;
    rows.header (d.title, &d.enable);
    rows.gap (4);
    // The division list needs room for "1/8D"; the mode list keeps the rest for "Shimmer Echo".
    auto lists = rows.row (listHeight);
    const auto c = rows.contentWidth();
    // DIVISION takes up to 72 pixels on the right, then a 6-pixel gap, and MODE keeps the rest.
    d.division = lists.removeFromRight (std::min (c, 72));
    lists.removeFromRight (std::min (lists.getWidth(), 6));
    d.mode = lists;
    rows.gap (6);
    rows.halves (knobHeight, d.time, d.feedback);
    rows.gap (6);
    rows.thirds (smallKnobHeight, d.tone, d.duck, d.width);
    rows.gap (6);
    rows.halves (listHeight, d.pingPong, d.sync);
    rows.gap (4);
    // REVERSE sits alone under the left half, at the same c / 2 width as PING-PONG above it.
    d.reverse = rows.row (listHeight).withWidth (c / 2);
    return d;
}

Dual dual (int width, int height)
{
    Rows rows (width, height, lowerInset);
    Dual d;
    rows.header (d.title, &d.enable);
    rows.gap (4);
    rows.halves (knobHeight, d.detune, d.width);
    rows.gap (6);
    rows.halves (smallKnobHeight, d.drift, d.delay);
    rows.gap (6);
    rows.halves (smallKnobHeight, d.tone, d.humanize);
    return d;
}

Motion motion (int width, int height)
{
    Rows rows (width, height, lowerInset);
    Motion m;
    rows.header (m.title, &m.enable);
    rows.gap (4);
    m.type = rows.row (listHeight);
    // SYNC's switch and caption need 76 pixels; the type list keeps the rest.
    m.sync = m.type.removeFromRight (std::min (m.type.getWidth(), 76));
    // A further 6 pixels separate the type list from SYNC.
    m.type.removeFromRight (std::min (m.type.getWidth(), 6));
    rows.gap (6);
    m.scope = rows.row (36);
    rows.gap (6);
    rows.halves (knobHeight, m.rate, m.depth);
    rows.gap (6);
    auto lastRow = rows.row (smallKnobHeight);
    // SHAPE takes the first third, and the target list and its caption share the remaining two
    // thirds.
    m.shape = lastRow.removeFromLeft (rows.contentWidth() / 3);
    listWithCaption (lastRow, m.target, m.targetCaption);
    return m;
}

Dynamics dynamics (int width, int height)
{
    Rows rows (width, height, lowerInset);
    Dynamics d;
    rows.header (d.title, &d.enable);
    rows.gap (4);
    rows.halves (knobHeight, d.threshold, d.ratio);
    rows.gap (6);
    rows.halves (smallKnobHeight, d.attack, d.release);
    rows.gap (6);
    rows.halves (smallKnobHeight, d.gate, d.makeup);
    return d;
}

Space space (int width, int height)
{
    Rows rows (width, height, upperInset);
    Space s;
    rows.header (s.title, &s.enable);
    rows.gap (4);
    rows.thirds (72, s.decay, s.size, s.diffusion);
    rows.gap (4);
    rows.thirds (72, s.shimmer, s.mod, s.freeze);
    // The switch centred in the third knob's place.
    s.freeze = s.freeze.withSizeKeepingCentre (s.freeze.getWidth(), listHeight);
    return s;
}

Master master (int width, int height)
{
    Rows rows (width, height, lowerInset);
    Master m;
    rows.header (m.title, &m.enable);
    rows.gap (4);
    m.style = rows.row (listHeight);
    rows.gap (6);
    rows.halves (knobHeight, m.saturate, m.width);
    rows.gap (6);
    rows.halves (smallKnobHeight, m.glue, m.depth);
    return m;
}
} // namespace panelLayout
