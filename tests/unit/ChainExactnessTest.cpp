#include "ReferenceRenders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

using veltrane::reference::Case;

namespace
{
class ChainExactness : public testing::TestWithParam<Case>
{
};

std::string caseName (const testing::TestParamInfo<Case>& info)
{
    auto name = info.param.fileName();
    name.resize (name.size() - 4); // no ".f32"
    for (auto& ch : name)
        if (! std::isalnum (static_cast<unsigned char> (ch)))
            ch = '_';
    return name;
}
} // namespace

// The chain must compute what the straightforward version of it computed, up to float
// rounding: the error against the kept render stays 80 dB below the signal.
TEST_P (ChainExactness, MatchesTheReferenceRender)
{
    const auto& c = GetParam();
    const auto reference = veltrane::reference::readFloats (std::string (VELTRANE_REFERENCE_DIR) + "/" + c.fileName());
    ASSERT_FALSE (reference.empty()) << "missing reference " << c.fileName();

    const auto rendered = veltrane::reference::renderCase (c);
    ASSERT_EQ (rendered.size(), reference.size());

    double signal = 0.0, error = 0.0;
    for (std::size_t i = 0; i < reference.size(); ++i)
    {
        const auto r = static_cast<double> (reference[i]);
        const auto d = static_cast<double> (rendered[i]) - r;
        signal += r * r;
        error += d * d;
    }

    // Every reference carries sound; a silent one would make the ratio meaningless.
    ASSERT_GT (signal / static_cast<double> (reference.size()), 1.0e-10);
    const auto errorToSignalDb = 10.0 * std::log10 (std::max (error, 1.0e-300) / signal);
    RecordProperty ("error_to_signal_db", std::to_string (errorToSignalDb));
    if (std::getenv ("VELTRANE_PRINT_ERRORS") != nullptr)
        std::printf ("%-32s %8.1f dB\n", c.fileName().c_str(), errorToSignalDb);
    EXPECT_LT (errorToSignalDb, -80.0) << c.fileName();
}

INSTANTIATE_TEST_SUITE_P (References, ChainExactness, testing::ValuesIn (veltrane::reference::cases()), caseName);
