#include "dsp/HarmonyEngine.h"
#include "dsp/NoteFollower.h"
#include "dsp/PitchTracker.h"

#include "HarmonyMeasurements.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <vector>

namespace
{
/** A tone of six harmonics falling 6 dB per octave. */
std::vector<float> harmonicTone (double frequency, double sampleRate, std::size_t length)
{
    std::vector<float> samples (length);
    for (std::size_t i = 0; i < length; ++i)
    {
        auto x = 0.0;
        for (int h = 1; h <= 6; ++h)
            x += std::sin (2.0 * harmonymeasure::pi * h * frequency * static_cast<double> (i) / sampleRate) / h;
        samples[i] = static_cast<float> (0.3 * x);
    }
    return samples;
}

std::vector<PitchTracker::Estimate> track (const std::vector<float>& signal, double sampleRate)
{
    // The signal in a ring, for the refinement, which compares samples 256 behind the estimate
    // as the engine does.
    std::size_t ringLength = 1;
    while (ringLength < signal.size())
        ringLength *= 2;
    std::vector<float> ring (ringLength, 0.0f);
    std::copy (signal.begin(), signal.end(), ring.begin());
    const auto mask = static_cast<std::uint32_t> (ringLength - 1);

    PitchTracker tracker;
    tracker.prepare (sampleRate);
    std::vector<PitchTracker::Estimate> estimates;
    for (std::size_t start = 0; start < signal.size(); start += 256)
        tracker.process (signal.data() + start, static_cast<int> (std::min<std::size_t> (256, signal.size() - start)), [&] (PitchTracker::Estimate e, int index)
                         {
                             e.frequency = tracker.refineFrequency (ring.data(), mask, static_cast<std::int64_t> (start) + index + 1 - 256, e);
                             estimates.push_back (e); });
    return estimates;
}

PitchTracker::Estimate voiced (float midiPitch, float confidence = 0.95f)
{
    return { 440.0f * std::exp2 ((midiPitch - 69.0f) / 12.0f), confidence };
}
} // namespace

TEST (PitchTracker, NamesTheFundamentalOfHarmonicTonesFrom60HzTo1500HzAtEveryRate)
{
    // From the third estimate on: every one confident, nine in ten within 5 cents and every one
    // within two semitones (an estimate now and then at the lowest notes misses, which
    // the note follower's agreement rules ride over).
    for (const auto rate : { 44100.0, 48000.0, 96000.0 })
        for (const auto frequency : { 62.0, 82.0, 110.0, 196.0, 440.0, 660.0, 880.0, 1450.0 })
        {
            const auto estimates = track (harmonicTone (frequency, rate, static_cast<std::size_t> (0.3 * rate)), rate);
            ASSERT_GT (estimates.size(), 10u);
            auto close = 0, counted = 0;
            for (std::size_t k = 2; k < estimates.size(); ++k)
            {
                ASSERT_TRUE (estimates[k].isVoiced()) << rate << " " << frequency;
                EXPECT_GE (estimates[k].confidence, 1.0f - PitchTracker::voicedThreshold) << rate << " " << frequency;
                const auto cents = 1200.0 * std::log2 (static_cast<double> (estimates[k].frequency) / frequency);
                EXPECT_LT (std::abs (cents), 200.0) << rate << " Hz, " << frequency << " Hz: " << estimates[k].frequency << " at estimate " << k;
                close += std::abs (cents) < 5.0 ? 1 : 0;
                ++counted;
            }
            EXPECT_GE (close, 0.9 * counted) << rate << " Hz, " << frequency << " Hz";
        }
}

