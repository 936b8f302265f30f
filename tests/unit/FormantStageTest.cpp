#include "dsp/FormantStage.h"
#include "dsp/HarmonyEngine.h"

#include "HarmonyMeasurements.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int plusSeven = 8, minusFive = 2, unison = 4;

/** Voice A alone on a sung "ah" at 110 Hz (A2), in C major, at a Formant value. */
std::vector<float> voiceOnAh (const std::vector<float>& ah, int choice, float formant)
{
    HarmonyEngine engine;
    engine.prepare (sampleRate);
    HarmonyEngine::Settings settings;
    settings.intervalA = settings.intervalB = choice;
    settings.levelA = settings.levelB = 1.0f;
    settings.spread = 0.0f;
    settings.humanize = 0.0f;
    settings.formant = formant;

    std::vector<float> out (ah.size());
    constexpr int blockSize = 512;
    juce::AudioBuffer<float> block (1, blockSize), voiceA (2, blockSize), voiceB (2, blockSize);
    for (std::size_t start = 0; start < ah.size(); start += blockSize)
    {
        const auto n = static_cast<int> (std::min<std::size_t> (blockSize, ah.size() - start));
        block.copyFrom (0, 0, ah.data() + start, n);
        engine.process (block, n, voiceA, voiceB, settings, {});
        std::copy_n (voiceA.getReadPointer (0), n, out.begin() + static_cast<std::ptrdiff_t> (start));
    }
    return out;
}

std::vector<double> steadyFormants (const std::vector<float>& signal)
{
    // The note's steady middle: from 0.6 s to 2.2 s of the 2.5 s note.
    const auto start = static_cast<std::size_t> (0.6 * sampleRate);
    return harmonymeasure::formantFrequencies (signal.data() + start, static_cast<int> (1.6 * sampleRate), sampleRate);
}
} // namespace

TEST (FormantStage, TheFormantControlMapsToAnOctaveAtTheEndsAndStaysNearNeutralWherePresetsSit)
{
    const struct
    {
        float value, low, high;
    } cases[] { { 0.5f, 1.0f, 1.0f }, { 1.0f, 2.0f, 2.0f }, { 0.0f, 0.5f, 0.5f }, { 0.75f, 1.18f, 1.2f }, { 0.6f, 1.0f, 1.03f }, { 0.42f, 0.97f, 1.0f } };
    for (const auto& c : cases)
    {
        const auto shift = FormantStage::shiftFor (c.value);
        EXPECT_GE (shift, c.low - 1.0e-6f) << c.value;
        EXPECT_LE (shift, c.high + 1.0e-6f) << c.value;
    }
}

TEST (FormantStage, AShiftedVoiceKeepsTheVowelsFormantsAtTheNeutralFormantAndMovesThemWithTheControl)
{
    // Low and high limits of F1 and F2 as multiples of the input's.
    const struct
    {
        int choice;
        float formant;
        double low, high;
    } cases[] {
        { plusSeven, 0.5f, 0.9, 1.1 }, // a fifth up: 1.5 times without the stage
        { minusFive, 0.5f, 0.9, 1.1 }, // a fourth down: 0.75 times without it
        { unison, 0.5f, 0.99, 1.01 },
        { plusSeven, 1.0f, 1.15, 2.3 },
        { plusSeven, 0.0f, 0.35, 0.87 },
    };
    // A low male "ah" (A2), in C major: its harmonics sample the formants finely enough for
    // linear prediction to read them in the voice too.
    for (const auto fundamental : { 110.0 })
    {
        const auto ah = harmonymeasure::sustainedAh (sampleRate, fundamental, 2.5);
        const auto input = steadyFormants (ah);
        ASSERT_GE (input.size(), 2u);
        std::cout << fundamental << " Hz: input formants " << input[0] << ", " << input[1] << " Hz\n";
        for (const auto& c : cases)
        {
            const auto voice = steadyFormants (voiceOnAh (ah, c.choice, c.formant));
            ASSERT_GE (voice.size(), 2u) << "choice " << c.choice << " formant " << c.formant;
            std::cout << "  choice " << c.choice << " formant " << c.formant << ": " << voice[0] << ", " << voice[1] << " Hz\n";
            for (std::size_t k = 0; k < 2; ++k)
            {
                EXPECT_GE (voice[k], c.low * input[k]) << fundamental << " Hz F" << k + 1 << " choice " << c.choice << " formant " << c.formant;
                EXPECT_LE (voice[k], c.high * input[k]) << fundamental << " Hz F" << k + 1 << " choice " << c.choice << " formant " << c.formant;
            }
        }
    }
}

TEST (FormantStage, AShiftedVoicesHarmonicsFollowTheInputsEnvelopeOverTheFirstTwoFormants)
{
    // An "ah" on G3, where the voice's harmonics are too sparse for the formants to be read off
    // it: each harmonic of the voice up to 1.5 kHz (the first two formants; the third still moves
    // with the voice) against the input's envelope at its frequency (interpolated between the
    // input's harmonics, in dB), with the overall level difference taken out. The
    // deviation without the stage (formant = the voice's own ratio, as a plain resampling) shows
    // what is at stake.
    const auto fundamental = 196.0;
    const auto ah = harmonymeasure::sustainedAh (sampleRate, fundamental, 2.5);
    const auto start = static_cast<int> (0.8 * sampleRate), length = static_cast<int> (0.4 * sampleRate);
    const auto input = harmonymeasure::harmonicLevelsDb (ah.data() + start, length, sampleRate, fundamental, 1500.0);
    const auto envelopeAt = [&] (double frequency)
    {
        const auto position = std::clamp (frequency / fundamental - 1.0, 0.0, static_cast<double> (input.size() - 1));
        const auto below = static_cast<std::size_t> (std::floor (position));
        const auto above = std::min (below + 1, input.size() - 1);
        return input[below] + (position - static_cast<double> (below)) * (input[above] - input[below]);
    };
    const auto deviation = [&] (int choice, float formant)
    {
        const auto voice = voiceOnAh (ah, choice, formant);
        const auto played = fundamental * harmonymeasure::expectedRatio (choice, 0, 0, harmonymeasure::noteOf (fundamental));
        const auto levels = harmonymeasure::harmonicLevelsDb (voice.data() + start, length, sampleRate, played, 1500.0);
        std::vector<double> differences;
        for (std::size_t k = 0; k < levels.size(); ++k)
            differences.push_back (levels[k] - envelopeAt (played * static_cast<double> (k + 1)));
        const auto mean = std::accumulate (differences.begin(), differences.end(), 0.0) / static_cast<double> (differences.size());
        auto largest = 0.0;
        for (const auto d : differences)
            largest = std::max (largest, std::abs (d - mean));
        return largest;
    };
    for (const auto choice : { plusSeven, minusFive })
    {
        const auto plain = deviation (choice, harmonymeasure::formantForShift (harmonymeasure::labelRatio (choice)));
        const auto kept = deviation (choice, 0.5f);
        std::cout << "choice " << choice << ": largest deviation " << kept << " dB, as a plain resampling " << plain << " dB\n";
        EXPECT_LT (kept, 6.0) << "choice " << choice;
        EXPECT_GT (plain, 12.0) << "choice " << choice;
    }
}
