/*
 * Mixes the dry and wet signals with balance and a tilt tone, widens the stereo image by scaling
 * the side signal, and runs a master stage of envelope-driven gain reduction (glue) followed by a
 * saturation curve. Each stage has a steady path that works four samples at a time, and a
 * per-sample gliding path that is used for the whole block while any of its LinearSmoothers is
 * ramping. The snap flags set by prepare() and reset() make the next call of each stage jump
 * straight to its targets instead of gliding. The one-pole tilt filter state and the glue envelope
 * carry over between blocks, and the steady and gliding paths share them.
 */
#include "MasterDSP.h"

#include "FastMath.h"
#include "ReferenceRate.h"

#include <algorithm>
#include <cmath>

// At the reference rate, or for an unset rate, the stored coefficient is used as it is. Otherwise
// the pole 1 - c at the reference rate is passed to onePolePoleFor with the new rate, and the
// coefficient is one minus what that returns.
float MasterDSP::tiltCoefficientFor (double rate) noexcept
{
    if (rate == veltrane::referenceSampleRate || rate <= 0.0)
        return tiltCoefficientAtReference;
    return 1.0f - veltrane::onePolePoleFor (1.0f - tiltCoefficientAtReference, rate);
}

void MasterDSP::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    glueEnvelope = 0.0f;
    tiltCoefficient = tiltCoefficientFor (newSampleRate);
    // One glide length serves every smoother and the style fade, so every ramp lasts glideSeconds
    // at any sample rate.
    const auto glide = veltrane::LinearSmoother::samplesFor (glideSeconds, newSampleRate);
    for (auto* smoother : { &dryLeft, &dryRight, &wetLevel, &tilt, &widthBase, &saturateAmount, &glueAmount })
        smoother->setRampLength (glide);
    styleChoice.setFadeLength (glide);
    // Without these flags the first block after a preparation would glide from stale values. With
    // them it starts at its targets.
    mixSnapPending = widthSnapPending = masterSnapPending = true;
}

void MasterDSP::reset() noexcept
{
    // Only filter and envelope memory is cleared. Ramp lengths and the tilt coefficient stay as
    // prepare() set them.
    glueEnvelope = 0.0f;
    dryToneState = { 0.0f, 0.0f };
    mixSnapPending = widthSnapPending = masterSnapPending = true;
}