TEST (PitchTracker, NamesAWeakFundamentalUnderAStrongHarmonic)
{
    // An open vowel's first formant on one harmonic, 16 dB above the fundamental and the other
    // harmonics, with a slight vibrato, in white noise 40 dB down; and with breath noise 26 dB
    // down on a tone whose fundamental is strong (its period's double must not be taken).
    struct Case
    {
        double fundamental;
        int strongHarmonic;
        double noise;
    };
    constexpr double rate = 48000.0;
    for (const auto c : { Case { 220.0, 3, 0.003 }, Case { 330.0, 2, 0.003 }, Case { 147.0, 4, 0.003 }, Case { 880.0, 1, 0.015 }, Case { 523.0, 1, 0.015 } })
    {
        harmonymeasure::Noise noise;
        std::vector<float> tone (static_cast<std::size_t> (0.5 * rate));
        auto phase = 0.0;
        for (std::size_t i = 0; i < tone.size(); ++i)
        {
            const auto t = static_cast<double> (i) / rate;
            phase += 2.0 * harmonymeasure::pi * c.fundamental * std::pow (2.0, 0.1 / 12.0 * std::sin (2.0 * harmonymeasure::pi * 5.0 * t)) / rate;
            auto x = 0.0;
            for (int h = 1; h <= 6; ++h)
                x += (h == c.strongHarmonic ? 1.0 : 0.16) * std::sin (h * phase);
            tone[i] = static_cast<float> (0.2 * x + c.noise * static_cast<double> (noise.next()));
        }
        // Nine estimates in ten name the fundamental, and the note followed in Smooth is its note
        // throughout.
        auto right = 0, voiced = 0, followedWrong = 0;
        const auto note = static_cast<int> (std::lround (69.0 + 12.0 * std::log2 (c.fundamental / 440.0)));
        NoteFollower follower;
        const auto estimates = track (tone, rate);
        for (std::size_t k = 0; k < estimates.size(); ++k)
        {
            follower.update (estimates[k], NoteFollower::smooth);
            if (k < 4 || ! estimates[k].isVoiced())
                continue;
            ++voiced;
            right += std::abs (1200.0 * std::log2 (static_cast<double> (estimates[k].frequency) / c.fundamental)) < 50.0 ? 1 : 0;
            followedWrong += follower.getNote() != note ? 1 : 0;
        }
        EXPECT_GE (voiced, static_cast<int> (estimates.size()) - 6) << c.fundamental;
        EXPECT_GE (right, 0.9 * voiced) << c.fundamental << " Hz, harmonic " << c.strongHarmonic << " strong";
        EXPECT_EQ (followedWrong, 0) << c.fundamental << " Hz, harmonic " << c.strongHarmonic << " strong";
    }
}

TEST (PitchTracker, SilenceAndNoiseHaveNoConfidentPitch)
{
    constexpr double rate = 48000.0;
    for (const auto& e : track (std::vector<float> (24000, 0.0f), rate))
    {
        EXPECT_FALSE (e.isVoiced());
        EXPECT_EQ (e.confidence, 0.0f);
    }

    harmonymeasure::Noise noise;
    std::vector<float> white (48000);
    for (auto& x : white)
        x = 0.3f * noise.next();
    auto confident = 0;
    for (const auto& e : track (white, rate))
        confident += e.isVoiced() && e.confidence >= 0.85f ? 1 : 0;
    EXPECT_EQ (confident, 0);
}

TEST (NoteFollower, EachModeTakesANewNoteAsItSays)
{
    // A played A4, then a C5: Fast takes it at once, Smooth after three agreeing estimates,
    // Chord-Safe after two, Solo at once (a jump is a new note).
    struct Case
    {
        int mode, estimatesToChange;
    };
    for (const auto c : { Case { NoteFollower::fast, 1 }, Case { NoteFollower::smooth, 3 }, Case { NoteFollower::chordSafe, 2 }, Case { NoteFollower::solo, 1 } })
    {
        NoteFollower follower;
        for (int k = 0; k < 4; ++k)
            follower.update (voiced (69.0f), c.mode);
        ASSERT_EQ (follower.getNote(), 69) << c.mode;
        auto count = 0;
        while (follower.getNote() == 69 && count < 10)
        {
            follower.update (voiced (72.0f), c.mode);
            ++count;
        }
        EXPECT_EQ (count, c.estimatesToChange) << c.mode;
        EXPECT_EQ (follower.getNote(), 72) << c.mode;
    }
}

