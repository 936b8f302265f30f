// The reverb of every factory preset: its DECAY, the mid-band and below-16 kHz reverb times of
// its SPACE settings (taken from the reverb alone, from an impulse, with the preset's CORE and
// SHIMMER sphere, no motion), whether it freezes, and its SPACE return: the reverb's share of
// the wet bus (the bus the reverb heard fills the rest) and its gain in dB.
//   veltrane-reverb-measure [--rate HZ]

#include "ReverbTime.h"
#include "dsp/SpaceEngine.h"
#include "processor/ParameterIds.h"
#include "processor/PluginProcessor.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
float value (VeltraneProcessor& processor, veltrane::Param p) { return processor.apvts.getRawParameterValue (veltrane::parameterId (p))->load(); }

SpaceEngine::Settings spaceSettingsOf (VeltraneProcessor& processor)
{
    using veltrane::Param;
    SpaceEngine::Settings s;
    s.coreY = value (processor, Param::coreY);
    s.coreZ = value (processor, Param::coreZ);
    s.decay = value (processor, Param::spaceDecay);
    s.size = value (processor, Param::spaceSize);
    s.diffusion = value (processor, Param::spaceDiffusion);
    s.shimmer = 0.0f; // the decay of the reverb itself, without the octave on top
    s.modDepth = value (processor, Param::spaceModDepth);
    s.shimmerX = value (processor, Param::shimmerX);
    s.shimmerY = value (processor, Param::shimmerY);
    s.shimmerZ = 0.5f - 0.3f * s.coreZ / 0.6f; // no shimmer from the sphere either
    return s;
}

/** Mid-band (500 Hz and 1 kHz octaves) and below-16 kHz reverb times, means over both sides. */
std::pair<double, double> reverbTimes (const SpaceEngine::Settings& settings, double rate)
{
    SpaceEngine engine;
    engine.prepare (rate);
    const auto length = static_cast<int> (std::max (4.0, 1.3 * static_cast<double> (settings.decay) * (11.2 * static_cast<double> (settings.coreY) + 0.8) / 6.4) * rate);
    std::vector<float> left (static_cast<std::size_t> (length), 0.0f), right (left);
    left[0] = right[0] = 1.0f;
    for (int start = 0; start < length; start += 512)
        engine.process (left.data() + start, right.data() + start, std::min (512, length - start), settings);

    using veltrane::test::band;
    using veltrane::test::reverbTime;
    double mid = 0.0, broad = 0.0;
    for (const auto* side : { &left, &right })
    {
        mid += 0.25 * (reverbTime (band (*side, rate, 500.0), rate) + reverbTime (band (*side, rate, 1000.0), rate));
        broad += 0.5 * reverbTime (band (*side, rate, 16000.0 / std::sqrt (2.0), true), rate);
    }
    return { mid, broad };
}
} // namespace

int main (int argc, char** argv)
{
    double rate = 48000.0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--rate") == 0 && i + 1 < argc)
            rate = std::atof (argv[++i]);
        else
        {
            std::fprintf (stderr, "usage: veltrane-reverb-measure [--rate HZ]\n");
            return 2;
        }
    }

    juce::ScopedJuceInitialiser_GUI juce;
    VeltraneProcessor processor;
    std::printf ("%-26s %7s %7s %9s %9s %8s %14s\n", "preset", "DECAY", "CORE Y", "mid RT60", "<16k RT60", "freeze", "reverb share");
    for (int program = 0; program < processor.getNumPrograms(); ++program)
    {
        processor.setCurrentProgram (program);
        const auto settings = spaceSettingsOf (processor);
        const auto on = value (processor, veltrane::Param::spaceEnabled) > 0.5f;
        const auto [mid, broad] = reverbTimes (settings, rate);
        const auto space = value (processor, veltrane::Param::mixSpace);
        const auto share = static_cast<double> (space) / static_cast<double> (veltrane::definition (veltrane::Param::mixSpace).defaultValue);
        std::printf ("%-26s %6.2fs %7.2f %8.2fs %8.2fs %8s %5.0f %% %+5.1f dB%s\n", processor.getProgramName (program).toRawUTF8(), static_cast<double> (settings.decay), static_cast<double> (settings.coreY), mid, broad, value (processor, veltrane::Param::spaceFreeze) > 0.5f ? "yes" : "no", 100.0 * std::min (share, 1.0), 20.0 * std::log10 (std::max (share, 1.0e-6)), on ? "" : "  (reverb off)");
    }
    return 0;
}
