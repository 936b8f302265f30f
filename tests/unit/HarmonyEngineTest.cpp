#include "dsp/HarmonyEngine.h"

#include "HarmonyMeasurements.h"
#include "PitchAndLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iostream>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;

HarmonyEngine::Settings plainSettings (int intervalA, int intervalB, int key = 0, int scale = 0)
{
    HarmonyEngine::Settings settings;
    settings.key = key;
    settings.scale = scale;
    settings.intervalA = intervalA;
    settings.intervalB = intervalB;
    settings.levelA = 1.0f;
    settings.levelB = 1.0f;
    settings.spread = 0.0f;
    settings.humanize = 0.0f; // with voice B's Y at 0.5: no wobble
    return settings;
}

// Runs a mono signal through the engine in blocks and returns voice A's and voice B's left channels.
std::pair<std::vector<float>, std::vector<float>> render (HarmonyEngine& engine, const std::vector<float>& input, const HarmonyEngine::Settings& settings, int blockSize = 480)
{
    const auto length = static_cast<int> (input.size());
    std::vector<float> a (input.size()), b (input.size());
    juce::AudioBuffer<float> voiceA (2, blockSize), voiceB (2, blockSize);

    for (int start = 0; start < length; start += blockSize)
    {
        const auto n = std::min (blockSize, length - start);
        juce::AudioBuffer<float> block (1, n);
        block.copyFrom (0, 0, input.data() + start, n);
        engine.process (block, n, voiceA, voiceB, settings, {});
        std::copy_n (voiceA.getReadPointer (0), n, a.begin() + start);
        std::copy_n (voiceB.getReadPointer (1), n, b.begin() + start);
    }
    return { a, b };
}
} // namespace

TEST (HarmonyEngine, UnisonVoiceIsTheMonoInputDelayedByTheLatency)
{
    HarmonyEngine engine;
    engine.prepare (sampleRate);

    juce::Random random (7);
    std::vector<float> input (12000);
    for (auto& x : input)
        x = random.nextFloat() * 2.0f - 1.0f;

    // Interval "Unison" in key C snaps to 0: ratio exactly 1.
    const auto [a, b] = render (engine, input, plainSettings (4, 4), 512);
    for (std::size_t i = 0; i < input.size(); ++i)
    {
        constexpr auto latency = static_cast<std::size_t> (HarmonyVoice::readLatency);
        const auto expected = i >= latency ? input[i - latency] : 0.0f;
        ASSERT_EQ (a[i], expected) << i;
        ASSERT_EQ (b[i], expected) << i;
    }
    EXPECT_EQ (engine.voiceA.writeCounter, 12000);
}

TEST (HarmonyEngine, PlusTwelveSoundsAnOctaveAboveAndMinusTwelveAnOctaveBelow)
{
    HarmonyEngine engine;
    engine.prepare (sampleRate);

    // Voice A "+12" (r = 2), voice B "-12" (r = 0.5) on a 1 kHz sine, from the first full grain on.
    const auto input = testsignals::sine (1000.0, sampleRate, 24000, 0.5f);
    const auto [up, down] = render (engine, input, plainSettings (9, 0));
    EXPECT_NEAR (testsignals::zeroCrossingFrequency (up.data(), 6200, 24000, sampleRate), 2000.0, 0.5);
    EXPECT_NEAR (testsignals::zeroCrossingFrequency (down.data(), 6200, 24000, sampleRate), 500.0, 0.5);
}

namespace
{
/** Voice A on a sine for every interval choice in C major and C chromatic, at 220 and 440 Hz. */
struct SineCase
{
    int scale, choice;
    double input, expected;
    std::vector<float> voice;
};

std::vector<SineCase> renderSineCases()
{
    // The first window after the latency is left out; then 2^15 samples for the spectrum.
    constexpr int length = 72000;
    std::vector<SineCase> cases;
    for (const auto scale : { 0, 9 })
        for (const auto frequency : { 220.0, 440.0 })
        {
            const auto input = harmonymeasure::sine (frequency, sampleRate, length);
            for (int choice = 0; choice < 10; ++choice)
                cases.push_back ({ scale, choice, frequency, frequency * harmonymeasure::expectedRatio (choice, 0, scale, harmonymeasure::noteOf (frequency)), harmonymeasure::renderVoice (input, sampleRate, choice, 0, scale) });
        }
    return cases;
}

constexpr int analysisStart = HarmonyVoice::readLatency + 2 * HarmonyVoice::windowSize;
} // namespace