TEST (NoteFollower, VibratoStaysOnItsNoteAndWithoutAConfidentPitchEveryModeKeepsItsNote)
{
    for (const auto mode : { NoteFollower::fast, NoteFollower::smooth, NoteFollower::solo, NoteFollower::chordSafe })
    {
        NoteFollower follower;
        for (int k = 0; k < 4; ++k)
            follower.update (voiced (64.0f), mode);
        ASSERT_EQ (follower.getNote(), 64);

        // Vibrato of 70 cents either way: within a quarter tone plus the hysteresis.
        for (int k = 0; k < 40; ++k)
            EXPECT_FALSE (follower.update (voiced (64.0f + 0.7f * std::sin (0.6f * static_cast<float> (k))), mode)) << mode;

        // Silence, then noise: unvoiced, and a pitch of low confidence.
        EXPECT_FALSE (follower.update ({}, mode));
        EXPECT_FALSE (follower.update ({ 523.0f, 0.5f }, mode));
        EXPECT_EQ (follower.getNote(), 64) << mode;
    }

    // Chord-Safe waits for very confident estimates; the others take these.
    NoteFollower chordSafe, fast;
    for (auto* follower : { &chordSafe, &fast })
        for (int k = 0; k < 4; ++k)
            follower->update (voiced (60.0f, 0.88f), follower == &fast ? NoteFollower::fast : NoteFollower::chordSafe);
    EXPECT_EQ (fast.getNote(), 60);
    EXPECT_EQ (chordSafe.getNote(), -1);
}

TEST (NoteFollower, SoloBendsWithTheNoteWhereTheOthersMoveOn)
{
    // E4 bent up a whole tone over 20 estimates (about 0.2 s) and held.
    for (const auto mode : { NoteFollower::solo, NoteFollower::fast })
    {
        NoteFollower follower;
        for (int k = 0; k < 4; ++k)
            follower.update (voiced (64.0f), mode);
        for (int k = 1; k <= 20; ++k)
            follower.update (voiced (64.0f + 2.0f * static_cast<float> (k) / 20.0f), mode);
        for (int k = 0; k < 5; ++k)
            follower.update (voiced (66.0f), mode);
        EXPECT_EQ (follower.getNote(), mode == NoteFollower::solo ? 64 : 66) << mode;
    }
}

TEST (NoteFollower, SmoothTakesANewNoteThroughEstimatesThatScatterAroundIt)
{
    // An ensemble moving from F#4 to G4, read every 12 ms: a stray reading or two, gaps of low
    // confidence, and readings that scatter by a third of a semitone either side of the new note.
    // Three agreeing estimates in a row never come; the medians name G4 within four.
    const float readings[] { 67.32f, 66.81f, -1.0f, 66.58f, -1.0f, 67.59f, 67.99f, 67.21f, 66.60f, 67.15f, 66.85f };
    NoteFollower follower;
    for (int k = 0; k < 6; ++k)
        follower.update (voiced (66.1f), NoteFollower::smooth);
    ASSERT_EQ (follower.getNote(), 66);
    auto taken = -1;
    for (int k = 0; k < static_cast<int> (std::size (readings)) && taken < 0; ++k)
        if (follower.update (readings[k] < 0.0f ? PitchTracker::Estimate { 380.0f, 0.8f } : voiced (readings[k]), NoteFollower::smooth))
            taken = k;
    EXPECT_EQ (follower.getNote(), 67);
    EXPECT_GE (taken, 1);
    EXPECT_LE (taken, 3);

    // One stray estimate a fifth away moves no median.
    for (const auto pitch : { 67.0f, 67.0f, 74.0f, 67.0f, 67.0f })
        EXPECT_FALSE (follower.update (voiced (pitch), NoteFollower::smooth));
}