void MasterDSP::mix (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>& wet, int numSamples, const MixSettings& settings) noexcept
{
    const auto numChannels = main.getNumChannels();
    if (numChannels < 1 || numSamples < 1)
        return;

    // A balance control: the centre keeps both sides at full level.
    const auto p = 2.0f * (settings.panX - 0.5f);
    // Example: panX 0.75 gives p = 0.5, so the gains are 0.5 on the left and 1 on the right. panX
    // 0.25 gives 1 on the left and 0.5 on the right.
    const std::array<float, 2> panGain { p <= 0.0f ? 1.0f : 1.0f - p, p >= 0.0f ? 1.0f : 1.0f + p };

    // tiltY 0..1 maps t to -1..1. Positive t blends toward the low-passed signal (darker),
    // negative t adds its high part x - lp (brighter), and amount is the blend depth.
    const auto t = 2.0f * (settings.tiltY - 0.5f);
    const auto amount = std::abs (t);

    // The order of these targets matches the smoothers array below. The tilt smoother takes the
    // signed t, which mixGliding uses directly.
    const float targets[] { panGain[0] * settings.dryGain, panGain[1] * settings.dryGain, settings.wetGain, t };
    veltrane::LinearSmoother* smoothers[] { &dryLeft, &dryRight, &wetLevel, &tilt };
    auto gliding = false;
    for (std::size_t k = 0; k < std::size (smoothers); ++k)
    {
        if (mixSnapPending)
            smoothers[k]->snapTo (targets[k]);
        else
            smoothers[k]->setTarget (targets[k]);
        // One ramping smoother sends the whole block to the gliding path. Otherwise every smoother
        // sits at its target, so the steady path reads the settings directly.
        gliding = gliding || smoothers[k]->isRamping();
    }
    mixSnapPending = false;
    if (gliding)
    {
        mixGliding (main, wet, numSamples);
        return;
    }

    using veltrane::simd::Float4;
    const auto keep = Float4::broadcast (1.0f - amount), amountV = Float4::broadcast (amount), two = Float4::broadcast (2.0f);
    const auto wetGain = Float4::broadcast (settings.wetGain);
    // Only the first two channels are mixed; any further channels pass through unchanged.
    const auto channels = std::min (numChannels, 2);
    constexpr int chunk = 256;
    alignas (16) float lowPassed[2][chunk];

    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto n = std::min (chunk, numSamples - start);

        // The tilt filter runs even with the dry signal off, so its state stays current. Both
        // channels' filters step in one loop, so their recursions overlap.
        auto* x0 = main.getWritePointer (0) + start;
        if (channels == 2)
        {
            auto* x1 = main.getWritePointer (1) + start;
            auto lp0 = dryToneState[0], lp1 = dryToneState[1];
            for (int i = 0; i < n; ++i)
            {
                lp0 += tiltCoefficient * (x0[i] - lp0);
                lp1 += tiltCoefficient * (x1[i] - lp1);
                lowPassed[0][i] = lp0;
                lowPassed[1][i] = lp1;
            }
            dryToneState = { lp0, lp1 };
        }
        else
        {
            // With one channel only the first filter state is used.
            auto& lp = dryToneState[0];
            for (int i = 0; i < n; ++i)
            {
                lp += tiltCoefficient * (x0[i] - lp);
                lowPassed[0][i] = lp;
            }
        }

        for (int c = 0; c < channels; ++c)
        {
            auto* x = main.getWritePointer (c) + start;
            // The wet channel index is clamped, so a mono wet buffer feeds both sides.
            const auto* w = wet.getReadPointer (std::min (c, wet.getNumChannels() - 1)) + start;
            const auto* lowPass = lowPassed[c];
            const auto gain = panGain[static_cast<std::size_t> (c)] * settings.dryGain;
            const auto gainV = Float4::broadcast (gain);

            int i = 0;
            for (; i + 4 <= n; i += 4)
            {
                const auto xv = Float4::load (x + i), lpv = Float4::load (lowPass + i);
                // Both branches equal x + t (lp - x). Example: t = -0.5, x = 1, lp = 0.6 gives 0.5
                // + 1.4 * 0.5 = 1.2 = 1 + (-0.5)(-0.4). This matches the single formula in
                // mixGliding, so switching paths leaves the sound unchanged.
                const auto y = t >= 0.0f ? xv * keep + lpv * amountV
                                         : xv * keep + (two * xv - lpv) * amountV;
                (y * gainV + Float4::load (w + i) * wetGain).store (x + i);
            }
            // This scalar tail covers the last n % 4 samples of the chunk.
            for (; i < n; ++i)
            {
                const auto y = t >= 0.0f ? x[i] * (1.0f - amount) + lowPass[i] * amount
                                         : x[i] * (1.0f - amount) + (2.0f * x[i] - lowPass[i]) * amount;
                x[i] = y * gain + w[i] * settings.wetGain;
            }
        }
    }
}

void MasterDSP::mixGliding (juce::AudioBuffer<float>& main, const juce::AudioBuffer<float>& wet, int numSamples) noexcept
{
    const auto channels = std::min (main.getNumChannels(), 2);
    constexpr int chunk = 256;
    alignas (16) float tilts[chunk], wets[chunk], drys[2][chunk];

    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto n = std::min (chunk, numSamples - start);
        // Every smoother advances by n per chunk whatever the channel count, so their glides stay
        // in step with time. The filter runs in the same per-channel loop as the mix.
        tilt.fill (tilts, n);
        wetLevel.fill (wets, n);
        dryLeft.fill (drys[0], n);
        dryRight.fill (drys[1], n);

        for (int c = 0; c < channels; ++c)
        {
            auto* x = main.getWritePointer (c) + start;
            const auto* w = wet.getReadPointer (std::min (c, wet.getNumChannels() - 1)) + start;
            auto& lp = dryToneState[static_cast<std::size_t> (c)];
            for (int i = 0; i < n; ++i)
            {
                // Darker and brighter meet at t = 0: y = x + t (lp - x) on both sides.
                lp += tiltCoefficient * (x[i] - lp);
                const auto y = x[i] + tilts[i] * (lp - x[i]);
                x[i] = y * drys[c][i] + w[i] * wets[i];
            }
        }
    }
}

