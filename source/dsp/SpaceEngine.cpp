#include "SpaceEngine.h"

#include "FastMath.h"
#include "ReferenceRate.h"

#include <algorithm>
#include <cmath>

namespace simd = veltrane::simd;
namespace fastmath = veltrane::fastmath;

namespace
{
constexpr float twoPi = 6.283185307179586f;
constexpr double modulationHz = 0.5;

int scaledLength (int tuning, double sampleRate, float spread) noexcept
{
    const auto ratio = static_cast<float> (sampleRate / 44100.0);
    // The right side's spread is a time too: its samples at the reference rate, as many at any
    // other (the same at 48 kHz).
    const auto spreadHere = sampleRate == veltrane::referenceSampleRate ? spread : static_cast<float> (static_cast<double> (spread) * sampleRate / veltrane::referenceSampleRate);
    // At least one sample, so a very low rate never leaves an empty memory.
    return std::max (1, static_cast<int> (static_cast<float> (tuning) * ratio + spreadHere));
}
} // namespace

int SpaceEngine::combLength (int tuning, double rate, bool rightSide) noexcept
{
    return scaledLength (tuning, rate, rightSide ? combSpread : 0.0f);
}

int SpaceEngine::allPassLength (int tuning, double rate, bool rightSide) noexcept
{
    return scaledLength (tuning, rate, rightSide ? allPassSpread : 0.0f);
}

void SpaceEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;

    for (std::size_t k = 0; k < numCombs; ++k)
    {
        combsL[k].buffer.assign (static_cast<std::size_t> (combLength (combTunings[k], sampleRate, false)), 0.0f);
        combsR[k].buffer.assign (static_cast<std::size_t> (combLength (combTunings[k], sampleRate, true)), 0.0f);
        combsL[k].index = combsR[k].index = 0;
    }

    for (std::size_t k = 0; k < numAllPasses; ++k)
    {
        allPassesL[k].buffer.assign (static_cast<std::size_t> (allPassLength (allPassTunings[k], sampleRate, false)), 0.0f);
        allPassesR[k].buffer.assign (static_cast<std::size_t> (allPassLength (allPassTunings[k], sampleRate, true)), 0.0f);
        allPassesL[k].index = allPassesR[k].index = 0;
        allPassesL[k].feedback = allPassesR[k].feedback = 0.5f;
    }

    const auto shimmerLength = static_cast<std::size_t> (std::max (2, static_cast<int> (0.5 * sampleRate)));
    shimmerBufferL.assign (shimmerLength, 0.0f);
    shimmerBufferR.assign (shimmerLength, 0.0f);
    shimmerWritePosL = shimmerWritePosR = 0;
    shimmerReadPos = 0.0f;

    const auto glide = veltrane::LinearSmoother::samplesFor (glideSeconds, sampleRate);
    for (auto* smoother : { &decayTime, &roomSize, &modulationBase, &shimmerBase, &dampingBase, &freezeAmount })
        smoother->setRampLength (glide);
    snapPending = true;
}

void SpaceEngine::reset() noexcept
{
    snapPending = true;
    heldWithoutOffset = false;
    for (auto* bank : { &combsL, &combsR })
        for (auto& comb : *bank)
        {
            std::fill (comb.buffer.begin(), comb.buffer.end(), 0.0f);
            comb.index = 0;
            comb.filterStore = 0.0f;
        }

    for (auto* chain : { &allPassesL, &allPassesR })
        for (auto& allPass : *chain)
        {
            std::fill (allPass.buffer.begin(), allPass.buffer.end(), 0.0f);
            allPass.index = 0;
        }

    std::fill (shimmerBufferL.begin(), shimmerBufferL.end(), 0.0f);
    std::fill (shimmerBufferR.begin(), shimmerBufferR.end(), 0.0f);
    shimmerWritePosL = shimmerWritePosR = 0;
    shimmerReadPos = 0.0f;
    modPhase = {};
}