TEST (NoteFollower, APitchBetweenNotesNamesTheNoteOfTheKey)
{
    // G major (key 7, scale 0): D is in the scale, C# is not; in Chromatic both are.
    struct Case
    {
        float pitch;
        int scale, expected;
    };
    const Case cases[] {
        { 61.56f, 0, 62 }, // D 44 cents flat: D
        { 61.30f, 0, 62 }, // 70 cents flat: still D, C# is out of the key
        { 61.20f, 0, 61 }, // within a quarter of a semitone of C#: C#, played on purpose
        { 60.40f, 0, 60 }, // C (in the scale) 40 cents sharp: C
        { 61.56f, veltrane::harmony::chromaticScale, 62 },
        { 61.30f, veltrane::harmony::chromaticScale, 61 },
    };
    for (const auto& c : cases)
        for (const auto mode : { NoteFollower::fast, NoteFollower::smooth })
        {
            NoteFollower follower;
            for (int k = 0; k < 4; ++k)
                follower.update (voiced (c.pitch), mode, 7, c.scale);
            EXPECT_EQ (follower.getNote(), c.expected) << c.pitch << " in scale " << c.scale << ", mode " << mode;
        }

    // A C# held once named lets go as soon as the pitch leaves it for D.
    NoteFollower follower;
    for (const auto pitch : { 61.0f, 61.0f, 61.45f, 61.5f })
        follower.update (voiced (pitch), NoteFollower::fast, 7, 0);
    EXPECT_EQ (follower.getNote(), 62);
}

TEST (NoteFollower, SoloTakesAScoopedAttackAndABlurredStepAsNotes)
{
    struct Case
    {
        const char* what;
        std::vector<float> readings;
        int expected;
    };
    const Case cases[] {
        // A reed's attack scooping up to B-flat, which sits a little flat.
        { "scoop", { 57.17f, 57.27f, 57.70f, 57.83f, 57.83f, 57.85f, 57.87f, 57.88f }, 58 },
        // D to E-flat legato: the estimator blurs the change over four readings.
        { "legato step", { 61.9f, 62.0f, 61.9f, 62.0f, 62.11f, 62.37f, 62.66f, 62.74f, 62.79f, 62.86f, 62.87f }, 63 },
        // A leap within a quarter of a semitone of the held note's band, then on.
        { "jump", { 76.0f, 75.96f, 75.94f, 76.67f, 76.78f, 77.0f, 76.98f, 77.06f }, 77 },
    };
    for (const auto& c : cases)
    {
        NoteFollower follower;
        for (const auto pitch : c.readings)
            follower.update (voiced (pitch), NoteFollower::solo);
        EXPECT_EQ (follower.getNote(), c.expected) << c.what;
    }
}

