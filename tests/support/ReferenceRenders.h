#pragma once

#include "ChainScenarios.h"

#include <fstream>
#include <string>
#include <utility>
#include <vector>

/** The whole-chain renders kept in tests/reference: the output of the straightforward chain
    for a set of settings and signals, against which every faster version of the chain is
    checked (ChainExactnessTest). tests/reference/MakeReferences.cpp wrote them; rewrite them
    only for a deliberate change of the sound. */
namespace veltrane::reference
{
using scenarios::SignalKind;

inline constexpr double renderSeconds = 3.0;
/** Every tenth stereo frame is kept, which keeps the files small; an error anywhere in a
    recursive stage shows in the frames after it. */
inline constexpr int frameStride = 10;

struct Setting
{
    const char* name;
    int program; // -1: the defaults (then `changes` apply)
    std::vector<std::pair<veltrane::Param, float>> changes; // plain values, applied in order
};

/** The defaults, five contrasting factory programs (ducked delay, freeze, heavy compression,
    high-pass with width motion, driven low-pass with ping-pong) and two settings that reach
    the curves no program uses: glue, the other saturation styles, the limiter, the other filter
    types and the remaining motion targets. */
inline std::vector<Setting> settings()
{
    using veltrane::Param;
    return {
        { "defaults", -1, {} },
        { "program004", 3, {} },
        { "program005", 4, {} },
        { "program007", 6, {} },
        { "program010", 9, {} },
        { "program012", 11, {} },
        { "driven", -1, { { Param::masterStyle, 4.0f }, { Param::masterSaturate, 0.9f }, { Param::masterGlue, 0.8f }, { Param::outputLimiter, 1.0f }, { Param::outputGain, 6.0f }, { Param::inputGain, 6.0f }, { Param::filterType, 3.0f }, { Param::filterDrive, 0.7f }, { Param::filterCutoff, 1500.0f }, { Param::filterResonance, 2.0f }, { Param::motionTarget, 3.0f }, { Param::motionRate, 3.0f }, { Param::delayPingPong, 1.0f }, { Param::delayDucking, 0.5f }, { Param::eqLowGain, 6.0f }, { Param::eqMidGain, -5.0f }, { Param::eqHighGain, 4.0f }, { Param::compRatio, 8.0f }, { Param::compMakeup, 6.0f }, { Param::gateThreshold, -40.0f } } },
        { "tape", -1, { { Param::masterStyle, 2.0f }, { Param::masterSaturate, 0.5f }, { Param::masterGlue, 0.4f }, { Param::filterType, 2.0f }, { Param::filterDrive, 0.3f }, { Param::filterCutoff, 300.0f }, { Param::motionTarget, 0.0f }, { Param::motionDepth, 0.8f }, { Param::mixKillDry, 0.0f }, { Param::mixDry, 0.7f }, { Param::dryX, 0.3f }, { Param::dryY, 0.9f }, { Param::dryZ, 0.2f }, { Param::spaceFreeze, 1.0f }, { Param::spaceModDepth, 1.0f }, { Param::motionSync, 1.0f }, { Param::harmonyVoiceAInterval, 0.0f }, { Param::harmonyVoiceBInterval, 9.0f }, { Param::harmonyHumanize, 1.0f }, { Param::dualDrift, 1.0f }, { Param::dualDetune, 50.0f } } },
    };
}

struct Case
{
    Setting setting;
    SignalKind signal;
    double sampleRate = scenarios::sampleRate;
    std::vector<int> blockSizes { scenarios::blockSize };

    std::string fileName() const
    {
        auto name = std::string (setting.name) + "-" + scenarios::signalName (signal);
        if (sampleRate != scenarios::sampleRate)
            name += "-" + std::to_string (static_cast<int> (sampleRate));
        return name + ".f32";
    }
};

/** Every setting with every signal at 48 kHz (the noise and the sweep in blocks of changing
    size), and the defaults at 96 kHz and at 16 kHz, where the shortest reverb comb is shorter
    than a block. */
inline std::vector<Case> cases()
{
    std::vector<Case> all;
    for (const auto& setting : settings())
    {
        all.push_back ({ setting, SignalKind::pluckedMelody });
        all.push_back ({ setting, SignalKind::noiseBursts, scenarios::sampleRate, { 512, 100, 7, 333, 1, 64, 480 } });
        all.push_back ({ setting, SignalKind::sineSweep, scenarios::sampleRate, { 256, 512, 17 } });
    }
    all.push_back ({ settings().front(), SignalKind::pluckedMelody, 96000.0 });
    all.push_back ({ settings().front(), SignalKind::pluckedMelody, 16000.0 });
    return all;
}

/** Renders a case through a fresh processor; the result holds the kept frames, interleaved. */
inline std::vector<float> renderCase (const Case& c)
{
    auto processor = scenarios::makeProcessor (c.setting.program, c.sampleRate, scenarios::blockSize);
    for (const auto& [parameter, value] : c.setting.changes)
        scenarios::setPlainValue (*processor, parameter, value);
    processor->getChain().resetRequested.store (false);

    const auto length = static_cast<int> (renderSeconds * c.sampleRate);
    const auto output = scenarios::render (*processor, scenarios::makeSignal (c.signal, length, c.sampleRate), c.blockSizes);

    std::vector<float> kept;
    for (int i = 0; i < output.size(); i += frameStride)
    {
        kept.push_back (output.left[static_cast<std::size_t> (i)]);
        kept.push_back (output.right[static_cast<std::size_t> (i)]);
    }
    return kept;
}

/** Raw little-endian float32 (the machines this builds on are all little-endian). */
inline bool writeFloats (const std::string& path, const std::vector<float>& samples)
{
    std::ofstream file (path, std::ios::binary);
    file.write (reinterpret_cast<const char*> (samples.data()), static_cast<std::streamsize> (samples.size() * sizeof (float)));
    return static_cast<bool> (file);
}

inline std::vector<float> readFloats (const std::string& path)
{
    std::ifstream file (path, std::ios::binary | std::ios::ate);
    if (! file)
        return {};
    const auto bytes = static_cast<std::size_t> (file.tellg());
    std::vector<float> samples (bytes / sizeof (float));
    file.seekg (0);
    file.read (reinterpret_cast<char*> (samples.data()), static_cast<std::streamsize> (samples.size() * sizeof (float)));
    return samples;
}
} // namespace veltrane::reference
