#include "DualVoiceDSP.h"

#include "FastMath.h"

#include <algorithm>
#include <cmath>

namespace
{
float depthFactor (float coordinate) noexcept { return 0.3f + 1.4f * coordinate; }

void advanceWrapped (float& phase, float increment) noexcept
{
    constexpr auto twoPi = juce::MathConstants<float>::twoPi;
    phase += increment;
    while (phase >= twoPi)
        phase -= twoPi;
}
} // namespace

void DualVoiceDSP::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    // 50 ms of history; two samples at the least so a delay of one sample always fits.
    const auto length = static_cast<std::size_t> (juce::jmax (2, static_cast<int> (0.05 * sampleRate)));
    delayLineL.assign (length, 0.0f);
    delayLineR.assign (length, 0.0f);
    writeIndexL = 0;
    writeIndexR = 0;

    const auto glide = veltrane::LinearSmoother::samplesFor (glideSeconds, sampleRate);
    for (auto* smoother : { &widthAmount, &driftDepth, &detuneLeft, &detuneRight })
        smoother->setRampLength (glide);
    delayChoice.setFadeLength (glide);
    snapPending = true;
}

void DualVoiceDSP::reset() noexcept
{
    std::fill (delayLineL.begin(), delayLineL.end(), 0.0f);
    std::fill (delayLineR.begin(), delayLineR.end(), 0.0f);
    writeIndexL = 0;
    writeIndexR = 0;
    driftPhaseL = 0.0f;
    driftPhaseR = juce::MathConstants<float>::pi;
    wanderL.reset();
    wanderR.reset();
    snapPending = true;
}

float DualVoiceDSP::humanizeAmount (float humanize) noexcept
{
    return juce::jlimit (0.0f, 1.0f, (humanize - 0.2f) / 0.8f);
}

float DualVoiceDSP::effectiveDetune (const Settings& settings, const Coordinates& coordinates) noexcept
{
    return settings.detuneCents * depthFactor (coordinates.y);
}

float DualVoiceDSP::effectiveDelayMs (const Settings& settings, const Coordinates& coordinates) noexcept
{
    return settings.delayMs * depthFactor (coordinates.z);
}

float DualVoiceDSP::effectiveWidth (const Settings& settings, const Coordinates& coordinates) noexcept
{
    return juce::jlimit (0.0f, 1.0f, settings.width * depthFactor (coordinates.x));
}

int DualVoiceDSP::delayInSamples (float delayMs) const noexcept
{
    const auto lineLength = static_cast<int> (delayLineL.size());
    const auto d = static_cast<int> (static_cast<double> (delayMs) * sampleRate / 1000.0);
    return d > 0 ? juce::jmin (d, lineLength - 1) : 1;
}

