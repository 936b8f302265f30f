#include "DelayEngine.h"

#include "NoteDivisions.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float toneQ = 0.707f;

juce::dsp::IIR::Coefficients<float>::Ptr makePassThroughBiquad()
{
    // Second order from the start, so the first real coefficients never change the filter's
    // order (which would make it reallocate its state).
    return new juce::dsp::IIR::Coefficients<float> (1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f);
}
} // namespace

DelayEngine::DelayEngine()
    : toneFilterL (makePassThroughBiquad()), toneFilterR (makePassThroughBiquad())
{
}

void DelayEngine::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // Two seconds plus one sample; at least two samples so a delay of one sample always fits.
    maxDelaySamples = std::max (2, static_cast<int> (maxDelayMs * newSampleRate / 1000.0) + 1);

    delayLineL.assign (static_cast<std::size_t> (maxDelaySamples), 0.0f);
    delayLineR.assign (static_cast<std::size_t> (maxDelaySamples), 0.0f);
    writePosL = writePosR = 0;

    toneFilterL.reset();
    toneFilterR.reset();
    setToneCutoff (5000.0f);
}

void DelayEngine::reset() noexcept
{
    std::fill (delayLineL.begin(), delayLineL.end(), 0.0f);
    std::fill (delayLineR.begin(), delayLineR.end(), 0.0f);
    writePosL = writePosR = 0;
    duckEnvelope = 0.0f;
    toneFilterL.reset();
    toneFilterR.reset();
}

float DelayEngine::delayTimeMs (const Settings& settings) noexcept
{
    if (! settings.sync || ! settings.hostBpm.has_value() || ! (*settings.hostBpm > 0.0))
        return settings.timeMs;

    const auto index = static_cast<std::size_t> (std::clamp (settings.division, 0, static_cast<int> (veltrane::divFactors.size()) - 1));
    const auto synced = static_cast<float> (static_cast<double> (veltrane::divFactors[index]) * 60000.0 / *settings.hostBpm);
    return std::clamp (synced, syncedMinMs, syncedMaxMs);
}

float DelayEngine::feedbackAmount (const Settings& settings) noexcept
{
    auto fb = settings.feedback + 0.6f * (settings.feedbackZ - 0.5f);
    if (settings.motionTarget == motionTargetFeedback)
        fb += 0.2f * settings.motionValue;
    return std::clamp (fb, 0.0f, maxFeedback);
}

float DelayEngine::toneCutoffHz (const Settings& settings) noexcept
{
    const auto x = (1.4f * settings.toneY + 0.3f) * settings.tone;
    return x < 0.0f ? 1200.0f : 1200.0f + 10800.0f * std::min (1.0f, x);
}

float DelayEngine::echoWidth (const Settings& settings) noexcept
{
    return std::clamp ((1.4f * settings.widthX + 0.3f) * settings.width, 0.0f, 1.0f);
}

int DelayEngine::delayInSamples (float timeMs) const noexcept
{
    const auto samples = static_cast<double> (timeMs) * sampleRate / 1000.0;
    const auto upper = static_cast<double> (maxDelaySamples - 1);
    return static_cast<int> (std::clamp (samples, 1.0, upper));
}

void DelayEngine::setToneCutoff (float cutoffHz) noexcept
{
    // Kept below Nyquist: at low sample rates the upper cutoffs would make the design unstable.
    const auto safeCutoff = std::min (cutoffHz, static_cast<float> (0.45 * sampleRate));
    const auto coefficients = juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (sampleRate, safeCutoff, toneQ);
    *toneFilterL.coefficients = coefficients;
    *toneFilterR.coefficients = coefficients;
}

void DelayEngine::process (float* left, float* right, int numSamples, const Settings& settings) noexcept
{
    if (left == nullptr || numSamples <= 0 || delayLineL.empty() || delayLineR.empty())
        return;

    const auto timeMs = delayTimeMs (settings);
    const auto fb = feedbackAmount (settings);
    setToneCutoff (toneCutoffHz (settings));
    const auto width = echoWidth (settings);

    const auto dL = delayInSamples (timeMs);
    const auto dR = delayInSamples (settings.pingPong ? timeMs / 2.0f : timeMs);
    const auto ducking = settings.ducking;
    const auto ducks = ducking > 0.001f;

    for (int i = 0; i < numSamples; ++i)
    {
        const auto inL = left[i];
        const auto inR = right != nullptr ? right[i] : inL;

        auto g = 1.0f;
        if (ducks)
        {
            duckEnvelope = std::max (0.999f * duckEnvelope, std::max (std::abs (inL), std::abs (inR)));
            g = 1.0f - ducking * std::min (4.0f * duckEnvelope, 1.0f);
        }

        auto readL = writePosL - dL;
        if (readL < 0)
            readL += maxDelaySamples;
        auto readR = writePosR - dR;
        if (readR < 0)
            readR += maxDelaySamples;

        const auto eL = toneFilterL.processSample (delayLineL[static_cast<std::size_t> (readL)]);
        const auto eR = toneFilterR.processSample (delayLineR[static_cast<std::size_t> (readR)]);

        const auto sourceL = settings.pingPong ? eR : eL;
        const auto sourceR = settings.pingPong ? eL : eR;
        delayLineL[static_cast<std::size_t> (writePosL)] = inL + sourceL * fb * g;
        delayLineR[static_cast<std::size_t> (writePosR)] = inR + sourceR * fb * g;
        if (++writePosL >= maxDelaySamples)
            writePosL = 0;
        if (++writePosR >= maxDelaySamples)
            writePosR = 0;

        const auto mid = (eL + eR) * 0.5f;
        const auto side = (eL - eR) * 0.5f * width;
        left[i] += mid + side;
        if (right != nullptr)
            right[i] += mid - side;
    }
}