SpaceEngine::Base SpaceEngine::baseOf (const Settings& s) noexcept
{
    // The CORE sphere's height scales the decay from 0.125x to 1.875x, 1x at its middle.
    return { (11.2f * s.coreY + 0.8f) * s.decay / 6.4f,
             std::clamp (s.size + 0.6f * (s.shimmerY - 0.5f), 0.0f, 1.0f),
             s.modDepth + 0.6f * (s.shimmerX - 0.5f) + 0.4f * (s.coreZ - 0.5f),
             s.shimmer + 0.6f * (s.shimmerZ - 0.5f) + 0.3f * s.coreZ,
             0.8f - 0.6f * s.diffusion,
             s.freeze ? 1.0f : 0.0f };
}

float SpaceEngine::dampingPoleFor (float voicedPole, double rt60) noexcept
{
    const auto a0 = static_cast<double> (std::clamp (voicedPole, 0.0f, 0.99f));
    // Below a second the tail is short enough: a lighter damping keeps its top from dying in a
    // few passes, which would make the whole tail sound shorter than DECAY.
    if (rt60 < lightDampingBelow)
        return static_cast<float> (a0 * std::sqrt (std::max (rt60, 0.0) / lightDampingBelow));
    // (A decay a rounding above the voiced one is the voiced one.)
    if (rt60 <= dampingVoicedAt * (1.0 + 1.0e-6) || a0 <= 0.0)
        return static_cast<float> (a0);

    // |H|^2 = (1 - a)^2 / (1 - 2 a cos w + a^2). The pole whose loss at 4 kHz over its loss at
    // mid-band, R = |H(mid)|^2 / |H(4k)|^2, is the voiced pole's taken to the power
    // dampingVoicedAt / rt60, solves a^2 - 2 p a + 1 = 0 with p = (R cos w_mid - cos w_4k) / (R - 1).
    constexpr auto fullTurn = 2.0 * 3.141592653589793;
    const auto cMid = std::cos (fullTurn * midBandHz / veltrane::referenceSampleRate);
    const auto cHigh = std::cos (fullTurn * 4000.0 / veltrane::referenceSampleRate);
    const auto voicedRatio = (1.0 - 2.0 * a0 * cHigh + a0 * a0) / (1.0 - 2.0 * a0 * cMid + a0 * a0);
    const auto ratio = std::pow (voicedRatio, dampingVoicedAt / rt60);
    if (ratio <= 1.0 + 1.0e-9)
        return 0.0f;
    const auto p = (ratio * cMid - cHigh) / (ratio - 1.0);
    return static_cast<float> (std::clamp (p - std::sqrt (std::max (p * p - 1.0, 0.0)), 0.0, a0));
}

SpaceEngine::Controls SpaceEngine::controlsFor (const Base& base, veltrane::MotionState motion, double rate) noexcept
{
    auto decay = std::clamp (base.decayTime, 0.1f, 20.0f);
    auto modulation = base.modulation;
    auto shimmer = base.shimmer;

    if (motion.target == veltrane::MotionTarget::spaceDepth)
    {
        decay = std::clamp (decay * (1.0f + 0.3f * motion.value), 0.1f, 20.0f);
        modulation += 0.1f * std::abs (motion.value);
    }
    else if (motion.target == veltrane::MotionTarget::shimmer)
    {
        shimmer += 0.25f * motion.value;
        modulation += 0.1f * std::abs (motion.value);
    }

    shimmer = std::clamp (shimmer, 0.0f, 1.0f);
    modulation = std::clamp (modulation, 0.0f, 1.0f);

    // Each comb loses 60 dB over the decay time, whatever its length, and makes up what its
    // damping low-pass takes at mid-band (at the reference rate: the corner is the same at
    // every rate). Without a sample rate yet there is no feedback.
    const auto rt60 = static_cast<double> (decay) * (0.7 + 0.3 * static_cast<double> (base.roomSize) / static_cast<double> (defaultRoomSize));
    const auto pole = static_cast<double> (dampingPoleFor (base.damping, rt60));
    const auto w = 2.0 * 3.141592653589793 * midBandHz / veltrane::referenceSampleRate;
    const auto dampingGain = (1.0 - pole) / std::sqrt (1.0 - 2.0 * pole * std::cos (w) + pole * pole);
    const auto frozen = std::clamp (base.freeze, 0.0f, 1.0f);

    Controls controls { decay, base.roomSize, modulation * (1.0f - frozen), shimmer, {}, 0.0f, 1.0f - frozen, 0.0f };
    auto mostKept = 0.0f;
    for (std::size_t k = 0; k < 2 * numCombs; ++k)
    {
        const auto seconds = combSeconds (combTunings[k % numCombs], k >= numCombs);
        const auto normal = rate > 0.0 && rt60 > 0.0 ? std::min (static_cast<float> (std::pow (10.0, -3.0 * seconds / rt60) / dampingGain), maxCombFeedback) : 0.0f;
        controls.combFeedback[k] = normal + frozen * (1.0f - normal);
        mostKept = std::max (mostKept, normal);
    }
    // A comb's lows build up by 1 / (1 - feedback), and the coupling passes them on from comb to
    // comb: past feedback 0.98 it shrinks with 1 - feedback, so that the chain never amplifies.
    controls.coupling = 0.005f * controls.modulation * std::min (1.0f, (1.0f - mostKept) / 0.02f);
    controls.damping = veltrane::onePolePoleFor (static_cast<float> (pole), rate) * (1.0f - frozen);
    return controls;
}