TEST (HarmonyEngine, EveryIntervalSoundsWithinOneCentOfItsSnappedInterval)
{
    // 2^(s/12) x the input with s the snapped interval, +s above and -s below, humanize 0.
    for (const auto& c : renderSineCases())
    {
        const auto measured = harmonymeasure::measureFrequency (c.voice.data() + analysisStart, static_cast<int> (c.voice.size()) - analysisStart, sampleRate);
        EXPECT_LT (std::abs (harmonymeasure::cents (measured, c.expected)), 1.0) << "scale " << c.scale << " choice " << c.choice << " input " << c.input << " Hz: " << measured << " Hz";
    }
}

TEST (HarmonyEngine, ShiftedSinesKeepArtefactsFiftyDecibelsDownAndStepNoFurtherThanTheSine)
{
    // Energy at the expected frequency against everything else after the first window: median
    // at least 50 dB, none below 40 dB. No sample-to-sample step beyond the shifted sine's own
    // (a thousandth of it allowed for rounding), from the first sample on.
    std::vector<double> ratios;
    for (const auto& c : renderSineCases())
    {
        const auto sar = harmonymeasure::signalToArtefactDb (c.voice.data() + analysisStart, 15, c.expected, sampleRate);
        ratios.push_back (sar);
        EXPECT_GE (sar, 40.0) << "scale " << c.scale << " choice " << c.choice << " input " << c.input << " Hz";
        // Until the tracker names the note (some 30 ms) the voice plays the interval from the key's
        // tonic: the steps are measured against the higher of the two.
        const auto fromTonic = c.input * harmonymeasure::expectedRatio (c.choice, 0, c.scale, 60);
        EXPECT_LE (harmonymeasure::largestStepRatio (c.voice.data(), static_cast<int> (c.voice.size()), std::max (c.expected, fromTonic), 1.0, sampleRate), 1.001)
            << "scale " << c.scale << " choice " << c.choice << " input " << c.input << " Hz";
    }
    std::sort (ratios.begin(), ratios.end());
    const auto median = 0.5 * (ratios[ratios.size() / 2 - 1] + ratios[ratios.size() / 2]);
    std::cout << "signal-to-artefact ratio: median " << median << " dB, lowest " << ratios.front() << " dB\n";
    EXPECT_GE (median, 50.0);
}

TEST (HarmonyEngine, PhrasesGainNoClickResidueAboveEightKilohertz)
{
    // The residue above 8 kHz of each voice (over the phrase and in its loudest 256 samples)
    // stays within 6 dB of the input's on a plucked phrase, and within 6 dB of the input played
    // at the voice's speed on both phrases (an octave up legitimately moves the sung phrase's
    // 4-8 kHz into the band).
    const auto latency = static_cast<std::size_t> (HarmonyVoice::readLatency);
    for (const auto plucked : { true, false })
    {
        const auto input = plucked ? harmonymeasure::pluckedPhrase (sampleRate) : harmonymeasure::sungPhrase (sampleRate);
        const auto count = static_cast<int> (input.size());
        const auto in = harmonymeasure::residueAbove8kHz (input.data(), count, sampleRate);
        for (int choice = 0; choice < 10; ++choice)
        {
            const auto voice = harmonymeasure::renderVoice (input, sampleRate, choice, 0, 0);
            const auto v = harmonymeasure::residueAbove8kHz (voice.data() + latency, count - static_cast<int> (latency), sampleRate);
            const auto ratio = harmonymeasure::labelRatio (choice);
            const auto tape = harmonymeasure::playedAtSpeed (input, ratio, static_cast<std::size_t> (std::min (static_cast<double> (count - static_cast<int> (latency)), count / ratio)));
            const auto t = harmonymeasure::residueAbove8kHz (tape.data(), static_cast<int> (tape.size()), sampleRate);
            if (plucked)
            {
                EXPECT_LE (v.rmsDb, in.rmsDb + 6.0) << "plucked, choice " << choice;
                EXPECT_LE (v.peakFrameDb, in.peakFrameDb + 6.0) << "plucked, choice " << choice;
            }
            EXPECT_LE (v.rmsDb, t.rmsDb + 6.0) << (plucked ? "plucked" : "sung") << ", choice " << choice;
            EXPECT_LE (v.peakFrameDb, t.peakFrameDb + 6.0) << (plucked ? "plucked" : "sung") << ", choice " << choice;
        }
    }
}