float MasterDSP::widthFactor (float coreX, float width, veltrane::MotionTarget motionTarget, float motionValue) noexcept
{
    // Example: coreX 0.5 and width 1 give 1.2, and coreX 0 gives 0.6. A width motion value of 0.5
    // scales this by 1.15.
    auto wf = (1.2f * coreX + 0.6f) * width;
    if (motionTarget == veltrane::MotionTarget::width)
        wf *= 1.0f + 0.3f * motionValue;
    return wf;
}

void MasterDSP::applyWidth (juce::AudioBuffer<float>& main, int numSamples, float coreX, float width, const veltrane::MotionSpan& motion) noexcept
{
    // The smoothed base leaves out the motion, so the motion can glide across the block separately
    // from the width.
    const auto base = (1.2f * coreX + 0.6f) * width;
    if (widthSnapPending)
        widthBase.snapTo (base);
    else
        widthBase.setTarget (base);
    widthSnapPending = false;

    // When neither glides, the work goes to the constant-factor overload, which returns early if
    // the factor is exactly 1.
    if (! widthBase.isRamping() && motion.isSteadyFor (veltrane::MotionTarget::width))
    {
        applyWidth (main, numSamples, widthFactor (coreX, width, motion.end.target, motion.end.value));
        return;
    }

    if (main.getNumChannels() < 2 || numSamples < 1)
    {
        // With nothing to widen, the smoother is still moved on by the block, so its ramp ends at
        // the same time it would have otherwise.
        widthBase.skip (numSamples);
        return;
    }

    // The motion's factor glides in a straight line across the block (the width too, once it
    // has stopped gliding itself).
    using veltrane::MotionTarget;
    // The motion factor at sample i is start + step (i + 1), so the last sample reaches the end
    // value exactly. Example: 4 samples going from 1.0 to 1.3 give 1.075, 1.15, 1.225 and 1.3.
    const auto start = 1.0f + 0.3f * motion.startValueFor (MotionTarget::width);
    const auto step = (1.0f + 0.3f * motion.endValueFor (MotionTarget::width) - start) / static_cast<float> (numSamples);
    auto* left = main.getWritePointer (0);
    auto* right = main.getWritePointer (1);

    if (! widthBase.isRamping())
    {
        using veltrane::simd::Float4;
        const auto baseWidth = Float4::broadcast (widthBase.getCurrent()), half = Float4::broadcast (0.5f);
        const auto four = Float4::broadcast (4.0f * step);
        // The lanes hold the factors for samples i+1 .. i+4 and move on by four steps each
        // iteration, matching the scalar formula used for the tail.
        auto factor = Float4::set (start + step, start + 2.0f * step, start + 3.0f * step, start + 4.0f * step);
        int i = 0;
        for (; i + 4 <= numSamples; i += 4)
        {
            const auto l = Float4::load (left + i), r = Float4::load (right + i);
            const auto mid = (l + r) * half;
            // Mid/side: only the side is scaled, so a factor of 1 leaves the pair unchanged, 0
            // makes it mono and values above 1 widen it.
            const auto side = (l - r) * half * (baseWidth * factor);
            (mid + side).store (left + i);
            (mid - side).store (right + i);
            factor = factor + four;
        }
        for (; i < numSamples; ++i)
        {
            const auto wf = widthBase.getCurrent() * (start + step * static_cast<float> (i + 1));
            const auto mid = (left[i] + right[i]) * 0.5f;
            const auto side = (left[i] - right[i]) * 0.5f * wf;
            left[i] = mid + side;
            right[i] = mid - side;
        }
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // While the base is gliding it is read per sample and multiplied by the motion's
        // straight-line factor.
        const auto wf = widthBase.next() * (start + step * static_cast<float> (i + 1));
        const auto mid = (left[i] + right[i]) * 0.5f;
        const auto side = (left[i] - right[i]) * 0.5f * wf;
        left[i] = mid + side;
        right[i] = mid - side;
    }
}

void MasterDSP::applyWidth (juce::AudioBuffer<float>& main, int numSamples, float wf) noexcept
{
    if (main.getNumChannels() < 2 || numSamples < 1 || wf == 1.0f)
        return;

    auto* left = main.getWritePointer (0);
    auto* right = main.getWritePointer (1);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto mid = (left[i] + right[i]) * 0.5f;
        const auto side = (left[i] - right[i]) * 0.5f * wf;
        left[i] = mid + side;
        right[i] = mid - side;
    }
}