SpaceEngine::Controls SpaceEngine::computeControls (const Settings& s, double rate) noexcept
{
    return controlsFor (baseOf (s), s.motion.end, rate);
}

void SpaceEngine::process (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    if (left == nullptr || numSamples <= 0 || sampleRate <= 0.0 || shimmerBufferL.empty() || combsL[0].buffer.empty())
        return;

    const auto base = baseOf (settings);
    if (snapPending)
    {
        decayTime.snapTo (base.decayTime);
        roomSize.snapTo (base.roomSize);
        modulationBase.snapTo (base.modulation);
        shimmerBase.snapTo (base.shimmer);
        dampingBase.snapTo (base.damping);
        freezeAmount.snapTo (base.freeze);
        lastControls = controlsFor (base, settings.motion.start, sampleRate);
        controlsCurrent = false;
        snapPending = false;
    }
    else
    {
        decayTime.setTarget (base.decayTime);
        roomSize.setTarget (base.roomSize);
        modulationBase.setTarget (base.modulation);
        shimmerBase.setTarget (base.shimmer);
        dampingBase.setTarget (base.damping);
        freezeAmount.setTarget (base.freeze);
    }

    const auto gliding = decayTime.isRamping() || roomSize.isRamping() || modulationBase.isRamping() || shimmerBase.isRamping()
                         || dampingBase.isRamping() || freezeAmount.isRamping() || ! settings.motion.isSteadyFor (veltrane::MotionTarget::spaceDepth)
                         || ! settings.motion.isSteadyFor (veltrane::MotionTarget::shimmer);
    // Once fully frozen, each comb's memory loses its mean: the loop repeats it unchanged, and
    // a mean caught in it would be a steady offset for as long as the freeze lasts.
    if (base.freeze < 1.0f)
        heldWithoutOffset = false;
    else if (! gliding && ! heldWithoutOffset)
    {
        removeHeldOffset();
        heldWithoutOffset = true;
    }

    if (gliding)
    {
        processGliding (left, right, numSamples, settings);
        return;
    }

    // The controls take a few powers and cosines: worked out again only when what they follow
    // moved. Only a motion on the space's depth or its shimmer moves them.
    const auto motionActs = settings.motion.end.target == veltrane::MotionTarget::spaceDepth || settings.motion.end.target == veltrane::MotionTarget::shimmer;
    const auto motion = motionActs ? settings.motion.end : veltrane::MotionState {};
    const auto same = [] (const Base& a, const Base& b)
    {
        return a.decayTime == b.decayTime && a.roomSize == b.roomSize && a.modulation == b.modulation && a.shimmer == b.shimmer
               && a.damping == b.damping && a.freeze == b.freeze;
    };
    if (! (controlsCurrent && same (base, controlsBase) && motion.target == controlsMotion.target && motion.value == controlsMotion.value))
    {
        lastControls = controlsFor (base, motion, sampleRate);
        controlsBase = base;
        controlsMotion = motion;
        controlsCurrent = true;
    }
    const auto& controls = lastControls;
    for (auto* bank : { &combsL, &combsR })
        for (std::size_t k = 0; k < numCombs; ++k)
        {
            (*bank)[k].feedback = controls.combFeedback[k + (bank == &combsR ? numCombs : 0)];
            (*bank)[k].damping = controls.damping;
        }

    const ChunkControls chunkControls { veltrane::PhaseRamp::stepFor (modulationHz / sampleRate),
                                        controls.coupling,
                                        0.4f * controls.shimmer,
                                        controls.inputScale,
                                        controls.shimmer > 0.001f };

    for (int start = 0; start < numSamples; start += maxChunk)
        processChunk (left + start, right != nullptr ? right + start : nullptr, std::min (maxChunk, numSamples - start), chunkControls);
}