namespace
{
struct MelodyResult
{
    int notes = 0, withinTolerance = 0, trackerWrong = 0, trackerWrongClass = 0, trackerSteady = 0;
};

/** A sung melody in a key through the engine with voice A at a choice: how many notes' steady
    parts the voice sings within 25 cents of the expected scale note, and how often the followed
    note is wrong in the steady parts. */
MelodyResult singMelody (int key, int scale, int choice, int mode, double rate, std::uint32_t seed, int count = 24, double tolerance = 25.0)
{
    constexpr double noteSeconds = 0.45;
    const auto notes = harmonymeasure::scaleMelody (key, scale, 55, count, seed);
    std::vector<double> frequencies;
    for (const auto n : notes)
        frequencies.push_back (harmonymeasure::frequencyOf (n));
    const auto input = harmonymeasure::sungNotes (rate, frequencies, noteSeconds);

    HarmonyEngine engine;
    engine.prepare (rate);
    HarmonyEngine::Settings settings;
    settings.key = key;
    settings.scale = scale;
    settings.intervalA = settings.intervalB = choice;
    settings.levelA = settings.levelB = 1.0f;
    settings.spread = 0.0f;
    settings.humanize = 0.0f;
    settings.trackingMode = mode;

    constexpr int block = 480;
    std::vector<float> voice (input.size());
    std::vector<int> followed (input.size());
    juce::AudioBuffer<float> in (1, block), a (2, block), b (2, block);
    for (std::size_t start = 0; start < input.size(); start += block)
    {
        const auto n = static_cast<int> (std::min<std::size_t> (block, input.size() - start));
        in.copyFrom (0, 0, input.data() + start, n);
        engine.process (in, n, a, b, settings, {});
        std::copy_n (a.getReadPointer (0), n, voice.begin() + static_cast<std::ptrdiff_t> (start));
        std::fill_n (followed.begin() + static_cast<std::ptrdiff_t> (start), n, engine.getFollowedNote());
    }

    MelodyResult result;
    const auto noteLength = static_cast<std::size_t> (noteSeconds * rate);
    const auto latency = static_cast<std::size_t> (HarmonyVoice::readLatency * HarmonyVoice::rateScaleFor (rate));
    for (std::size_t k = 0; k < notes.size(); ++k)
    {
        // The steady part: from 0.15 s into the note to 0.06 s before its end, as the voice plays it.
        const auto begin = k * noteLength + static_cast<std::size_t> (0.15 * rate) + latency;
        const auto end = (k + 1) * noteLength - static_cast<std::size_t> (0.06 * rate) + latency;
        if (end > voice.size())
            break;
        const auto expected = harmonymeasure::frequencyOf (notes[k] + harmonymeasure::expectedSemitones (choice, key, scale, notes[k]));
        const auto measured = harmonymeasure::peakNear (voice.data() + begin, static_cast<int> (end - begin), rate, expected);
        ++result.notes;
        result.withinTolerance += std::abs (harmonymeasure::cents (measured, expected)) <= tolerance ? 1 : 0;

        for (auto i = begin - latency; i < end - latency; i += 480)
        {
            ++result.trackerSteady;
            result.trackerWrong += followed[i] != notes[k] ? 1 : 0;
            result.trackerWrongClass += (followed[i] - notes[k]) % 12 != 0 ? 1 : 0;
        }
    }
    return result;
}
} // namespace

TEST (HarmonyTracking, SungMelodiesInFiveKeysGetThirdsAndFifthsInTheirKey)
{
    struct Key
    {
        int key, scale;
        const char* name;
    };
    const Key keys[] { { 2, 0, "D major" }, { 7, 0, "G major" }, { 4, 0, "E major" }, { 10, 0, "B-flat major" }, { 9, 1, "A minor" } };
    int notes = 0, within = 0, wrong = 0, wrongClass = 0, steady = 0;
    for (const auto& k : keys)
        for (const auto choice : { 6, 8 }) // "+4", "+7"
        {
            const auto r = singMelody (k.key, k.scale, choice, NoteFollower::smooth, 48000.0, static_cast<std::uint32_t> (17 * k.key + choice));
            std::cout << k.name << (choice == 6 ? " +4" : " +7") << ": " << r.withinTolerance << " of " << r.notes << " notes within 25 cents; followed note wrong in "
                      << r.trackerWrong << " of " << r.trackerSteady << " steady checks (" << r.trackerWrongClass << " not an octave away)\n";
            notes += r.notes;
            within += r.withinTolerance;
            wrong += r.trackerWrong;
            wrongClass += r.trackerWrongClass;
            steady += r.trackerSteady;
        }
    std::cout << "voice within 25 cents: " << within << " of " << notes << " notes; followed note wrong " << 100.0 * wrong / steady << " %, wrong but for the octave "
              << 100.0 * wrongClass / steady << " %\n";
    EXPECT_GE (within, 0.95 * notes);
    // The vowel's first formant lies on the second or third harmonic of some of these notes, 16 dB
    // above a weak fundamental: the tracker must still name the note, not the harmonic.
    EXPECT_LE (wrong, 0.02 * steady);
}