TEST (HarmonyEngine, TheVoicesStayTheSameDistanceBehindTheInputHoweverLongTheyRun)
{
    // Clicks a millisecond long: the centre of each answer, less the click's, is the delay.
    constexpr std::size_t span = 3 * HarmonyVoice::readLatency, spacing = span + 3853;
    std::vector<float> clicks (10 * 48000, 0.0f);
    std::vector<std::size_t> times;
    for (std::size_t i = 2 * HarmonyVoice::windowSize; i + spacing < clicks.size(); i += spacing)
    {
        harmonymeasure::addClick (clicks, i, sampleRate);
        times.push_back (i);
    }
    const auto phrase = harmonymeasure::sungPhrase (sampleRate);

    for (const auto choice : { 0, 8, 9 }) // "-12", "+7", "+12"
    {
        // The formant stage's sections delay what they colour a little; with the Formant at the
        // voice's own ratio they pass it unchanged, and the voice's own distance is measured.
        const auto formant = harmonymeasure::formantForShift (harmonymeasure::labelRatio (choice));
        const auto render = [formant, choice] (HarmonyEngine& e, const std::vector<float>& input)
        { return harmonymeasure::renderVoice (e, input, choice, 0, 0, 480, formant); };
        HarmonyEngine engine;
        engine.prepare (sampleRate);
        const auto first = harmonymeasure::clickDelay (render (engine, clicks), times, span);

        // Five minutes of singing, then a little silence, then the clicks again.
        for (std::size_t sung = 0; sung < 5 * 60 * 48000; sung += phrase.size())
            render (engine, phrase);
        render (engine, std::vector<float> (9600, 0.0f));
        const auto later = harmonymeasure::clickDelay (render (engine, clicks), times, span);

        // And a voice whose counters start just before they wrap around 2^32 samples.
        HarmonyEngine wrapping;
        wrapping.prepare (sampleRate);
        wrapping.voiceA.writeCounter = (std::int64_t { 1 } << 32) - 200000;
        const auto acrossTheWrap = harmonymeasure::clickDelay (render (wrapping, clicks), times, span);

        std::cout << "choice " << choice << ": delay " << first << ", after five minutes " << later << ", across the wrap " << acrossTheWrap << " samples\n";
        // Half speed reads each grain's clicks late in it: the octave below trails by up to 15 %
        // more than the nominal latency.
        EXPECT_NEAR (first, HarmonyVoice::readLatency, choice == 0 ? 0.15 * HarmonyVoice::readLatency : 30.0) << choice;
        EXPECT_NEAR (later, first, 15.0) << choice;
        EXPECT_NEAR (acrossTheWrap, first, 1.0) << choice;
    }
}

TEST (HarmonyEngine, TheVoicesFollowTheInputWithinTwentyFiveMillisecondsAtEveryRate)
{
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
    {
        const auto scale = static_cast<std::size_t> (HarmonyVoice::rateScaleFor (rate));
        const auto span = 3 * HarmonyVoice::readLatency * scale, spacing = span + 3853 * scale;
        std::vector<float> clicks (static_cast<std::size_t> (4 * rate), 0.0f);
        std::vector<std::size_t> times;
        for (auto i = 2 * HarmonyVoice::windowSize * scale; i + spacing < clicks.size(); i += spacing)
        {
            harmonymeasure::addClick (clicks, i, rate);
            times.push_back (i);
        }
        for (const auto choice : { 0, 4, 8, 9 }) // "-12", unison, "+7", "+12"
        {
            const auto delay = harmonymeasure::clickDelay (harmonymeasure::renderVoice (clicks, rate, choice, 0, 0), times, span);
            std::cout << rate << " Hz, choice " << choice << ": " << 1000.0 * delay / rate << " ms\n";
            EXPECT_LE (delay / rate, 0.025) << rate << " Hz, choice " << choice;
        }
    }
}