void SpaceEngine::removeHeldOffset() noexcept
{
    for (auto* bank : { &combsL, &combsR })
        for (auto& comb : *bank)
        {
            auto sum = 0.0;
            for (const auto v : comb.buffer)
                sum += static_cast<double> (v);
            const auto mean = static_cast<float> (sum / static_cast<double> (comb.buffer.size()));
            for (auto& v : comb.buffer)
                v -= mean;
        }
}

void SpaceEngine::processGliding (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    const auto target = [&settings]
    {
        // The stage the motion acts on here: where it ends, or where it was if it left.
        using veltrane::MotionTarget;
        const auto acts = [] (MotionTarget t)
        { return t == MotionTarget::spaceDepth || t == MotionTarget::shimmer; };
        return acts (settings.motion.end.target) || ! acts (settings.motion.start.target) ? settings.motion.end.target : settings.motion.start.target;
    }();
    const auto exact = baseOf (settings);

    for (int done = 0; done < numSamples;)
    {
        const auto length = std::min (controlStep, numSamples - done);

        // The controls of the step's last sample, reached in a straight line from those of the
        // step before.
        for (auto* smoother : { &decayTime, &roomSize, &modulationBase, &shimmerBase, &dampingBase, &freezeAmount })
            smoother->skip (length);
        const auto current = [] (const veltrane::LinearSmoother& smoother, float settled)
        { return smoother.isRamping() ? smoother.getCurrent() : settled; };
        const Base base { current (decayTime, exact.decayTime), current (roomSize, exact.roomSize), current (modulationBase, exact.modulation), current (shimmerBase, exact.shimmer), current (dampingBase, exact.damping), current (freezeAmount, exact.freeze) };
        const auto motion = settings.motion.at (target, static_cast<float> (done + length) / static_cast<float> (numSamples));
        const auto controls = controlsFor (base, motion, sampleRate);

        for (int i = 0; i < length; ++i)
        {
            const auto k = static_cast<std::size_t> (i);
            const auto t = static_cast<float> (i + 1) / static_cast<float> (length);
            for (std::size_t c = 0; c < 2 * numCombs; ++c)
                stepFeedback[k * 2 * numCombs + c] = lastControls.combFeedback[c] + t * (controls.combFeedback[c] - lastControls.combFeedback[c]);
            stepDamping[k] = lastControls.damping + t * (controls.damping - lastControls.damping);
            stepInputScale[k] = lastControls.inputScale + t * (controls.inputScale - lastControls.inputScale);
            stepModScale[k] = lastControls.coupling + t * (controls.coupling - lastControls.coupling);
            stepShimmerGain[k] = 0.4f * (lastControls.shimmer + t * (controls.shimmer - lastControls.shimmer));
        }

        const ChunkControls chunkControls { veltrane::PhaseRamp::stepFor (modulationHz / sampleRate),
                                            controls.coupling,
                                            0.4f * controls.shimmer,
                                            controls.inputScale,
                                            controls.shimmer > 0.001f || lastControls.shimmer > 0.001f };
        const GlidingControls glidingControls { stepFeedback.data(), stepInputScale.data(), stepDamping.data(), stepModScale.data(), stepShimmerGain.data() };
        processChunk (left + done, right != nullptr ? right + done : nullptr, length, chunkControls, &glidingControls);

        lastControls = controls;
        controlsCurrent = false;
        done += length;
    }

    for (auto* bank : { &combsL, &combsR })
        for (std::size_t k = 0; k < numCombs; ++k)
        {
            (*bank)[k].feedback = lastControls.combFeedback[k + (bank == &combsR ? numCombs : 0)];
            (*bank)[k].damping = lastControls.damping;
        }
}

