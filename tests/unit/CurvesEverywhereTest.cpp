#include "dsp/FastMath.h"
#include "dsp/FilterDSP.h"
#include "dsp/MasterDSP.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

namespace
{
std::uint32_t bitsOf (float value)
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &value, sizeof bits);
    return bits;
}

struct CurvePoint
{
    float input;
    std::uint32_t expectedBits;
};
} // namespace

// A render must not depend on the system it runs on. The inputs below are ones where the C
// library's tanhf gives different last bits in glibc 2.36 and in glibc 2.41 (which rounds it
// correctly), and where the chain's own tanh differs from both: a curve built on the library
// fails here on every release.
TEST (CurvesEverywhere, TheFilterDriveGivesTheSameBitsWithEveryCLibrary)
{
    constexpr CurvePoint points[] {
        { -0.318539977f, 0xbe6f3b2fu },
        { -0.25872004f, 0xbe54b42cu },
        { 0.0104700327f, 0x3c2b77f3u },
        { 0.0254249573f, 0x3ccfc392u },
    };
    for (const auto& point : points)
        EXPECT_EQ (bitsOf (FilterDSP::driveSample (point.input, 0.3f)), point.expectedBits) << point.input;
}

TEST (CurvesEverywhere, TheSoftTubeSaturationGivesTheSameBitsWithEveryCLibrary)
{
    constexpr CurvePoint points[] {
        { -0.104022026f, 0xbdd05c6eu },
        { -0.0905309916f, 0xbdb64e23u },
        { -0.0230759978f, 0xbcbcd441u },
    };
    for (const auto& point : points)
        EXPECT_EQ (bitsOf (MasterDSP::saturateSample (point.input, MasterDSP::softTube, 0.5f)), point.expectedBits) << point.input;
}
