#pragma once

#include "ui/Typography.h"

#include <juce_graphics/juce_graphics.h>

/** Where each panel's widgets go for a panel of a given size. Upper-row panels work inside their
    bounds inset by 6, lower-row panels inset by 5. Every row is taken from the top of what is left
    and clamped at what is left. */
namespace panelLayout
{
using Box = juce::Rectangle<int>;

inline constexpr int upperInset = 6, lowerInset = 5;
inline constexpr int headerHeight = veltrane::typography::lineHeight, switchWidth = 62;
/** The caption strip under a knob (RuzeKnob::captionRow), for a caption drawn apart. */
inline constexpr int smallCaptionHeight = veltrane::typography::lineHeight;
/** Rows: a list or a switch; a large knob and a small one with their captions. */
inline constexpr int listHeight = 22, knobHeight = 80, smallKnobHeight = 60;
/** The height the EQ and MIX panels' controls need, PRESENCE and KILL DRY included: the panels
    above the SPACE strip are never cut shorter. */
inline constexpr int eqContentHeight = 282;
/** What the SPACE strip needs, and the most it takes when the window has room to spare. */
inline constexpr int spaceMinHeight = 182, spaceMaxHeight = 190;

/** Cuts a panel's content area into rows from the top. */
class Rows
{
public:
    Rows (int width, int height, int inset);

    int contentWidth() const noexcept { return content; }
    int x() const noexcept { return left; }

    void gap (int height) { area.removeFromTop (height); }
    Box row (int height) { return area.removeFromTop (height); }
    /** The header row: the title, and the enable switch in its last 62 pixels when there is one
        (room for its track and "OFF"). */
    void header (Box& title, Box* enable);
    /** A row split into the left half (integer) and the rest. */
    void halves (int height, Box& leftBox, Box& rightBox);
    /** A row split into c/3, c/3 and the rest. */
    void thirds (int height, Box& first, Box& second, Box& third);
    Box remaining() const noexcept { return area; }

private:
    Box area;
    int content, left;
};

/** A list in a small knob's place: its caption in the bottom strip as a knob's, the list 22 high
    centred in the rest, 2 pixels in from each side. */
void listWithCaption (Box area, Box& list, Box& caption);

struct Filter
{
    Box title, enable, type, cutoff, resonance, drive, env, series;
};
struct Harmony
{
    Box title, trackedNote, enable, key, scale, voiceA, voiceB, levelA, levelB, spread, humanize;
    /** The tracking list where a small knob's dial would be, its caption below as a knob's is. */
    Box tracking, trackingCaption, formant;
};
struct Mix
{
    Box title, wet, dry, harmony, space, killDry;
};
struct EQ
{
    Box title, enable, preset, graph, low, mid, high;
    /** Under the line between MID and HIGH, as its band lies between theirs on the curve. */
    Box presence;
};
struct Output
{
    Box title, readout, inputMeter, outputMeter, gain, limiter, input, width;
};
struct Delay
{
    Box title, enable, mode, time, feedback, tone, duck, pingPong;
    Box division, width, sync, reverse;
};
struct Dual
{
    Box title, enable, detune, width, drift, delay, tone, humanize;
};
struct Motion
{
    Box title, enable, type, scope, rate, depth;
    /** SYNC beside the type list; the target list where a knob's dial would be, its caption below. */
    Box sync, shape, target, targetCaption;
};
struct Dynamics
{
    Box title, enable, threshold, ratio, attack, release, gate, makeup;
};
struct Space
{
    /** Two rows of three: DECAY, SIZE, DIFFUSION; SHIMMER, MOD and the FREEZE switch. */
    Box title, enable, decay, size, diffusion, shimmer, mod, freeze;
};
struct Master
{
    Box title, enable, style, saturate, width, glue, depth;
};

Filter filter (int width, int height);
Harmony harmony (int width, int height);
Mix mix (int width, int height);
EQ eq (int width, int height);
Output output (int width, int height);
Delay delay (int width, int height);
Dual dual (int width, int height);
Motion motion (int width, int height);
Dynamics dynamics (int width, int height);
Space space (int width, int height);
Master master (int width, int height);
} // namespace panelLayout