void SpaceEngine::processChunk (float* left, float* right, int numSamples, const ChunkControls& controls, const GlidingControls* gliding) noexcept
{
    using simd::Float4;
    auto* x = chunkInput.data();
    auto* m = chunkModulation.data();

    // Both sides get the same mono input; the oscillator phase moves exactly as one sample at a
    // time would move it, and the sines of the phases are then taken together.
    const auto* inR = right != nullptr ? right : left;
    if (gliding != nullptr)
        for (int i = 0; i < numSamples; ++i)
            x[i] = inputGain * gliding->inputScale[i] * (left[i] + inR[i]);
    else
    {
        const auto gain = inputGain * controls.inputScale;
        for (int i = 0; i < numSamples; ++i)
            x[i] = gain * (left[i] + inR[i]);
    }
    modPhase.fill (controls.modStep, twoPi, m, numSamples);
    // The modulation recirculates in the combs, where even a steady error of a few parts in
    // 10^7 in its sine would add up: the sine is taken to float precision.
    fastmath::preciseSin (m, m, numSamples);
    if (gliding != nullptr)
        for (int i = 0; i < numSamples; ++i)
            m[i] *= gliding->modScale[i];
    else
        for (int i = 0; i < numSamples; ++i)
            m[i] *= controls.modScale;

    processCombBank (combsL, x, m, 1.0f, chunkLeft.data(), numSamples, gliding);
    processCombBank (combsR, x, m, -1.0f, chunkRight.data(), numSamples, gliding);
    processAllPassChain (allPassesL, chunkLeft.data(), numSamples);
    processAllPassChain (allPassesR, chunkRight.data(), numSamples);

    if (! controls.shimmerOn)
        recordShimmer (numSamples);
    else if (gliding != nullptr)
        addShimmerGliding (numSamples, gliding->shimmerGain);
    else
        addShimmer (numSamples, controls.shimmerGain);

    std::copy (chunkLeft.begin(), chunkLeft.begin() + numSamples, left);
    if (right != nullptr)
        std::copy (chunkRight.begin(), chunkRight.begin() + numSamples, right);
}

void SpaceEngine::addShimmer (int numSamples, float gain) noexcept
{
    // The read head moves two samples per sample from position 0, so it only ever stands on
    // whole samples and its interpolation weight on the next sample is always zero.
    const auto length = static_cast<int> (shimmerBufferL.size());
    auto readPos = static_cast<int> (shimmerReadPos);
    auto* ringL = shimmerBufferL.data();
    auto* ringR = shimmerBufferR.data();
    auto* yL = chunkLeft.data();
    auto* yR = chunkRight.data();

    for (int i = 0; i < numSamples;)
    {
        // A stretch in which neither head wraps (the reads, two loads of four per four samples,
        // stay inside the ring) and no read lands on a sample written in the stretch (the read
        // head, behind the write head, catches up with it by one sample per sample): its reads
        // are all of older samples, so they can go first, four at a time.
        auto stretch = std::min ({ numSamples - i, length - shimmerWritePosL, length - shimmerWritePosR, (length - 2 - readPos) / 2 });
        for (const auto writePos : { shimmerWritePosL, shimmerWritePosR })
            if (const auto lead = writePos - readPos - 2; lead >= 0)
                stretch = std::min (stretch, (lead + 1) / 2);
        stretch -= stretch % 4;

        if (stretch == 0)
        {
            ringL[shimmerWritePosL] = yL[i];
            ringR[shimmerWritePosR] = yR[i];
            readPos += 2;
            if (readPos >= length)
                readPos -= length;
            yL[i] += gain * ringL[readPos];
            yR[i] += gain * ringR[readPos];
            if (++shimmerWritePosL >= length)
                shimmerWritePosL = 0;
            if (++shimmerWritePosR >= length)
                shimmerWritePosR = 0;
            ++i;
            continue;
        }

        const auto g = simd::Float4::broadcast (gain);
        for (int j = 0; j < stretch; j += 4)
        {
            const auto* fromL = ringL + readPos + 2 + 2 * j;
            const auto* fromR = ringR + readPos + 2 + 2 * j;
            const auto sL = simd::evenLanes (simd::Float4::load (fromL), simd::Float4::load (fromL + 4));
            const auto sR = simd::evenLanes (simd::Float4::load (fromR), simd::Float4::load (fromR + 4));
            const auto l = simd::Float4::load (yL + i + j), r = simd::Float4::load (yR + i + j);
            l.store (ringL + shimmerWritePosL + j);
            r.store (ringR + shimmerWritePosR + j);
            (l + g * sL).store (yL + i + j);
            (r + g * sR).store (yR + i + j);
        }
        readPos += 2 * stretch;
        shimmerWritePosL += stretch;
        shimmerWritePosR += stretch;
        if (shimmerWritePosL >= length)
            shimmerWritePosL = 0;
        if (shimmerWritePosR >= length)
            shimmerWritePosR = 0;
        i += stretch;
    }
    shimmerReadPos = static_cast<float> (readPos);
}