void DualVoiceDSP::process (const juce::AudioBuffer<float>& input, int numSamples, juce::AudioBuffer<float>& output, const Settings& settings, const Coordinates& coordinates) noexcept
{
    using veltrane::simd::Float4;

    if (! settings.enabled)
        return;

    const auto numInputChannels = input.getNumChannels();
    if (numSamples <= 0 || numInputChannels <= 0 || output.getNumChannels() < 2 || delayLineL.empty() || sampleRate <= 0.0)
    {
        for (int channel = 0; channel < juce::jmin (2, output.getNumChannels()); ++channel)
            output.clear (channel, 0, numSamples);
        return;
    }

    const auto detune = effectiveDetune (settings, coordinates);
    const auto width = effectiveWidth (settings, coordinates);
    const auto d = delayInSamples (effectiveDelayMs (settings, coordinates));

    const auto increment = juce::MathConstants<float>::twoPi * 0.8f / static_cast<float> (sampleRate);
    // The detune scales the depth of each side's level drift (a little over 1 on the left,
    // under 1 on the right); it does not change the playback speed.
    const auto detuneL = std::pow (2.0f, detune / 2400.0f);
    const auto detuneR = std::pow (2.0f, -detune / 2400.0f);
    const auto depth = 0.002f * settings.drift;

    if (snapPending)
    {
        widthAmount.snapTo (width);
        driftDepth.snapTo (depth);
        detuneLeft.snapTo (detuneL);
        detuneRight.snapTo (detuneR);
        delayChoice.snapTo (d);
        snapPending = false;
    }
    else
    {
        widthAmount.setTarget (width);
        driftDepth.setTarget (depth);
        detuneLeft.setTarget (detuneL);
        detuneRight.setTarget (detuneR);

        // A new delay crossfades from the old one; a further change waits for the fade.
        delayChoice.moveTo (d);
    }
    const auto gliding = widthAmount.isRamping() || driftDepth.isRamping() || detuneLeft.isRamping() || detuneRight.isRamping() || delayChoice.isFading();

    const auto* in0 = input.getReadPointer (0);
    const auto* in1 = numInputChannels >= 2 ? input.getReadPointer (1) : nullptr;
    auto* out0 = output.getWritePointer (0);
    auto* out1 = output.getWritePointer (1);

    // Pieces no longer than the lines, so that no position is written twice in one piece. With
    // humanize the piece is written before it is read, so the wandering delays must stay clear
    // of the samples the piece overwrote: pieces of at most half a line.
    const auto humanize = humanizeAmount (settings.humanize);
    const auto lineLength = std::min (static_cast<int> (delayLineL.size()), static_cast<int> (delayLineR.size()));
    const auto pieceLength = humanize > 0.0f ? std::max (1, std::min (maxPiece, lineLength / 2)) : std::min (maxPiece, lineLength);
    const auto maxWanderingDelay = static_cast<float> (std::max (1, lineLength - pieceLength - 2));
    const auto wanderSamples = humanize * maxWanderMs * 0.001f * static_cast<float> (sampleRate);
    auto* x = pieceInput.data();
    auto* yL = pieceLeft.data();
    auto* yR = pieceRight.data();
    auto* phaseL = pieceSineL.data();
    auto* phaseR = pieceSineR.data();

    for (int start = 0; start < numSamples; start += pieceLength)
    {
        const auto n = std::min (pieceLength, numSamples - start);

        if (in1 != nullptr)
            for (int i = 0; i < n; ++i)
                x[i] = (in0[start + i] + in1[start + i]) / 2.0f;
        else
            std::copy_n (in0 + start, n, x);

        for (int i = 0; i < n; ++i)
        {
            advanceWrapped (driftPhaseL, increment);
            advanceWrapped (driftPhaseR, 1.03f * increment);
            phaseL[i] = driftPhaseL;
            phaseR[i] = driftPhaseR;
        }

        // The level drift swings by at most 0.2 %, so the fast sine's last-bit errors vanish
        // in it.
        for (int i = 0; i < n; i += 4)
        {
            veltrane::fastmath::sin (Float4::load (phaseL + i)).store (phaseL + i);
            veltrane::fastmath::sin (Float4::load (phaseR + i)).store (phaseR + i);
        }

        const auto crossfading = gliding && delayChoice.isFading();
        if (humanize > 0.0f)
        {
            // Each side's delay wanders slowly around d, independently of the other.
            wanderingDelays (wanderL, wanderRateL, static_cast<float> (delayChoice.getCurrent()), wanderSamples, maxWanderingDelay, pieceDelayL.data(), n);
            wanderingDelays (wanderR, wanderRateR, static_cast<float> (delayChoice.getCurrent()), wanderSamples, maxWanderingDelay, pieceDelayR.data(), n);
            writeToLine (delayLineL, writeIndexL, x, n);
            writeToLine (delayLineR, writeIndexR, x, n);
            readWandering (delayLineL, writeIndexL, pieceDelayL.data(), yL, n);
            readWandering (delayLineR, writeIndexR, pieceDelayR.data(), yR, n);
            if (crossfading)
            {
                // The old delay wanders the same way, so the crossfade moves only the base.
                const auto offset = static_cast<float> (delayChoice.getPrevious() - delayChoice.getCurrent());
                for (const auto side : { 0, 1 })
                {
                    const auto* delays = side == 0 ? pieceDelayL.data() : pieceDelayR.data();
                    for (int i = 0; i < n; ++i)
                        fromDelays[static_cast<std::size_t> (i)] = std::clamp (delays[i] + offset, 1.0f, maxWanderingDelay);
                    readWandering (side == 0 ? delayLineL : delayLineR, side == 0 ? writeIndexL : writeIndexR, fromDelays.data(), side == 0 ? fromLeft.data() : fromRight.data(), n);
                }
            }
        }
        else
        {
            // A sample d behind lies in the line (written before this piece) or in this piece.
            readDelayed (delayLineL, writeIndexL, delayChoice.getCurrent(), x, yL, n);
            readDelayed (delayLineR, writeIndexR, delayChoice.getCurrent(), x, yR, n);
            if (crossfading)
            {
                readDelayed (delayLineL, writeIndexL, delayChoice.getPrevious(), x, fromLeft.data(), n);
                readDelayed (delayLineR, writeIndexR, delayChoice.getPrevious(), x, fromRight.data(), n);
            }
            writeToLine (delayLineL, writeIndexL, x, n);
            writeToLine (delayLineR, writeIndexR, x, n);
        }

        if (gliding)
        {
            if (crossfading)
                delayChoice.fill (fades.data(), n);
            widthAmount.fill (widths.data(), n);
            driftDepth.fill (depths.data(), n);
            detuneLeft.fill (factorsL.data(), n);
            detuneRight.fill (factorsR.data(), n);
            for (int i = 0; i < n; ++i)
            {
                const auto k = static_cast<std::size_t> (i);
                const auto delayedL = crossfading ? fromLeft[k] + fades[k] * (yL[i] - fromLeft[k]) : yL[i];
                const auto delayedR = crossfading ? fromRight[k] + fades[k] * (yR[i] - fromRight[k]) : yR[i];
                const auto left = delayedL * (1.0f + depths[k] * phaseL[i] * factorsL[k]);
                const auto right = delayedR * (1.0f + depths[k] * phaseR[i] * factorsR[k]);
                const auto mid = (left + right) / 2.0f;
                const auto side = (left - right) / 2.0f * widths[k];
                out0[start + i] = mid + side;
                out1[start + i] = mid - side;
            }
            continue;
        }

        const auto depthL = Float4::broadcast (depth), rL = Float4::broadcast (detuneL), rR = Float4::broadcast (detuneR);
        const auto one = Float4::broadcast (1.0f), two = Float4::broadcast (2.0f), w = Float4::broadcast (width);
        int i = 0;
        for (; i + 4 <= n; i += 4)
        {
            const auto left = Float4::load (yL + i) * (one + depthL * Float4::load (phaseL + i) * rL);
            const auto right = Float4::load (yR + i) * (one + depthL * Float4::load (phaseR + i) * rR);
            const auto mid = (left + right) / two;
            const auto side = (left - right) / two * w;
            (mid + side).store (out0 + start + i);
            (mid - side).store (out1 + start + i);
        }
        for (; i < n; ++i)
        {
            const auto left = yL[i] * (1.0f + depth * phaseL[i] * detuneL);
            const auto right = yR[i] * (1.0f + depth * phaseR[i] * detuneR);
            const auto mid = (left + right) / 2.0f;
            const auto side = (left - right) / 2.0f * width;
            out0[start + i] = mid + side;
            out1[start + i] = mid - side;
        }
    }
}

