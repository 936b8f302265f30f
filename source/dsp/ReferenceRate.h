#pragma once

#include <cmath>

namespace veltrane
{
/** The sample rate at which the chain's per-sample constants were voiced. At any other rate the
    stages derive their constants so that times, corners and decays sound the same; at this
    rate they are used as they are. */
inline constexpr double referenceSampleRate = 48000.0;

/** The pole p of a one-pole low-pass y += (1 - p) (x - y) that has, at `sampleRate`, the -3 dB
    corner the pole `poleAtReference` has at the reference rate. Where that corner does not fit
    below the new Nyquist frequency the pole keeps its time constant instead. */
inline float onePolePoleFor (float poleAtReference, double sampleRate) noexcept
{
    if (sampleRate == referenceSampleRate || sampleRate <= 0.0 || poleAtReference <= 0.0f || poleAtReference >= 1.0f)
        return poleAtReference;

    constexpr double pi = 3.141592653589793;
    const auto p = static_cast<double> (poleAtReference);
    // |H(w)|^2 = (1 - p)^2 / (1 - 2 p cos w + p^2) is 1/2 where cos w = 1 - (1 - p)^2 / (2 p).
    const auto cosineAtReference = 1.0 - (1.0 - p) * (1.0 - p) / (2.0 * p);
    const auto w = cosineAtReference > -1.0 ? std::acos (cosineAtReference) * referenceSampleRate / sampleRate : pi;
    if (w >= 0.99 * pi)
        return static_cast<float> (std::pow (p, referenceSampleRate / sampleRate));

    // The pole with that corner at the new rate: p^2 - 2 (2 - cos w) p + 1 = 0, the root below 1.
    const auto b = 2.0 - std::cos (w);
    return static_cast<float> (b - std::sqrt (b * b - 1.0));
}
} // namespace veltrane