void SpaceEngine::recordShimmer (int numSamples) noexcept
{
    const auto length = static_cast<int> (shimmerBufferL.size());
    for (int i = 0; i < numSamples; ++i)
    {
        shimmerBufferL[static_cast<std::size_t> (shimmerWritePosL)] = chunkLeft[static_cast<std::size_t> (i)];
        shimmerBufferR[static_cast<std::size_t> (shimmerWritePosR)] = chunkRight[static_cast<std::size_t> (i)];
        if (++shimmerWritePosL >= length)
            shimmerWritePosL = 0;
        if (++shimmerWritePosR >= length)
            shimmerWritePosR = 0;
    }
}

void SpaceEngine::addShimmerGliding (int numSamples, const float* gains) noexcept
{
    // One sample at a time, as addShimmer's single steps: write, move the read head two on, read.
    const auto length = static_cast<int> (shimmerBufferL.size());
    auto readPos = static_cast<int> (shimmerReadPos);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto k = static_cast<std::size_t> (i);
        shimmerBufferL[static_cast<std::size_t> (shimmerWritePosL)] = chunkLeft[k];
        shimmerBufferR[static_cast<std::size_t> (shimmerWritePosR)] = chunkRight[k];
        readPos += 2;
        if (readPos >= length)
            readPos -= length;
        chunkLeft[k] += gains[i] * shimmerBufferL[static_cast<std::size_t> (readPos)];
        chunkRight[k] += gains[i] * shimmerBufferR[static_cast<std::size_t> (readPos)];
        if (++shimmerWritePosL >= length)
            shimmerWritePosL = 0;
        if (++shimmerWritePosR >= length)
            shimmerWritePosR = 0;
    }
    shimmerReadPos = static_cast<float> (readPos);
}

