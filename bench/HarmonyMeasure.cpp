// veltrane-harmony-measure: how the harmony voices sound, measured.
//   veltrane-harmony-measure [--rate HZ] [--hours H] [--file PHRASE.wav ...]
//   veltrane-harmony-measure --follow MELODY.wav --notes N,N,... [--note-seconds S] [--key K] [--scale S]
// Prints, for voice A alone (level 1, humanize 0, block 480):
//  1. on 220 Hz and 440 Hz sines, every interval choice in C major and C chromatic: the pitch
//     against 2^(s/12) x the input in cents, the signal-to-artefact ratio after the first window,
//     and the largest sample-to-sample step against the shifted sine's own;
//  2. on a sung and a plucked phrase (and any files given): the residue above 8 kHz of the input,
//     of the voice and of the input played at the voice's speed with nothing spliced;
//  3. formants: F1 and F2 of a sustained "ah" (A2 and E3) and of each voice on it, at Formant 0,
//     0.5 and 1, read by linear prediction;
//  4. the voice's delay behind the input from clicks, in the first seconds and after H hours of
//     running (default 1), and the heads' own mean delay over the first and the last minute.
// With --follow it prints only how well the tracker follows a melody of the given MIDI notes, each
// S seconds long (default 0.6), in a key (0 = C) and a scale (0 = major, 1 = natural minor, as the
// Scale choice counts): in each mode, how often the followed note is wrong in the notes' steady
// parts (the last 60 % of a note but its last 0.1 s), checked every 10 ms.
#include "HarmonyMeasurements.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using namespace harmonymeasure;

namespace
{
const char* const choiceNames[] { "-12", "-7", "-5", "-3", "Unison", "+3", "+4", "+5", "+7", "+12" };

std::vector<float> readMono (const std::string& path, double& fileRate)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (juce::String (path))));
    if (reader == nullptr)
        return {};
    fileRate = reader->sampleRate;
    const auto length = static_cast<int> (reader->lengthInSamples);
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels), length);
    reader->read (&buffer, 0, length, 0, true, true);
    std::vector<float> mono (static_cast<std::size_t> (length));
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
        for (int i = 0; i < length; ++i)
            mono[static_cast<std::size_t> (i)] += buffer.getSample (channel, i) / static_cast<float> (buffer.getNumChannels());
    return mono;
}

void sines (double rate)
{
    std::printf ("\n1. Sines (level 1): pitch, signal-to-artefact ratio, largest step\n");
    std::printf ("scale      input  choice  semis  expected Hz  measured Hz   cents   SAR dB  step/own\n");
    std::vector<double> ratios;
    double worstCents = 0.0, worstStep = 0.0;
    // After the latency and the first grain; then 2^15 samples for the spectrum.
    const auto skip = HarmonyVoice::rateScaleFor (rate) * (HarmonyVoice::readLatency + 2 * HarmonyVoice::windowSize);
    const auto length = static_cast<std::size_t> (std::max (1.5 * rate, skip + 32768.0 + 1024.0));
    for (const auto scale : { 0, 9 })
        for (const auto frequency : { 220.0, 440.0 })
        {
            const auto input = sine (frequency, rate, length);
            for (int choice = 0; choice < 10; ++choice)
            {
                const auto voice = renderVoice (input, rate, choice, 0, scale);
                const auto expected = frequency * expectedRatio (choice, 0, scale, noteOf (frequency));
                const auto* analysed = voice.data() + skip;
                const auto count = static_cast<int> (length) - skip;
                const auto measured = measureFrequency (analysed, count, rate);
                const auto c = cents (measured, expected);
                const auto sar = signalToArtefactDb (analysed, 15, expected, rate);
                const auto step = largestStepRatio (voice.data(), static_cast<int> (length), expected, 1.0, rate);
                ratios.push_back (sar);
                worstCents = std::max (worstCents, std::abs (c));
                worstStep = std::max (worstStep, step);
                std::printf ("%-9s  %5.0f  %6s  %5d  %11.3f  %11.3f  %+6.3f  %7.1f  %8.4f\n", scale == 0 ? "C major" : "C chrom.", frequency, choiceNames[choice], expectedSemitones (choice, 0, scale, noteOf (frequency)), expected, measured, c, sar, step);
            }
        }
    std::sort (ratios.begin(), ratios.end());
    const auto n = ratios.size();
    std::printf ("summary: worst |cents| %.4f; SAR median %.1f dB, lowest %.1f dB; largest step %.4f x the sine's own\n", worstCents, 0.5 * (ratios[(n - 1) / 2] + ratios[n / 2]), ratios.front(), worstStep);
}