TEST (HarmonyEngine, AVoiceSwitchedOnAgainOrResetStartsFromSilence)
{
    HarmonyEngine engine;
    engine.prepare (sampleRate);
    const auto loud = harmonymeasure::sine (440.0, sampleRate, 48000);
    auto settings = plainSettings (8, 9); // "+7" and "+12"
    render (engine, loud, settings);

    // Off for a while (nothing moves), then on again on silence: nothing of the old sine comes
    // back; then on the sine, which enters as cleanly as after a fresh start.
    auto off = settings;
    off.enabled = false;
    render (engine, loud, off);
    const std::vector<float> silence (3 * HarmonyVoice::readLatency, 0.0f);
    const auto peak = [] (const std::vector<float>& x)
    {
        auto largest = 0.0f;
        for (const auto v : x)
            largest = std::max (largest, std::abs (v));
        return largest;
    };
    const auto checkCleanStart = [&] (const char* what)
    {
        const auto [quietA, quietB] = render (engine, silence, settings);
        EXPECT_EQ (peak (quietA), 0.0f) << what;
        EXPECT_EQ (peak (quietB), 0.0f) << what;

        const auto [a, b] = render (engine, loud, settings);
        EXPECT_LE (harmonymeasure::largestStepRatio (a.data(), static_cast<int> (a.size()), 440.0 * std::pow (2.0, 7.0 / 12.0), 1.0, sampleRate), 1.001) << what;
        EXPECT_LE (harmonymeasure::largestStepRatio (b.data(), static_cast<int> (b.size()), 880.0, 1.0, sampleRate), 1.001) << what;
        EXPECT_GT (testsignals::rms (a.data(), 24000, 48000), 0.6) << what;
    };
    checkCleanStart ("switched on again");

    engine.reset();
    checkCleanStart ("after a reset");
}

TEST (HarmonyEngine, AJumpOfIntervalKeepsEveryHeadInsideTheRing)
{
    // From "-12" to "+12" and back, at every point of a grain: the heads go on from where they
    // are, never closer to the newest input than minDelay nor further than the ring keeps.
    HarmonyVoice voice;
    voice.prepare (sampleRate);
    const auto input = harmonymeasure::sine (330.0, sampleRate, 40000);
    std::size_t n = 0;
    for (const auto ratio : { 0.5f, 2.0f, 0.5f, 2.0f, 1.0f, 0.4985f, 2.006f })
    {
        voice.setRatio (ratio);
        for (int i = 0; i < 1500; ++i, ++n)
        {
            const auto y = voice.process (input[n % input.size()]);
            ASSERT_LE (std::abs (y), 1.0f);
            for (const auto* head : { &voice.older, &voice.newer })
            {
                const auto delay = static_cast<double> (static_cast<std::int64_t> ((static_cast<std::uint64_t> (voice.writeCounter) << 32) - head->position)) / 4294967296.0;
                ASSERT_GE (delay, HarmonyVoice::minDelay - 1.0) << ratio << " sample " << n;
                ASSERT_LE (delay, voice.maxDelay) << ratio << " sample " << n;
            }
        }
    }
}
TEST (HarmonyEngine, SpreadLeansVoiceALeftAndVoiceBRight)
{
    HarmonyEngine engine;
    engine.prepare (sampleRate);
    juce::AudioBuffer<float> voiceA (2, 2100), voiceB (2, 2100);
    juce::AudioBuffer<float> input (2, 2100);
    input.clear();
    input.setSample (0, 0, 0.4f);
    input.setSample (1, 0, 0.2f); // mono sum 0.3

    auto settings = plainSettings (4, 4);
    settings.levelA = 0.8f;
    settings.levelB = 0.5f;
    settings.spread = 0.6f;
    engine.process (input, 2100, voiceA, voiceB, settings, {});
    EXPECT_FLOAT_EQ (voiceA.getSample (0, HarmonyVoice::readLatency), 0.3f * 0.8f);
    EXPECT_FLOAT_EQ (voiceA.getSample (1, HarmonyVoice::readLatency), 0.3f * 0.8f * 0.4f);
    EXPECT_FLOAT_EQ (voiceB.getSample (0, HarmonyVoice::readLatency), 0.3f * 0.5f * 0.4f);
    EXPECT_FLOAT_EQ (voiceB.getSample (1, HarmonyVoice::readLatency), 0.3f * 0.5f);

    settings.spread = 1.0f;
    engine.reset();
    engine.process (input, 2100, voiceA, voiceB, settings, {});
    EXPECT_EQ (voiceA.getMagnitude (1, 0, 2100), 0.0f);
    EXPECT_EQ (voiceB.getMagnitude (0, 0, 2100), 0.0f);
    EXPECT_FLOAT_EQ (voiceA.getSample (0, HarmonyVoice::readLatency), 0.3f * 0.8f);
}