namespace
{
using simd::Float4;

template <bool subtract>
Float4 combInput (Float4 x, Float4 m, Float4 sum) noexcept
{
    return subtract ? x - m * sum : x + m * sum;
}

/** Four samples of four combs, whose memories start at `a0..a3`: each comb's input is the
    common input plus or minus m times the running sum of the outputs before it. `step (o, in, j)`
    runs the damping low-pass of sample j over the four combs' outputs `o` and returns what they
    write back for their inputs `in`. */
template <bool subtract, typename Step>
inline void combQuadWith (float* a0, float* a1, float* a2, float* a3, Float4 x, Float4 m, Float4& sum, Step&& step) noexcept
{
    // Rows: one comb, four samples.
    auto o0 = Float4::load (a0), o1 = Float4::load (a1), o2 = Float4::load (a2), o3 = Float4::load (a3);
    auto in0 = combInput<subtract> (x, m, sum);
    sum = sum + o0;
    auto in1 = combInput<subtract> (x, m, sum);
    sum = sum + o1;
    auto in2 = combInput<subtract> (x, m, sum);
    sum = sum + o2;
    auto in3 = combInput<subtract> (x, m, sum);
    sum = sum + o3;

    // Rows: one sample, four combs; the damping low-passes step through the four samples.
    simd::transpose (o0, o1, o2, o3);
    simd::transpose (in0, in1, in2, in3);
    auto w0 = step (o0, in0, 0);
    auto w1 = step (o1, in1, 1);
    auto w2 = step (o2, in2, 2);
    auto w3 = step (o3, in3, 3);

    simd::transpose (w0, w1, w2, w3);
    w0.store (a0);
    w1.store (a1);
    w2.store (a2);
    w3.store (a3);
}

/** combQuadWith with one feedback and damping for the four samples. */
template <bool subtract>
inline void combQuad (float* a0, float* a1, float* a2, float* a3, Float4 x, Float4 m, Float4& sum, Float4& store, Float4 oneMinusDamping, Float4 damping, Float4 feedback) noexcept
{
    combQuadWith<subtract> (a0, a1, a2, a3, x, m, sum, [&store, oneMinusDamping, damping, feedback] (Float4 o, Float4 in, int) noexcept
                            {
                                store = o * oneMinusDamping + store * damping;
                                return in + store * feedback; });
}

/** combQuadWith with a feedback (per comb: `feedback` holds numCombs values per sample, from
    the quad's first comb on) and a damping of its own for each of the four samples, as while
    they glide. */
template <bool subtract>
inline void combQuadGliding (float* a0, float* a1, float* a2, float* a3, Float4 x, Float4 m, Float4& sum, Float4& store, const float* feedback, const float* damping) noexcept
{
    combQuadWith<subtract> (a0, a1, a2, a3, x, m, sum, [&store, feedback, damping] (Float4 o, Float4 in, int j) noexcept
                            {
                                const auto d = Float4::broadcast (damping[j]);
                                store = o * Float4::broadcast (1.0f - damping[j]) + store * d;
                                return in + store * Float4::load (feedback + j * 2 * SpaceEngine::numCombs); });
}

/** The comb bank over a chunk; while `glide`, feedback and damping come per sample from the
    two arrays instead of from the combs. */
template <bool subtract, bool glide, std::size_t numCombs>
void runCombBank (std::array<SpaceEngine::CombFilter, numCombs>& bank, const float* x, const float* m, float* sum, int numSamples, const float* feedbackValues, const float* dampingValues) noexcept
{
    static_assert (numCombs == 8);

    // A comb reads its oldest sample and writes the new one in the same place, so within a
    // stretch in which no comb wraps around every read is of data from before the stretch. The
    // reads and the running sums then go four samples at a time, and only the damping
    // low-passes step sample by sample, four combs side by side.
    alignas (16) std::array<float, numCombs> stores, oneMinusDamping, damping, feedback;
    for (std::size_t k = 0; k < numCombs; ++k)
    {
        stores[k] = bank[k].filterStore;
        oneMinusDamping[k] = 1.0f - bank[k].damping;
        damping[k] = bank[k].damping;
        feedback[k] = bank[k].feedback;
    }
    const auto c1Low = Float4::load (oneMinusDamping.data()), c1High = Float4::load (oneMinusDamping.data() + 4);
    const auto dLow = Float4::load (damping.data()), dHigh = Float4::load (damping.data() + 4);
    const auto fbLow = Float4::load (feedback.data()), fbHigh = Float4::load (feedback.data() + 4);

    for (int done = 0; done < numSamples;)
    {
        auto length = numSamples - done;
        std::array<float*, numCombs> at;
        for (std::size_t k = 0; k < numCombs; ++k)
        {
            length = std::min (length, static_cast<int> (bank[k].buffer.size()) - bank[k].index);
            at[k] = bank[k].buffer.data() + bank[k].index;
        }

        auto storeLow = Float4::load (stores.data()), storeHigh = Float4::load (stores.data() + 4);
        auto *p0 = at[0], *p1 = at[1], *p2 = at[2], *p3 = at[3], *p4 = at[4], *p5 = at[5], *p6 = at[6], *p7 = at[7];
        const auto *xAt = x + done, *mAt = m + done;
        auto* si = sum + done;
        int i = 0;
        for (; i + 4 <= length; i += 4)
        {
            const auto xv = Float4::load (xAt + i), mv = Float4::load (mAt + i);
            auto s = Float4::zero();
            if constexpr (glide)
            {
                const auto* fbAt = feedbackValues + (done + i) * 2 * static_cast<int> (numCombs);
                const auto* dAt = dampingValues + done + i;
                combQuadGliding<subtract> (p0 + i, p1 + i, p2 + i, p3 + i, xv, mv, s, storeLow, fbAt, dAt);
                combQuadGliding<subtract> (p4 + i, p5 + i, p6 + i, p7 + i, xv, mv, s, storeHigh, fbAt + 4, dAt);
            }
            else
            {
                combQuad<subtract> (p0 + i, p1 + i, p2 + i, p3 + i, xv, mv, s, storeLow, c1Low, dLow, fbLow);
                combQuad<subtract> (p4 + i, p5 + i, p6 + i, p7 + i, xv, mv, s, storeHigh, c1High, dHigh, fbHigh);
            }
            s.store (si + i);
        }
        storeLow.store (stores.data());
        storeHigh.store (stores.data() + 4);

        // The last few samples of the stretch one at a time, in the comb-by-comb order.
        for (; i < length; ++i)
        {
            const auto xi = x[done + i], mi = m[done + i];
            auto s = 0.0f;
            for (std::size_t k = 0; k < numCombs; ++k)
            {
                const auto in = subtract ? xi - mi * s : xi + mi * s;
                const auto out = at[k][i];
                if constexpr (glide)
                {
                    const auto d = dampingValues[done + i];
                    stores[k] = out * (1.0f - d) + stores[k] * d;
                    at[k][i] = in + stores[k] * feedbackValues[(done + i) * 2 * static_cast<int> (numCombs) + static_cast<int> (k)];
                }
                else
                {
                    stores[k] = out * oneMinusDamping[k] + stores[k] * damping[k];
                    at[k][i] = in + stores[k] * feedback[k];
                }
                s += out;
            }
            sum[done + i] = s;
        }

        for (auto& comb : bank)
            if ((comb.index += length) >= static_cast<int> (comb.buffer.size()))
                comb.index = 0;
        done += length;
    }

    for (std::size_t k = 0; k < numCombs; ++k)
        bank[k].filterStore = stores[k];
}
} // namespace