void phrase (const char* name, const std::vector<float>& input, double rate)
{
    const auto count = static_cast<int> (input.size());
    const auto in = residueAbove8kHz (input.data(), count, rate);
    std::printf ("\n2. %s phrase, %.1f s: residue above 8 kHz, dB re full scale (rms over the phrase / loudest 256-sample frame)\n", name, count / rate);
    std::printf ("choice  semis   input rms/peak     voice rms/peak    tape rms/peak   voice-input rms/peak  voice-tape rms/peak\n");
    for (int choice = 0; choice < 10; ++choice)
    {
        const auto voice = renderVoice (input, rate, choice, 0, 0);
        const auto ratio = labelRatio (choice);
        // The voice trails the input by its latency; compare the same stretch of music.
        const auto latency = static_cast<std::size_t> (HarmonyVoice::readLatency * HarmonyVoice::rateScaleFor (rate));
        const auto tape = playedAtSpeed (input, ratio, input.size() - latency);
        const auto v = residueAbove8kHz (voice.data() + latency, count - static_cast<int> (latency), rate);
        const auto tapeLength = static_cast<int> (std::min (tape.size(), static_cast<std::size_t> (static_cast<double> (input.size()) / ratio)));
        const auto t = residueAbove8kHz (tape.data(), tapeLength, rate);
        std::printf ("%6s  %5d  %7.1f / %6.1f  %7.1f / %6.1f  %7.1f / %6.1f  %+9.1f / %+6.1f  %+9.1f / %+6.1f\n", choiceNames[choice], veltrane::harmony::intervalLabels[static_cast<std::size_t> (choice)], in.rmsDb, in.peakFrameDb, v.rmsDb, v.peakFrameDb, t.rmsDb, t.peakFrameDb, v.rmsDb - in.rmsDb, v.peakFrameDb - in.peakFrameDb, v.rmsDb - t.rmsDb, v.peakFrameDb - t.peakFrameDb);
    }
}

void formants (double rate)
{
    std::printf ("\n3. Formants of a sustained \"ah\" in C major (F1, F2 in Hz; the voice's against the input's)\n");
    std::printf ("input    choice  Formant      F1       F2     F1/in   F2/in\n");
    for (const auto fundamental : { 110.0, 164.8 })
    {
        const auto ah = sustainedAh (rate, fundamental, 2.5);
        const auto start = static_cast<std::size_t> (0.6 * rate);
        const auto count = static_cast<int> (1.6 * rate);
        const auto input = formantFrequencies (ah.data() + start, count, rate);
        if (input.size() < 2)
            continue;
        std::printf ("%5.1f Hz  input     -      %7.1f  %7.1f\n", fundamental, input[0], input[1]);
        for (const auto choice : { 2, 4, 6, 8, 9 })
            for (const auto formant : { 0.0f, 0.5f, 1.0f })
            {
                HarmonyEngine engine;
                engine.prepare (rate);
                const auto voice = renderVoice (engine, ah, choice, 0, 0, 480, formant);
                const auto found = formantFrequencies (voice.data() + start, count, rate);
                if (found.size() < 2)
                {
                    std::printf ("          %-6s  %4.1f   (fewer than two formants found)\n", choiceNames[choice], static_cast<double> (formant));
                    continue;
                }
                std::printf ("          %-6s  %4.1f   %7.1f  %7.1f   %6.3f  %6.3f\n", choiceNames[choice], static_cast<double> (formant), found[0], found[1], found[0] / input[0], found[1] / input[1]);
            }
    }
}

/** F1 and F2 over a whole file (a sustained vowel is what they mean something on), of the input
    and of a "+7" voice with the formants kept, moved up and left as resampling makes them. */
void fileFormants (const char* name, const std::vector<float>& input, double rate)
{
    const auto count = static_cast<int> (input.size());
    const auto in = formantFrequencies (input.data(), count, rate);
    if (in.size() < 2)
        return;
    std::printf ("\n%s: F1, F2 of the input %.1f, %.1f Hz; of a \"+7\" voice in C major:\n", name, in[0], in[1]);
    for (const auto formant : { 0.5f, 1.0f, formantForShift (1.5) })
    {
        HarmonyEngine engine;
        engine.prepare (rate);
        const auto voice = renderVoice (engine, input, 8, 0, 0, 480, formant);
        const auto found = formantFrequencies (voice.data(), count, rate);
        if (found.size() >= 2)
            std::printf ("  Formant %.3f: %.1f, %.1f Hz (%.3f, %.3f of the input's)\n", static_cast<double> (formant), found[0], found[1], found[0] / in[0], found[1] / in[1]);
    }
}

