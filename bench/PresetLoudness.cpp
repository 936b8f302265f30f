// The loudness of every factory preset against its input: each phrase given (a WAV file, made
// for instance by bench/presets/phrases.py) is brought to the input loudness, played through
// each preset, and the output's integrated loudness (ITU-R BS.1770-4: K-weighted, 400 ms blocks,
// gated at -70 LUFS and 10 LU under the ungated mean) is set against the input's. Prints each
// preset's difference per phrase, their mean, the spread of the means, and the same for the
// defaults and the bypass.
//   veltrane-preset-loudness [--input-lufs L] PHRASE.wav...

#include "DoubleBiquad.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
struct Stereo
{
    std::vector<float> left, right;
};

using veltrane::test::DoubleBiquad;

/** The two K-weighting filters (a high shelf of +4 dB above about 1.7 kHz and a high pass at
    38 Hz) for a sample rate, by the bilinear transform of the standard's analogue prototypes. */
std::pair<DoubleBiquad, DoubleBiquad> kWeighting (double rate)
{
    const auto pi = 3.141592653589793;
    DoubleBiquad shelf {}, highPass {};
    {
        const auto f0 = 1681.974450955533, gain = 3.999843853973347, q = 0.7071752369554196;
        const auto k = std::tan (pi * f0 / rate), vh = std::pow (10.0, gain / 20.0), vb = std::pow (vh, 0.4996667741545416);
        const auto a0 = 1.0 + k / q + k * k;
        shelf = { (vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
    }
    {
        const auto f0 = 38.13547087602444, q = 0.5003270373238773;
        const auto k = std::tan (pi * f0 / rate);
        const auto a0 = 1.0 + k / q + k * k;
        highPass = { 1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0 };
    }
    return { shelf, highPass };
}

double integratedLoudness (const Stereo& signal, double rate)
{
    std::vector<std::vector<double>> weighted;
    for (const auto* channel : { &signal.left, &signal.right })
    {
        auto [shelf, highPass] = kWeighting (rate);
        std::vector<double> y (channel->size());
        for (std::size_t i = 0; i < y.size(); ++i)
            y[i] = highPass.process (shelf.process (static_cast<double> ((*channel)[i])));
        weighted.push_back (std::move (y));
    }
    const auto block = static_cast<std::size_t> (0.4 * rate), hop = static_cast<std::size_t> (0.1 * rate);
    std::vector<double> powers;
    for (std::size_t start = 0; start + block <= weighted[0].size(); start += hop)
    {
        double power = 0.0;
        for (const auto& y : weighted)
            for (std::size_t i = start; i < start + block; ++i)
                power += y[i] * y[i] / static_cast<double> (block);
        powers.push_back (power);
    }
    const auto loudnessOf = [] (double power)
    { return -0.691 + 10.0 * std::log10 (std::max (power, 1.0e-30)); };
    const auto gatedMean = [&] (double threshold)
    {
        double sum = 0.0;
        int count = 0;
        for (const auto power : powers)
            if (loudnessOf (power) > threshold)
            {
                sum += power;
                ++count;
            }
        return count > 0 ? sum / count : 0.0;
    };
    const auto relativeGate = loudnessOf (gatedMean (-70.0)) - 10.0;
    return loudnessOf (gatedMean (std::max (-70.0, relativeGate)));
}

bool readPhrase (const char* path, Stereo& phrase, double& rate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (juce::String (path))));
    if (reader == nullptr)
        return false;
    const auto length = static_cast<int> (reader->lengthInSamples);
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), length);
    reader->read (&buffer, 0, length, 0, true, true);
    rate = reader->sampleRate;
    phrase.left.assign (buffer.getReadPointer (0), buffer.getReadPointer (0) + length);
    const auto* right = buffer.getReadPointer (buffer.getNumChannels() > 1 ? 1 : 0);
    phrase.right.assign (right, right + length);
    return true;
}

/** The phrase through a fresh processor with a program (-1: the defaults; -2: bypassed), with a
    second of silence after it for the tails. */
Stereo played (const Stereo& input, double rate, int program)
{
    VeltraneProcessor processor;
    if (program >= 0)
        processor.setCurrentProgram (program);
    if (program == -2)
        processor.apvts.getParameter ("bypass")->setValueNotifyingHost (1.0f);
    constexpr int blockSize = 512;
    processor.setRateAndBufferSizeDetails (rate, blockSize);
    processor.prepareToPlay (rate, blockSize);

    const auto length = input.left.size() + static_cast<std::size_t> (rate);
    Stereo output { std::vector<float> (length, 0.0f), std::vector<float> (length, 0.0f) };
    std::copy (input.left.begin(), input.left.end(), output.left.begin());
    std::copy (input.right.begin(), input.right.end(), output.right.begin());
    juce::MidiBuffer midi;
    for (std::size_t start = 0; start < length; start += blockSize)
    {
        const auto n = static_cast<int> (std::min<std::size_t> (blockSize, length - start));
        float* channels[] { output.left.data() + start, output.right.data() + start };
        juce::AudioBuffer<float> block (channels, 2, n);
        processor.processBlock (block, midi);
    }
    return output;
}
} // namespace

int main (int argc, char** argv)
{
    double inputLufs = -20.0;
    std::vector<const char*> paths;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--input-lufs") == 0 && i + 1 < argc)
            inputLufs = std::atof (argv[++i]);
        else
            paths.push_back (argv[i]);
    }
    if (paths.empty())
    {
        std::fprintf (stderr, "usage: veltrane-preset-loudness [--input-lufs L] PHRASE.wav...\n");
        return 2;
    }

    std::vector<Stereo> phrases;
    double rate = 48000.0;
    for (const auto* path : paths)
    {
        Stereo phrase;
        if (! readPhrase (path, phrase, rate))
        {
            std::fprintf (stderr, "cannot read %s\n", path);
            return 1;
        }
        // Brought to the input loudness, as a player's level into the effect.
        const auto gain = static_cast<float> (std::pow (10.0, (inputLufs - integratedLoudness (phrase, rate)) / 20.0));
        for (auto* channel : { &phrase.left, &phrase.right })
            for (auto& sample : *channel)
                sample *= gain;
        phrases.push_back (std::move (phrase));
    }

    std::printf ("input at %.1f LUFS; output loudness minus input loudness, in LU\n%-26s", inputLufs, "");
    for (const auto* path : paths)
        std::printf ("%10s", juce::File (juce::String (path)).getFileNameWithoutExtension().toRawUTF8());
    std::printf ("%10s\n", "mean");

    const auto names = PresetManager::getFactoryPresetNames();
    double lowest = 1.0e9, highest = -1.0e9;
    for (int program = -2; program < names.size(); ++program)
    {
        const auto name = program == -2 ? juce::String ("(bypass)") : program == -1 ? juce::String ("(defaults)")
                                                                                    : names[program];
        std::printf ("%-26s", name.toRawUTF8());
        double sum = 0.0;
        for (const auto& phrase : phrases)
        {
            const auto difference = integratedLoudness (played (phrase, rate, program), rate) - inputLufs;
            sum += difference;
            std::printf ("%+10.1f", difference);
        }
        const auto mean = sum / static_cast<double> (phrases.size());
        std::printf ("%+10.1f\n", mean);
        if (program >= 0)
        {
            lowest = std::min (lowest, mean);
            highest = std::max (highest, mean);
        }
    }
    std::printf ("spread of the factory presets' means: %.1f LU (%+.1f to %+.1f)\n", highest - lowest, lowest, highest);
    return 0;
}
