#pragma once

// Reverb times from impulse responses, as the tests and the measuring tools take them.

#include "DoubleBiquad.h"

#include <cmath>
#include <vector>

namespace veltrane::test
{
/** An octave band around `centre`: fourth-order Butterworth high- and low-passes at its edges
    (centre / sqrt 2 and centre x sqrt 2), their corners pre-warped to the same frequencies at
    every rate. With `lowPassOnly`, everything below the upper edge. */
inline std::vector<double> band (const std::vector<float>& x, double rate, double centre, bool lowPassOnly = false)
{
    constexpr double pi = 3.141592653589793;
    std::vector<DoubleBiquad> sections;
    for (const auto highPass : { true, false })
        for (const auto q : { 0.5411961, 1.3065630 }) // the two pole pairs of a fourth-order Butterworth
        {
            if (highPass && lowPassOnly)
                continue;
            const auto k = std::tan (pi * (highPass ? centre / std::sqrt (2.0) : centre * std::sqrt (2.0)) / rate);
            const auto norm = 1.0 / (1.0 + k / q + k * k);
            const auto a1 = 2.0 * (k * k - 1.0) * norm, a2 = (1.0 - k / q + k * k) * norm;
            if (highPass)
                sections.push_back ({ norm, -2.0 * norm, norm, a1, a2 });
            else
                sections.push_back ({ k * k * norm, 2.0 * k * k * norm, k * k * norm, a1, a2 });
        }

    std::vector<double> y (x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
    {
        auto v = static_cast<double> (x[i]);
        for (auto& section : sections)
            v = section.process (v);
        y[i] = v;
    }
    return y;
}

/** T20: the time to decay by 60 dB, from the slope of the backward-integrated energy between
    -5 and -25 dB, fitted by least squares. */
inline double reverbTime (const std::vector<double>& ir, double rate)
{
    std::vector<double> energy (ir.size());
    double sum = 0.0;
    for (std::size_t i = ir.size(); i-- > 0;)
        energy[i] = (sum += ir[i] * ir[i]);

    double n = 0, st = 0, sd = 0, stt = 0, std_ = 0;
    for (std::size_t i = 0; i < ir.size(); ++i)
    {
        const auto db = 10.0 * std::log10 (energy[i] / energy[0]);
        if (db > -5.0 || db < -25.0)
            continue;
        const auto t = static_cast<double> (i) / rate;
        n += 1;
        st += t;
        sd += db;
        stt += t * t;
        std_ += t * db;
    }
    const auto slope = (n * std_ - st * sd) / (n * stt - st * st);
    return -60.0 / slope;
}

} // namespace veltrane::test