void latency (double rate, double hours)
{
    // Each click's answer lies within three latencies; the clicks fall at every phase of the grains.
    const auto span = static_cast<std::size_t> (3 * HarmonyVoice::readLatency * HarmonyVoice::rateScaleFor (rate));
    const auto clickSpacing = span + 3853;
    std::printf ("\n4. Delay behind the input (samples): 1 ms clicks every %zu samples; heads' mean delay per minute\n", clickSpacing);
    std::printf ("choice   clicks, first 10 s   clicks, after %.2g h   heads, first minute   heads, last minute\n", hours);
    const auto tenSeconds = static_cast<std::size_t> (10.0 * rate);
    std::vector<float> clicks (tenSeconds, 0.0f);
    std::vector<std::size_t> clickTimes;
    for (std::size_t i = static_cast<std::size_t> (2 * HarmonyVoice::windowSize * HarmonyVoice::rateScaleFor (rate)); i + clickSpacing < tenSeconds; i += clickSpacing)
    {
        addClick (clicks, i, rate);
        clickTimes.push_back (i);
    }
    const auto phrase = sungPhrase (rate);
    constexpr int block = 480;

    for (const auto choice : { 0, 4, 8, 9 })
    {
        HarmonyEngine engine;
        engine.prepare (rate);
        const auto first = clickDelay (renderVoice (engine, clicks, choice, 0, 0), clickTimes, span);

        // Then the sung phrase over and over, noting the heads' mean delay in the first and the
        // last minute.
        const auto totalBlocks = static_cast<long long> (hours * 3600.0 * rate / block);
        const auto minuteBlocks = static_cast<long long> (60.0 * rate / block);
        double firstMinute = 0.0, lastMinute = 0.0;
        HarmonyEngine::Settings settings;
        settings.intervalA = choice;
        settings.humanize = 0.0f;
        juce::AudioBuffer<float> in (1, block), a (2, block), b (2, block);
        std::size_t position = 0;
        for (long long k = 0; k < totalBlocks; ++k)
        {
            for (int i = 0; i < block; ++i)
            {
                in.setSample (0, i, phrase[position]);
                position = (position + 1) % phrase.size();
            }
            engine.process (in, block, a, b, settings, {});
            if (k < minuteBlocks)
                firstMinute += engine.voiceA.currentDelay();
            if (k >= totalBlocks - minuteBlocks)
                lastMinute += engine.voiceA.currentDelay();
        }
        // A short silence so the phrase's tail does not reach the clicks.
        juce::AudioBuffer<float> silence (1, block);
        silence.clear();
        for (int k = 0; k < 20; ++k)
            engine.process (silence, block, a, b, settings, {});
        const auto later = clickDelay (renderVoice (engine, clicks, choice, 0, 0), clickTimes, span);
        std::printf ("%6s   %18.1f   %19.1f   %19.1f   %18.1f\n", choiceNames[choice], first, later, firstMinute / static_cast<double> (minuteBlocks), lastMinute / static_cast<double> (minuteBlocks));
    }
}
/** How often the followed note is wrong in the melody's steady parts, in each mode. */
void follow (const char* name, const std::vector<float>& input, double rate, const std::vector<int>& notes, double noteSeconds, int key, int scale)
{
    std::printf ("Followed note on %s (%zu notes of %.2f s)\n", name, notes.size(), noteSeconds);
    const char* const modeNames[] { "Fast", "Smooth", "Solo", "Chord-Safe" };
    for (int mode = 0; mode < 4; ++mode)
    {
        HarmonyEngine engine;
        engine.prepare (rate);
        HarmonyEngine::Settings settings;
        settings.trackingMode = mode;
        settings.key = key;
        settings.scale = scale;
        constexpr int block = 480;
        juce::AudioBuffer<float> in (1, block), a (2, block), b (2, block);
        std::vector<int> followed;
        for (std::size_t start = 0; start < input.size(); start += block)
        {
            const auto n = static_cast<int> (std::min<std::size_t> (block, input.size() - start));
            in.copyFrom (0, 0, input.data() + start, n);
            engine.process (in, n, a, b, settings, {});
            followed.push_back (engine.getFollowedNote());
        }

        int checks = 0, wrong = 0, wrongClass = 0;
        std::string wrongNotes;
        for (std::size_t k = 0; k < notes.size(); ++k)
        {
            const auto first = static_cast<std::size_t> (std::ceil (((static_cast<double> (k) + 0.4) * noteSeconds * rate) / block));
            const auto last = static_cast<std::size_t> (((static_cast<double> (k + 1) * noteSeconds - 0.1) * rate) / block);
            auto wrongHere = 0;
            for (auto i = first; i < std::min (last, followed.size()); ++i)
            {
                ++checks;
                wrongHere += followed[i] != notes[k] ? 1 : 0;
                wrongClass += (followed[i] - notes[k]) % 12 != 0 ? 1 : 0;
            }
            wrong += wrongHere;
            if (wrongHere > 0)
                wrongNotes += " " + std::to_string (notes[k]) + " (" + std::to_string (wrongHere) + ")";
        }
        std::printf ("  %-10s wrong in %3d of %3d steady checks (%5.2f %%), %3d not an octave away (%5.2f %%);%s%s\n", modeNames[mode], wrong, checks, 100.0 * wrong / std::max (1, checks), wrongClass, 100.0 * wrongClass / std::max (1, checks), wrongNotes.empty() ? " none wrong" : " wrong on", wrongNotes.c_str());
    }
}
} // namespace