TEST (HarmonyEngine, WetGainsCombineLevelMixDepthAndPan)
{
    struct Case
    {
        float level, mix, x, z, left, right;
    };
    const Case cases[] {
        { 0.5f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f }, // centre, neutral depth: level x mix
        { 0.8f, 0.8f, 1.0f, 0.5f, 0.0f, 0.64f }, // hard right
        { 0.8f, 0.8f, 0.0f, 0.5f, 0.64f, 0.0f }, // hard left
        { 1.0f, 1.0f, 0.75f, 0.5f, 0.5f, 1.0f }, // pan 0.5: half on the left
        { 1.0f, 1.0f, 0.25f, 0.0f, 0.3f, 0.15f }, // depth 0.3, pan -0.5
        { 1.0f, 0.5f, 0.5f, 1.0f, 0.85f, 0.85f }, // depth 1.7
    };
    for (const auto& c : cases)
    {
        const auto gains = HarmonyEngine::wetGains (c.level, c.mix, c.x, c.z);
        EXPECT_NEAR (gains.left, c.left, 1e-6f) << c.x << " " << c.z;
        EXPECT_NEAR (gains.right, c.right, 1e-6f) << c.x << " " << c.z;
    }
}

TEST (HarmonyEngine, HumanizeWobblesTheRatioOncePerBlock)
{
    HarmonyEngine::Settings settings;
    settings.humanize = 0.2f;
    EXPECT_FLOAT_EQ (HarmonyEngine::effectiveHumanize (settings, { 0.5f, 0.55f }), 0.25f);
    EXPECT_FLOAT_EQ (HarmonyEngine::effectiveHumanize (settings, { 0.5f, 0.0f }), 0.0f);
    EXPECT_FLOAT_EQ (HarmonyEngine::effectiveHumanize (settings, { 0.5f, 1.0f }), 0.7f);
    EXPECT_FLOAT_EQ (HarmonyEngine::effectiveFormant (settings, { 0.0f, 0.5f }), 0.1f);

    HarmonyEngine engine;
    engine.prepare (sampleRate);
    juce::AudioBuffer<float> input (2, 480), voiceA (2, 480), voiceB (2, 480);
    input.clear();
    engine.process (input, 480, voiceA, voiceB, settings, { 0.5f, 0.55f });

    // 3.7 Hz and 4.255 Hz over 480 samples at 48 kHz, B starting at 0.35 rad.
    const auto phaseA = 480.0 * 2.0 * 3.141592653589793 * 3.7 / sampleRate;
    const auto phaseB = 0.35 + phaseA * 1.15;
    EXPECT_NEAR (engine.wobblePhaseA, phaseA, 1e-6);
    EXPECT_NEAR (engine.wobblePhaseB, phaseB, 1e-6);
    // Before any note the default intervals are resolved from the key's tonic: in C major "+3"
    // from C is E (4), "+7" is G (7).
    EXPECT_NEAR (engine.voiceA.ratio, std::pow (2.0, 4.0 / 12.0) * (1.0 + std::sin (phaseA) * 0.25 * 0.003), 1e-6);
    EXPECT_NEAR (engine.voiceB.ratio, std::pow (2.0, 7.0 / 12.0) * (1.0 + std::sin (phaseB) * 0.25 * 0.003), 1e-6);
}

TEST (HarmonyEngine, HumanizeStaysASlightPitchChangeAfterMinutesOfRunning)
{
    HarmonyEngine engine;
    engine.prepare (sampleRate);

    // Full humanize on a unison voice: the ratio swings by +-0.3 % once per block.
    auto settings = plainSettings (4, 4);
    settings.humanize = 1.0f;
    const HarmonyEngine::Coordinates coordinates { 0.5f, 1.0f };

    constexpr int blockSize = 480;
    const auto period = testsignals::sine (1000.0, sampleRate, 48, 0.5f); // one cycle, exactly 48 samples
    juce::AudioBuffer<float> input (1, blockSize), voiceA (2, blockSize), voiceB (2, blockSize);
    for (int i = 0; i < blockSize; ++i)
        input.setSample (0, i, period[static_cast<std::size_t> (i % 48)]);

    // Three minutes of running; then one more second, measured.
    for (int block = 0; block < 3 * 60 * 100; ++block)
        engine.process (input, blockSize, voiceA, voiceB, settings, coordinates);

    std::vector<float> output (48000);
    for (int block = 0; block < 100; ++block)
    {
        engine.process (input, blockSize, voiceA, voiceB, settings, coordinates);
        std::copy_n (voiceA.getReadPointer (0), blockSize, output.begin() + block * blockSize);
    }

    for (std::size_t start = 0; start < output.size(); start += 4800)
        EXPECT_NEAR (testsignals::zeroCrossingFrequency (output.data(), start, start + 4800, sampleRate), 1000.0, 4.0) << start;
}