// widthFactors must hold numSamples values, one per sample.
void MasterDSP::applyWidth (juce::AudioBuffer<float>& main, int numSamples, const float* widthFactors) noexcept
{
    if (main.getNumChannels() < 2 || numSamples < 1)
        return;

    auto* left = main.getWritePointer (0);
    auto* right = main.getWritePointer (1);
    for (int i = 0; i < numSamples; ++i)
    {
        const auto mid = (left[i] + right[i]) * 0.5f;
        const auto side = (left[i] - right[i]) * 0.5f * widthFactors[i];
        left[i] = mid + side;
        right[i] = mid - side;
    }
}

float MasterDSP::saturateSample (float y, int style, float s) noexcept
{
    // At very small amounts the curve is bypassed. shapedSample crossfades across this threshold,
    // so gliding amounts do not jump.
    if (s <= 0.001f)
        return y;

    // tanh (k y) / k has slope 1 at zero, so quiet signals keep their level and only peaks are
    // squashed. Example: softTube at s = 1 gives k = 4, and y = 0.5 becomes about tanh (2) / 4,
    // roughly 0.241.
    const auto tanhCurve = [y] (float k)
    { return veltrane::fastmath::tanh (k * y) / k; };
    switch (style)
    {
        case softTube:
            return tanhCurve (1.0f + 3.0f * s);
        case tape:
        {
            // Not limited beyond its peak at k * y = 1: it folds back, as the style intends.
            const auto ky = (1.0f + s) * y;
            return ky - ky * ky * ky / 3.0f;
        }
        case wideCinema:
            return tanhCurve (1.0f + 1.5f * s);
        case vintagePedal:
            return tanhCurve (1.0f + 2.0f * s);
        default:
            return y;
    }
}

float MasterDSP::shapedSample (float y, int style, float s) noexcept
{
    // The weight rises from 0 at s = 0.001 to 1 at s = 0.002. Example: s = 0.0015 gives half the
    // shaped signal.
    const auto weight = std::clamp ((s - 0.001f) * 1000.0f, 0.0f, 1.0f);
    if (style == clean || weight <= 0.0f)
        return y;
    return y + weight * (saturateSample (y, style, s) - y);
}

