#include "PanelLayouts.h"

#include <algorithm>

namespace panelLayout
{
Rows::Rows (int width, int height, int inset)
    : area (juce::Rectangle<int> (0, 0, std::max (width, 0), std::max (height, 0)).reduced (inset))
    , content (std::max (width - 2 * inset, 0))
    , left (inset)
{
}

void Rows::header (Box& title, Box* enable)
{
    auto headerRow = row (headerHeight);
    if (enable != nullptr)
        *enable = headerRow.removeFromRight (switchWidth);
    title = headerRow;
}

void Rows::halves (int height, Box& leftBox, Box& rightBox)
{
    auto r = row (height);
    leftBox = r.removeFromLeft (content / 2);
    rightBox = r;
}

void Rows::thirds (int height, Box& first, Box& second, Box& third)
{
    auto r = row (height);
    first = r.removeFromLeft (content / 3);
    second = r.removeFromLeft (content / 3);
    third = r;
}

void listWithCaption (Box area, Box& list, Box& caption)
{
    caption = area.removeFromBottom (std::min (area.getHeight(), smallCaptionHeight));
    list = area.withSizeKeepingCentre (std::max (area.getWidth() - 4, 0), std::min (area.getHeight(), 18));
}

Filter filter (int width, int height)
{
    Rows rows (width, height, upperInset);
    Filter f;
    rows.header (f.title, &f.enable);
    f.type = rows.row (18);
    rows.gap (4);
    rows.halves (70, f.cutoff, f.resonance);
    rows.gap (4);
    rows.halves (50, f.drive, f.env);
    const auto c = rows.contentWidth();
    f.series = rows.row (20).withX (rows.x() + 2).withWidth (std::max (c - 4, 0));
    return f;
}

Harmony harmony (int width, int height)
{
    Rows rows (width, height, upperInset);
    Harmony h;
    rows.header (h.title, &h.enable);
    // The tracked note at the end of the title row, before the switch.
    h.trackedNote = h.title.removeFromRight (std::min (h.title.getWidth() / 2, 30));
    const auto c = rows.contentWidth();
    // Two boxes side by side with a small gap: the left one 2 narrower than half.
    const auto split = [c] (Box r, Box& leftBox, Box& rightBox)
    {
        leftBox = r.removeFromLeft (std::min (c, c / 2 - 2));
        rightBox = r.removeFromRight (std::min (r.getWidth(), c / 2));
    };
    split (rows.row (18), h.key, h.scale);
    rows.gap (3);
    split (rows.row (18), h.voiceA, h.voiceB);
    rows.gap (4);
    rows.halves (70, h.levelA, h.levelB);
    rows.gap (4);
    rows.halves (50, h.spread, h.humanize);
    rows.gap (4);
    // The list takes the room its longest choice ("Chord-Safe") needs; FORMANT the rest.
    h.formant = rows.row (50);
    listWithCaption (h.formant.removeFromLeft (std::min (h.formant.getWidth(), 90)), h.tracking, h.trackingCaption);
    return h;
}

Mix mix (int width, int height)
{
    Rows rows (width, height, upperInset);
    Mix m;
    rows.header (m.title, nullptr);
    rows.gap (4);
    m.wet = rows.row (80).withX (16).withWidth (std::max (rows.contentWidth() - 20, 0));
    rows.gap (4);
    rows.thirds (50, m.dry, m.harmony, m.space);
    rows.gap (4);
    m.killDry = rows.row (20);
    return m;
}

EQ eq (int width, int height)
{
    Rows rows (width, height, upperInset);
    EQ e;
    rows.header (e.title, &e.enable);
    rows.gap (2);
    e.preset = rows.row (18);
    rows.gap (4);
    e.graph = rows.row (55);
    rows.gap (4);
    rows.thirds (65, e.low, e.mid, e.high);
    rows.gap (4);
    const auto third = rows.contentWidth() / 3;
    e.presence = rows.row (48).withX (rows.x() + 2 * third - third / 2).withWidth (third);
    return e;
}

Output output (int width, int height)
{
    Rows rows (width, height, upperInset);
    Output o;
    const auto c = rows.contentWidth();
    auto headerRow = rows.row (headerHeight);
    o.title = headerRow.removeFromLeft (std::min (c, 55));
    o.readout = headerRow;
    rows.gap (4);

    // A meter strip in the last 78 pixels: IN 34 wide, OUT 38 wide (room for its scale).
    auto body = rows.remaining();
    const auto stripWidth = std::min (c, 78);
    const auto meterWidth = std::min (c, 36);
    auto strip = body.removeFromRight (stripWidth);
    o.inputMeter = strip.withX (strip.getX() + 1).withWidth (std::max (meterWidth - 2, 0));
    o.outputMeter = strip.withX (strip.getX() + meterWidth + 3).withWidth (std::max (stripWidth - meterWidth - 4, 0));

    auto controls = body.withWidth (std::max (c - stripWidth - 4, 0));
    o.gain = controls.removeFromTop (65);
    controls.removeFromTop (6);
    o.limiter = controls.removeFromTop (20);
    controls.removeFromTop (6);
    o.input = controls.removeFromTop (48);
    controls.removeFromTop (4);
    o.width = controls.removeFromTop (48);
    return o;
}

Delay delay (int width, int height)
{
    Rows rows (width, height, lowerInset);
    Delay d;
    rows.header (d.title, &d.enable);
    rows.gap (3);
    // The division list needs room for "1/8D"; the mode list keeps the rest for "Shimmer Echo".
    auto lists = rows.row (17);
    const auto c = rows.contentWidth();
    d.division = lists.removeFromRight (std::min (c, 60));
    lists.removeFromRight (std::min (lists.getWidth(), 4));
    d.mode = lists;
    rows.gap (4);
    rows.halves (62, d.time, d.feedback);
    rows.gap (4);
    rows.thirds (45, d.tone, d.duck, d.width);
    rows.gap (4);
    rows.halves (18, d.pingPong, d.sync);
    rows.gap (4);
    d.reverse = rows.row (18).withWidth (c / 2);
    return d;
}

Dual dual (int width, int height)
{
    Rows rows (width, height, lowerInset);
    Dual d;
    rows.header (d.title, &d.enable);
    rows.gap (4);
    rows.halves (62, d.detune, d.width);
    rows.gap (4);
    rows.halves (48, d.drift, d.delay);
    rows.gap (4);
    rows.halves (48, d.tone, d.humanize);
    return d;
}

Motion motion (int width, int height)
{
    Rows rows (width, height, lowerInset);
    Motion m;
    rows.header (m.title, &m.enable);
    rows.gap (3);
    m.type = rows.row (17);
    // SYNC's switch and caption need 64 pixels; the type list keeps the rest.
    m.sync = m.type.removeFromRight (std::min (m.type.getWidth(), 64));
    m.type.removeFromRight (std::min (m.type.getWidth(), 4));
    rows.gap (4);
    m.scope = rows.row (28);
    rows.gap (4);
    rows.halves (62, m.rate, m.depth);
    rows.gap (4);
    auto lastRow = rows.row (48);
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
    rows.halves (62, d.threshold, d.ratio);
    rows.gap (4);
    rows.halves (48, d.attack, d.release);
    rows.gap (4);
    rows.halves (48, d.gate, d.makeup);
    return d;
}

Space space (int width, int height)
{
    Rows rows (width, height, upperInset);
    Space s;
    rows.header (s.title, &s.enable);
    rows.gap (4);
    // Five knobs side by side, the last taking the remainder.
    auto knobs = rows.row (58);
    const auto fifth = rows.contentWidth() / 5;
    for (auto* box : { &s.decay, &s.size, &s.diffusion, &s.shimmer })
        *box = knobs.removeFromLeft (fifth);
    s.mod = knobs;
    rows.gap (4);
    s.freeze = rows.row (18).withWidth (std::min (rows.contentWidth(), 100));
    return s;
}

Master master (int width, int height)
{
    Rows rows (width, height, lowerInset);
    Master m;
    rows.header (m.title, &m.enable);
    rows.gap (3);
    m.style = rows.row (17);
    rows.gap (6);
    rows.halves (65, m.saturate, m.width);
    rows.gap (4);
    rows.halves (48, m.glue, m.depth);
    return m;
}
} // namespace panelLayout
