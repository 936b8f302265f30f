#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

#include <juce_dsp/juce_dsp.h>

/** Small measurements on rendered signals, shared by the chain tests. */
namespace testsignals
{
inline std::vector<float> sine (double frequency, double sampleRate, std::size_t length, float amplitude = 1.0f)
{
    std::vector<float> samples (length);
    for (std::size_t i = 0; i < length; ++i)
        samples[i] = amplitude * static_cast<float> (std::sin (2.0 * 3.141592653589793 * frequency * static_cast<double> (i) / sampleRate));
    return samples;
}

/** RMS of samples [begin, end). */
inline double rms (const float* samples, std::size_t begin, std::size_t end)
{
    double sum = 0.0;
    for (auto i = begin; i < end; ++i)
        sum += static_cast<double> (samples[i]) * static_cast<double> (samples[i]);
    return std::sqrt (sum / static_cast<double> (end - begin));
}

/** Frequency from the rising zero crossings in [begin, end), located by linear interpolation. */
inline double zeroCrossingFrequency (const float* samples, std::size_t begin, std::size_t end, double sampleRate)
{
    double first = -1.0, last = -1.0;
    int crossings = 0;
    for (auto i = begin + 1; i < end; ++i)
    {
        const auto a = static_cast<double> (samples[i - 1]);
        const auto b = static_cast<double> (samples[i]);
        if (a < 0.0 && b >= 0.0)
        {
            const auto position = static_cast<double> (i - 1) + a / (a - b);
            if (first < 0.0)
                first = position;
            last = position;
            ++crossings;
        }
    }
    return crossings > 1 ? static_cast<double> (crossings - 1) * sampleRate / (last - first) : 0.0;
}
/** The power-weighted mean frequency of [begin, end) between `low` and `high` Hz, from a
    Hann-windowed spectrum: the pitch a sound carries where its spectrum is a cluster of lines
    (a delay-swept pitch shifter's output) rather than one. */
inline double spectralCentroid (const float* samples, std::size_t begin, std::size_t end, double sampleRate, double low, double high)
{
    const auto n = end - begin;
    int order = 1;
    while ((std::size_t { 1 } << order) < n)
        ++order;
    const auto size = std::size_t { 1 } << order;
    juce::dsp::FFT fft (order);
    std::vector<float> data (2 * size, 0.0f);
    for (std::size_t i = 0; i < n; ++i)
        data[i] = samples[begin + i] * static_cast<float> (0.5 - 0.5 * std::cos (2.0 * 3.141592653589793 * static_cast<double> (i) / static_cast<double> (n - 1)));
    fft.performFrequencyOnlyForwardTransform (data.data(), true);
    double weighted = 0.0, total = 0.0;
    for (std::size_t k = 0; k <= size / 2; ++k)
    {
        const auto frequency = static_cast<double> (k) * sampleRate / static_cast<double> (size);
        if (frequency < low || frequency > high)
            continue;
        const auto power = static_cast<double> (data[k]) * static_cast<double> (data[k]);
        weighted += power * frequency;
        total += power;
    }
    return total > 0.0 ? weighted / total : 0.0;
}
} // namespace testsignals