void DualVoiceDSP::readDelayed (const std::vector<float>& line, int writeIndex, int delay, const float* piece, float* out, int count) noexcept
{
    const auto length = static_cast<int> (line.size());
    const auto fromLine = std::min (delay, count);
    auto position = writeIndex - delay;
    if (position < 0)
        position += length;
    const auto first = std::min (fromLine, length - position);
    std::copy_n (line.data() + position, first, out);
    std::copy_n (line.data(), fromLine - first, out + first);
    if (count > fromLine)
        std::copy_n (piece, count - fromLine, out + fromLine);
}

void DualVoiceDSP::writeToLine (std::vector<float>& line, int& writeIndex, const float* piece, int count) noexcept
{
    const auto length = static_cast<int> (line.size());
    const auto first = std::min (count, length - writeIndex);
    std::copy_n (piece, first, line.data() + writeIndex);
    std::copy_n (piece + first, count - first, line.data());
    writeIndex += count;
    if (writeIndex >= length)
        writeIndex -= length;
}

void DualVoiceDSP::wanderingDelays (veltrane::SmoothRandom& wander, double rateHz, float baseDelay, float wanderSamples, float maxDelay, float* delays, int count) noexcept
{
    // The curve is slow: taken at both ends of the piece and joined by a straight line.
    const auto start = wander.value();
    wander.advance (rateHz * count / sampleRate);
    const auto step = (wander.value() - start) / static_cast<float> (count);
    for (int i = 0; i < count; ++i)
        delays[i] = juce::jlimit (1.0f, maxDelay, baseDelay + wanderSamples * (start + step * static_cast<float> (i + 1)));
}

void DualVoiceDSP::readWandering (const std::vector<float>& line, int writeIndexAfter, const float* delays, float* out, int count) noexcept
{
    const auto length = static_cast<int> (line.size());
    const auto first = writeIndexAfter - count; // where the piece's first sample went
    for (int i = 0; i < count; ++i)
    {
        const auto position = static_cast<float> (first + i) - delays[i];
        auto i0 = static_cast<int> (std::floor (position));
        const auto fraction = position - static_cast<float> (i0);
        i0 %= length;
        if (i0 < 0)
            i0 += length;
        const auto i1 = i0 + 1 < length ? i0 + 1 : 0;
        out[i] = line[static_cast<std::size_t> (i0)] * (1.0f - fraction) + line[static_cast<std::size_t> (i1)] * fraction;
    }
}