TEST (HarmonyEngine, StandsStillWhileOffAndResetRestoresTheStart)
{
    HarmonyEngine engine;
    engine.prepare (sampleRate);
    juce::AudioBuffer<float> input (2, 480), voiceA (2, 480), voiceB (2, 480);
    juce::FloatVectorOperations::fill (input.getWritePointer (0), 0.5f, 480);
    juce::FloatVectorOperations::fill (input.getWritePointer (1), 0.5f, 480);
    engine.process (input, 480, voiceA, voiceB, {}, {});

    const auto counter = engine.voiceA.writeCounter;
    const auto phaseA = engine.wobblePhaseA;
    const auto ringSample = engine.voiceB.ringBuffer[100];

    HarmonyEngine::Settings off;
    off.enabled = false;
    voiceA.setSample (0, 0, 0.77f);
    for (int block = 0; block < 5; ++block)
        engine.process (input, 480, voiceA, voiceB, off, {});
    EXPECT_EQ (engine.voiceA.writeCounter, counter);
    EXPECT_EQ (engine.wobblePhaseA, phaseA);
    EXPECT_EQ (engine.voiceB.ringBuffer[100], ringSample);
    EXPECT_EQ (voiceA.getSample (0, 0), 0.77f);

    // A block of no samples writes nothing.
    engine.process (input, 0, voiceA, voiceB, {}, {});
    EXPECT_EQ (engine.voiceA.writeCounter, counter);

    engine.reset();
    EXPECT_EQ (engine.voiceA.writeCounter, 0);
    EXPECT_EQ (engine.voiceB.writeCounter, 0);
    EXPECT_EQ (engine.wobblePhaseA, 0.0f);
    EXPECT_EQ (engine.wobblePhaseB, 0.35f);
    EXPECT_EQ (engine.voiceB.ringBuffer[100], 0.0f);
    EXPECT_NEAR (engine.voiceA.windowTable[511], 0.5f - 0.5f * std::cos (2.0f * 3.14159265f * 511.0f / 1023.0f), 1e-6f);
}

TEST (HarmonyEngine, BlockWiseProcessingComputesWhatOneSampleAtATimeComputes)
{
    // The grain stage in pieces of any length (vector paths, chunked writes, grain starts inside
    // a piece) against the same voice fed one sample at a time, with the ratio changing between
    // pieces as the humanize wobble and interval changes make it.
    for (const auto rate : { 48000.0, 96000.0 })
    {
        HarmonyVoice blocks, single;
        blocks.prepare (rate);
        single.prepare (rate);
        std::vector<float> in (1000), out (1000);
        int counter = 0;
        const int pieceLengths[] { 512, 1, 7, 100, 1000, 333, 4, 3 };
        const float ratios[] { 0.5f, 0.749f, 1.0f, 2.0f, 1.3348f, 0.5f, 1.0021f, 1.4983f };
        for (int piece = 0; piece < 96; ++piece)
        {
            const auto ratio = ratios[piece % 8];
            const auto length = pieceLengths[(piece / 3) % 8];
            blocks.setRatio (ratio);
            single.setRatio (ratio);
            for (int i = 0; i < length; ++i, ++counter)
                in[static_cast<std::size_t> (i)] = std::sin (0.0137f * static_cast<float> (counter)) + 0.3f * std::sin (0.31f * static_cast<float> (counter));
            blocks.process (in.data(), out.data(), length);
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (out[static_cast<std::size_t> (i)], single.process (in[static_cast<std::size_t> (i)])) << rate << " Hz, ratio " << ratio << ", sample " << counter - length + i;
        }
        EXPECT_EQ (blocks.writeCounter, single.writeCounter);
    }
}