int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    auto rate = 48000.0;
    auto hours = 1.0;
    std::vector<std::string> files;
    std::string melody;
    std::vector<int> notes;
    auto noteSeconds = 0.6;
    auto key = 0, scale = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--rate") == 0 && i + 1 < argc)
            rate = std::atof (argv[++i]);
        else if (std::strcmp (argv[i], "--hours") == 0 && i + 1 < argc)
            hours = std::atof (argv[++i]);
        else if (std::strcmp (argv[i], "--file") == 0 && i + 1 < argc)
            files.emplace_back (argv[++i]);
        else if (std::strcmp (argv[i], "--follow") == 0 && i + 1 < argc)
            melody = argv[++i];
        else if (std::strcmp (argv[i], "--notes") == 0 && i + 1 < argc)
            for (const auto& token : juce::StringArray::fromTokens (argv[++i], ",", ""))
                notes.push_back (token.getIntValue());
        else if (std::strcmp (argv[i], "--note-seconds") == 0 && i + 1 < argc)
            noteSeconds = std::atof (argv[++i]);
        else if (std::strcmp (argv[i], "--key") == 0 && i + 1 < argc)
            key = std::atoi (argv[++i]);
        else if (std::strcmp (argv[i], "--scale") == 0 && i + 1 < argc)
            scale = std::atoi (argv[++i]);
        else
        {
            std::fputs ("usage: veltrane-harmony-measure [--rate HZ] [--hours H] [--file PHRASE.wav ...]\n"
                        "       veltrane-harmony-measure --follow MELODY.wav --notes N,N,... [--note-seconds S] [--key K] [--scale S]\n",
                        stderr);
            return 2;
        }
    }
    if (rate < 8000.0 || hours < 0.0 || noteSeconds <= 0.3)
    {
        std::fputs ("--rate needs at least 8000, --hours at least 0, --note-seconds more than 0.3\n", stderr);
        return 2;
    }

    if (! melody.empty())
    {
        auto fileRate = rate;
        const auto samples = readMono (melody, fileRate);
        if (samples.empty() || notes.empty())
        {
            std::fprintf (stderr, "cannot read %s, or no --notes\n", melody.c_str());
            return 1;
        }
        follow (melody.c_str(), samples, fileRate, notes, noteSeconds, key, scale);
        return 0;
    }

    const auto delay = HarmonyVoice::readLatency * HarmonyVoice::rateScaleFor (rate);
    std::printf ("Harmony voice A at %.0f Hz, latency %d samples (%.1f ms)\n", rate, delay, 1000.0 * delay / rate);
    sines (rate);
    phrase ("Sung", sungPhrase (rate), rate);
    phrase ("Plucked", pluckedPhrase (rate), rate);
    formants (rate);
    for (const auto& file : files)
    {
        auto fileRate = rate;
        const auto samples = readMono (file, fileRate);
        if (samples.empty())
        {
            std::fprintf (stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        phrase (file.c_str(), samples, fileRate);
        fileFormants (file.c_str(), samples, fileRate);
    }
    if (hours > 0.0)
        latency (rate, hours);
    return 0;
}
