#include "SpaceEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float twoPi = 6.283185307179586f;
constexpr float pi = 3.141592653589793f;

int scaledLength (int tuning, double sampleRate, float spread) noexcept
{
    const auto ratio = static_cast<float> (sampleRate / 44100.0);
    // At least one sample, so a very low rate never leaves an empty memory.
    return std::max (1, static_cast<int> (static_cast<float> (tuning) * ratio + spread));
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
}

void SpaceEngine::reset() noexcept
{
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
    modPhase = 0.0f;
}

SpaceEngine::Controls SpaceEngine::computeControls (const Settings& s, double rate) noexcept
{
    auto decayTime = (11.2f * s.coreY + 0.8f) * s.decay / 3.5f;
    const auto roomSize = std::clamp (s.size + 0.6f * (s.shimmerY - 0.5f), 0.0f, 1.0f);
    auto modulation = s.modDepth + 0.6f * (s.shimmerX - 0.5f) + 0.4f * (s.coreZ - 0.5f);
    auto shimmer = s.shimmer + 0.6f * (s.shimmerZ - 0.5f) + 0.3f * s.coreZ;

    if (s.motionTarget == motionTargetDepth)
    {
        decayTime = std::clamp (decayTime * (1.0f + 0.3f * s.motionValue), 0.1f, 20.0f);
        modulation += 0.1f * std::abs (s.motionValue);
    }
    else if (s.motionTarget == motionTargetShimmer)
    {
        shimmer += 0.25f * s.motionValue;
        modulation += 0.1f * std::abs (s.motionValue);
    }

    shimmer = std::clamp (shimmer, 0.0f, 1.0f);
    modulation = std::clamp (modulation, 0.0f, 1.0f);

    // A non-positive product (no sample rate yet) would divide by zero: no feedback then.
    const auto rateTimesDecay = static_cast<float> (rate) * decayTime;
    const auto f0 = rateTimesDecay > 0.0f ? std::clamp (1.0f - 1000.0f / rateTimesDecay, 0.0f, 0.98f) : 0.0f;
    const auto combFeedback = s.freeze ? freezeFeedback : f0 * (0.6f + 0.4f * roomSize);
    const auto damping = 0.8f - 0.6f * s.diffusion;

    return { decayTime, roomSize, modulation, shimmer, combFeedback, damping };
}

void SpaceEngine::process (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    if (left == nullptr || numSamples <= 0 || sampleRate <= 0.0 || shimmerBufferL.empty() || combsL[0].buffer.empty())
        return;

    const auto controls = computeControls (settings, sampleRate);
    for (auto* bank : { &combsL, &combsR })
        for (auto& comb : *bank)
        {
            comb.feedback = controls.combFeedback;
            comb.damping = controls.damping;
        }

    const auto phaseStep = pi / static_cast<float> (sampleRate);
    const auto modScale = controls.modulation * 0.005f;
    const auto shimmerOn = controls.shimmer > 0.001f;
    const auto shimmerGain = 0.4f * controls.shimmer;
    const auto shimmerLength = static_cast<int> (shimmerBufferL.size());
    const auto shimmerLengthF = static_cast<float> (shimmerLength);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto inL = left[i];
        const auto inR = right != nullptr ? right[i] : inL;

        modPhase += phaseStep;
        if (modPhase > twoPi)
            modPhase -= twoPi;
        const auto m = std::sin (modPhase) * modScale;

        const auto x = inputGain * (inL + inR);
        auto accL = 0.0f, accR = 0.0f;
        for (std::size_t k = 0; k < numCombs; ++k)
        {
            const auto outL = combsL[k].process (x + m * accL);
            const auto outR = combsR[k].process (x - m * accR);
            accL += outL;
            accR += outR;
        }

        auto yL = accL;
        for (auto& allPass : allPassesL)
            yL = allPass.process (yL);
        auto yR = accR;
        for (auto& allPass : allPassesR)
            yR = allPass.process (yR);

        if (shimmerOn)
        {
            shimmerBufferL[static_cast<std::size_t> (shimmerWritePosL)] = yL;
            shimmerBufferR[static_cast<std::size_t> (shimmerWritePosR)] = yR;

            // The head reads twice as fast as the ring is written: the output an octave up.
            shimmerReadPos += 2.0f;
            if (shimmerReadPos >= shimmerLengthF)
                shimmerReadPos -= shimmerLengthF;

            const auto i0 = std::min (static_cast<int> (shimmerReadPos), shimmerLength - 1);
            const auto frac = shimmerReadPos - static_cast<float> (i0);
            const auto i1 = (i0 + 1) % shimmerLength;
            const auto sL = shimmerBufferL[static_cast<std::size_t> (i0)] * (1.0f - frac) + shimmerBufferL[static_cast<std::size_t> (i1)] * frac;
            const auto sR = shimmerBufferR[static_cast<std::size_t> (i0)] * (1.0f - frac) + shimmerBufferR[static_cast<std::size_t> (i1)] * frac;
            yL += shimmerGain * sL;
            yR += shimmerGain * sR;

            if (++shimmerWritePosL >= shimmerLength)
                shimmerWritePosL = 0;
            if (++shimmerWritePosR >= shimmerLength)
                shimmerWritePosR = 0;
        }

        left[i] = yL;
        if (right != nullptr)
            right[i] = yR;
    }
}
