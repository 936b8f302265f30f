#pragma once

#include "Biquad.h"

#include <juce_dsp/juce_dsp.h>

/** The framework's biquad designs, worked out in double precision and rounded to float once.
    The float designs call the C library's tanf, whose last bits differ between library versions
    (glibc 2.41 rounds it correctly, 2.36 did not); in double they agree, so a filter that moves
    sounds the same on every system. Real-time safe: nothing is allocated. */
namespace veltrane::designs
{
using Double = juce::dsp::IIR::ArrayCoefficients<double>;

inline BiquadCoefficients lowPass (double rate, float hz, float q) noexcept { return BiquadCoefficients::fromDesign (Double::makeLowPass (rate, static_cast<double> (hz), static_cast<double> (q))); }
inline BiquadCoefficients highPass (double rate, float hz, float q) noexcept { return BiquadCoefficients::fromDesign (Double::makeHighPass (rate, static_cast<double> (hz), static_cast<double> (q))); }
inline BiquadCoefficients bandPass (double rate, float hz, float q) noexcept { return BiquadCoefficients::fromDesign (Double::makeBandPass (rate, static_cast<double> (hz), static_cast<double> (q))); }
inline BiquadCoefficients notch (double rate, float hz, float q) noexcept { return BiquadCoefficients::fromDesign (Double::makeNotch (rate, static_cast<double> (hz), static_cast<double> (q))); }
inline BiquadCoefficients peak (double rate, float hz, float q, float gain) noexcept { return BiquadCoefficients::fromDesign (Double::makePeakFilter (rate, static_cast<double> (hz), static_cast<double> (q), static_cast<double> (gain))); }
inline BiquadCoefficients lowShelf (double rate, float hz, float q, float gain) noexcept { return BiquadCoefficients::fromDesign (Double::makeLowShelf (rate, static_cast<double> (hz), static_cast<double> (q), static_cast<double> (gain))); }
inline BiquadCoefficients highShelf (double rate, float hz, float q, float gain) noexcept { return BiquadCoefficients::fromDesign (Double::makeHighShelf (rate, static_cast<double> (hz), static_cast<double> (q), static_cast<double> (gain))); }
} // namespace veltrane::designs