TEST (HarmonyTracking, UnisonAndOctavesStayExactWhateverIsPlayed)
{
    // On a melody in every key, in a seven-note scale, the blues and the chromatic scale, the
    // voices of unison and the octaves play at exactly 1, 2 and 1/2 of the input's speed after
    // every block, whatever the tracker names.
    constexpr double rate = 48000.0;
    for (int key = 0; key < 12; ++key)
        for (const auto scale : { 0, 8, 9 })
        {
            std::vector<double> frequencies;
            for (const auto n : harmonymeasure::scaleMelody (key, scale, 55, 6, static_cast<std::uint32_t> (key + 31 * scale)))
                frequencies.push_back (harmonymeasure::frequencyOf (n));
            const auto input = harmonymeasure::sungNotes (rate, frequencies, 0.3);

            HarmonyEngine engine;
            engine.prepare (rate);
            HarmonyEngine::Settings settings;
            settings.key = key;
            settings.scale = scale;
            settings.intervalA = 0; // "-12"
            settings.intervalB = 9; // "+12"
            settings.humanize = 0.0f;
            settings.trackingMode = NoteFollower::fast;
            juce::AudioBuffer<float> in (1, 480), a (2, 480), b (2, 480);
            auto followedNotes = 0;
            for (std::size_t start = 0; start + 480 <= input.size(); start += 480)
            {
                in.copyFrom (0, 0, input.data() + start, 480);
                engine.process (in, 480, a, b, settings, {});
                ASSERT_EQ (engine.voiceA.ratio, 0.5f) << key << " " << scale;
                ASSERT_EQ (engine.voiceB.ratio, 2.0f) << key << " " << scale;
                followedNotes += engine.getFollowedNote() >= 0 ? 1 : 0;
            }
            EXPECT_GT (followedNotes, 0) << "the tracker followed the melody";

            // Unison likewise.
            settings.intervalA = settings.intervalB = 4;
            engine.process (in, 480, a, b, settings, {});
            EXPECT_EQ (engine.voiceA.ratio, 1.0f);
        }
}

TEST (HarmonyTracking, FastTakesANewNoteSoonerThanSmooth)
{
    // A4 for half a second, then C5: the time from the change to the voices following the new
    // note, and to the end of their glide to its interval, in blocks of 48 samples.
    constexpr double rate = 48000.0;
    const auto input = harmonymeasure::sungNotes (rate, { 440.0, 523.25 }, 0.5);
    const auto change = static_cast<std::size_t> (0.5 * rate);
    double followed[2] {};
    for (const auto mode : { NoteFollower::fast, NoteFollower::smooth })
    {
        HarmonyEngine engine;
        engine.prepare (rate);
        HarmonyEngine::Settings settings;
        settings.intervalA = settings.intervalB = 6; // "+4"
        settings.humanize = 0.0f;
        settings.trackingMode = mode;
        juce::AudioBuffer<float> in (1, 48), a (2, 48), b (2, 48);
        auto following = -1.0;
        for (std::size_t start = 0; start + 48 <= input.size(); start += 48)
        {
            in.copyFrom (0, 0, input.data() + start, 48);
            engine.process (in, 48, a, b, settings, {});
            if (start + 48 > change && following < 0.0 && engine.getFollowedNote() == 72)
                following = static_cast<double> (start + 48 - change) / rate;
        }
        ASSERT_GT (following, 0.0) << mode;
        followed[mode == NoteFollower::fast ? 0 : 1] = following;
        std::cout << (mode == NoteFollower::fast ? "Fast" : "Smooth") << ": the new note followed after " << 1000.0 * following << " ms, its interval reached "
                  << 1000.0 * (following + NoteFollower::glideSeconds (mode)) << " ms after the change\n";
    }
    EXPECT_LT (followed[0], followed[1]);
    EXPECT_LT (followed[0], 0.04);
}