void SpaceEngine::processCombBank (std::array<CombFilter, numCombs>& bank, const float* x, const float* m, float sign, float* sum, int numSamples, const GlidingControls* gliding) noexcept
{
    if (gliding != nullptr)
    {
        if (sign < 0.0f)
            runCombBank<true, true> (bank, x, m, sum, numSamples, gliding->combFeedback + numCombs, gliding->damping);
        else
            runCombBank<false, true> (bank, x, m, sum, numSamples, gliding->combFeedback, gliding->damping);
        return;
    }

    if (sign < 0.0f)
        runCombBank<true, false> (bank, x, m, sum, numSamples, nullptr, nullptr);
    else
        runCombBank<false, false> (bank, x, m, sum, numSamples, nullptr, nullptr);
}

void SpaceEngine::processAllPassChain (std::array<AllPassFilter, numAllPasses>& chain, float* samples, int numSamples) noexcept
{
    using simd::Float4;

    // As with the combs: inside a stretch where no all-pass wraps, each reads data from before
    // the stretch, so the four run in series four samples at a time.
    for (int done = 0; done < numSamples;)
    {
        auto length = numSamples - done;
        std::array<float*, numAllPasses> at;
        std::array<Float4, numAllPasses> feedback;
        for (std::size_t k = 0; k < numAllPasses; ++k)
        {
            length = std::min (length, static_cast<int> (chain[k].buffer.size()) - chain[k].index);
            at[k] = chain[k].buffer.data() + chain[k].index;
            feedback[k] = Float4::broadcast (chain[k].feedback);
        }

        auto* y = samples + done;
        int i = 0;
        for (; i + 4 <= length; i += 4)
        {
            auto v = Float4::load (y + i);
            for (std::size_t k = 0; k < numAllPasses; ++k)
            {
                const auto b = Float4::load (at[k] + i);
                (v + feedback[k] * b).store (at[k] + i);
                v = b - v;
            }
            v.store (y + i);
        }
        for (; i < length; ++i)
        {
            auto v = y[i];
            for (std::size_t k = 0; k < numAllPasses; ++k)
            {
                const auto b = at[k][i];
                at[k][i] = v + chain[k].feedback * b;
                v = b - v;
            }
            y[i] = v;
        }

        for (auto& allPass : chain)
            if ((allPass.index += length) >= static_cast<int> (allPass.buffer.size()))
                allPass.index = 0;
        done += length;
    }
}
