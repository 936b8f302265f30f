#pragma once

#include <algorithm>

namespace veltrane
{
/** What the motion modulator moves: the items of `motion.target`, in their order. One list for
    every stage that applies the motion value. */
enum class MotionTarget
{
    filter = 0, // the filter cutoff
    harmonyPan, // no stage applies it
    delayFeedback,
    spaceDepth, // the reverb's decay and modulation
    shimmer, // the reverb's shimmer and modulation
    width // the stereo width of the mix
};

inline constexpr int numMotionTargets = 6;

constexpr MotionTarget motionTargetFromIndex (int index) noexcept
{
    return static_cast<MotionTarget> (std::clamp (index, 0, numMotionTargets - 1));
}

/** The motion modulator's output at one point of the chain. */
struct MotionState
{
    MotionTarget target = MotionTarget::filter;
    float value = 0.0f;
};

/** The motion over one block: its state at the end of the previous block and at the end of this
    one. A stage that follows it a few samples at a time hears the value glide between the two
    instead of stepping at the block boundary. */
struct MotionSpan
{
    MotionState start, end;

    /** A span that holds one state for the whole block (also what a stage sees right after a
        preparation or a reset). */
    static MotionSpan steady (MotionState state) noexcept { return { state, state }; }

    /** True when the block's motion is the same for `consumer` at its start and at its end. */
    bool isSteadyFor (MotionTarget consumer) const noexcept
    {
        const auto startsHere = start.target == consumer, endsHere = end.target == consumer;
        return startsHere == endsHere && (! endsHere || start.value == end.value);
    }

    /** The value `consumer` sees at the block's start and end (0 where it is not the target);
        in between it glides in a straight line, as at() gives it. */
    float startValueFor (MotionTarget consumer) const noexcept { return start.target == consumer ? start.value : 0.0f; }
    float endValueFor (MotionTarget consumer) const noexcept { return end.target == consumer ? end.value : 0.0f; }

    /** The motion as `consumer` sees it after `fraction` (0 to 1) of the block. While the target
        stays, its value glides from the start to the end; when the target moved, the stage it
        left sees the value glide to 0 and the stage it reached sees it glide up from 0. At
        fraction 1 this is exactly the end state (for the stage it left, its value 0). */
    MotionState at (MotionTarget consumer, float fraction) const noexcept
    {
        if (fraction >= 1.0f)
            return start.target != end.target && consumer == start.target ? MotionState { start.target, 0.0f } : end;
        if (start.target == end.target)
            return { end.target, start.value + (end.value - start.value) * fraction };
        if (consumer == end.target)
            return { end.target, end.value * fraction };
        if (consumer == start.target)
            return { start.target, start.value * (1.0f - fraction) };
        return end;
    }
};
} // namespace veltrane