void MasterDSP::processMaster (juce::AudioBuffer<float>& main, int numSamples, float saturate, float glue, int style) noexcept
{
    using veltrane::simd::Float4;

    const auto numChannels = main.getNumChannels();
    if (numChannels < 1 || numSamples < 1)
        return;

    if (masterSnapPending)
    {
        saturateAmount.snapTo (saturate);
        glueAmount.snapTo (glue);
        styleChoice.snapTo (style);
        masterSnapPending = false;
    }
    else
    {
        saturateAmount.setTarget (saturate);
        glueAmount.setTarget (glue);

        // A new style fades in over the old curve; a further change waits for the fade.
        styleChoice.moveTo (style);
    }
    // Any ramp or style fade moves the whole block to the per-sample path.
    if (saturateAmount.isRamping() || glueAmount.isRamping() || styleChoice.isFading())
    {
        processMasterGliding (main, numSamples, saturate, glue);
        return;
    }

    // The envelope falls by a factor e every 50 ms. At 48 kHz the per-sample factor is exp (-1 /
    // 2400), about 0.99958.
    const auto release = sampleRate > 0.0 ? static_cast<float> (std::exp (-1.0 / (0.05 * sampleRate))) : 0.0f;
    const auto glueOn = glue > 0.001f;
    // Above the threshold the gain is (8 env)^(-0.4 glue). Example: glue 1 and env 0.5 give
    // 4^-0.4, about 0.574.
    const auto exponent = Float4::broadcast (-0.4f * glue);
    const auto shapes = style != clean && saturate > 0.001f;
    // With both stages off the buffer is left untouched, and glueEnvelope keeps its last value
    // until glue is turned on again.
    if (! glueOn && ! shapes)
        return;

    // The curve's drive: k, and the tanh styles divide by it again.
    const auto k = style == softTube     ? 1.0f + 3.0f * saturate
                   : style == tape       ? 1.0f + saturate
                   : style == wideCinema ? 1.0f + 1.5f * saturate
                                         : 1.0f + 2.0f * saturate;
    const auto kv = Float4::broadcast (k);
    const auto third = Float4::broadcast (3.0f);
    const auto shape = [style, kv, third] (Float4 y) noexcept
    {
        if (style == tape)
        {
            const auto ky = kv * y;
            return ky - ky * ky * ky / third;
        }
        return veltrane::fastmath::tanh (kv * y) / kv;
    };

    auto* const* channels = main.getArrayOfWritePointers();
    constexpr int chunk = 256;
    alignas (16) float gains[chunk];

    for (int start = 0; start < numSamples; start += chunk)
    {
        const auto n = std::min (chunk, numSamples - start);

        // The glue detector listens to channel 0 before this sample is scaled, so the envelope
        // runs over the whole chunk first; the gains are then taken four at a time.
        if (glueOn)
        {
            const auto* detector = channels[0] + start;
            for (int i = 0; i < n; ++i)
            {
                const auto a = std::abs (detector[i]);
                glueEnvelope = a > glueEnvelope ? a : glueEnvelope * release;
                gains[i] = glueEnvelope;
            }
            const auto threshold = Float4::broadcast (glueThreshold), eight = Float4::broadcast (8.0f), one = Float4::broadcast (1.0f);
            for (int i = 0; i < n; i += 4)
            {
                const auto envelope = Float4::load (gains + i);
                const auto above = veltrane::simd::greaterThan (envelope, threshold);
                // Lanes at or below the threshold get a gain of 1, so the signal is not reduced
                // there.
                veltrane::simd::select (above, veltrane::fastmath::pow (eight * envelope, exponent), one).store (gains + i);
            }
        }

        // Every channel takes the same gains from the channel-0 detector, so the glue lowers all
        // channels together and does not shift the image. Glue is applied before the saturation
        // curve.
        for (int c = 0; c < numChannels; ++c)
        {
            auto* samples = channels[c] + start;
            int i = 0;
            for (; i + 4 <= n; i += 4)
            {
                auto y = Float4::load (samples + i);
                if (glueOn)
                    y = y * Float4::load (gains + i);
                if (shapes)
                    y = shape (y);
                y.store (samples + i);
            }
            for (; i < n; ++i)
            {
                auto y = samples[i];
                if (glueOn)
                    y *= gains[i];
                if (shapes)
                    y = saturateSample (y, style, saturate);
                samples[i] = y;
            }
        }
    }
}

void MasterDSP::processMasterGliding (juce::AudioBuffer<float>& main, int numSamples, float saturate, float glue) noexcept
{
    const auto release = sampleRate > 0.0 ? static_cast<float> (std::exp (-1.0 / (0.05 * sampleRate))) : 0.0f;
    auto* const* channels = main.getArrayOfWritePointers();
    const auto numChannels = main.getNumChannels();

    for (int i = 0; i < numSamples; ++i)
    {
        // A smoother that is not ramping sits at its target, which is this parameter.
        const auto s = saturateAmount.isRamping() ? saturateAmount.next() : saturate;
        const auto g = glueAmount.isRamping() ? glueAmount.next() : glue;
        const auto fading = styleChoice.isFading();
        auto fade = 1.0f;
        // Filling one value moves the style fade on by one sample. The fade rises toward 1 as the
        // new style takes over.
        if (fading)
            styleChoice.fill (&fade, 1);

        auto gg = 1.0f;
        if (g > 0.001f)
        {
            const auto a = std::abs (channels[0][i]);
            glueEnvelope = a > glueEnvelope ? a : glueEnvelope * release;
            if (glueEnvelope > glueThreshold)
                gg = std::pow (8.0f * glueEnvelope, -0.4f * g);
        }

        for (int c = 0; c < numChannels; ++c)
        {
            const auto y = channels[c][i] * gg;
            const auto shaped = shapedSample (y, styleChoice.getCurrent(), s);
            // While fading, the output is the previous style's curve plus fade times the
            // difference to the current style's curve, both taken at the same gliding amount s.
            channels[c][i] = fading ? shapedSample (y, styleChoice.getPrevious(), s) + fade * (shaped - shapedSample (y, styleChoice.getPrevious(), s)) : shaped;
        }
    }
}
