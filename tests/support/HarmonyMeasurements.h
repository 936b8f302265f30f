#pragma once

#include "dsp/HarmonyEngine.h"
#include "dsp/HarmonyIntervals.h"

#include <juce_dsp/juce_dsp.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <vector>

/** Measurements of the harmony voices on test signals, shared by the unit tests and
    veltrane-harmony-measure: the pitch a voice sounds, its signal-to-artefact ratio, its largest
    sample-to-sample step, its residue above 8 kHz and its delay behind the input. */
namespace harmonymeasure
{
inline constexpr double pi = 3.141592653589793;

/** The Formant value whose shift is `ratio`: with a voice's own ratio, the formant stage leaves
    the voice as resampling makes it. */
inline float formantForShift (double ratio)
{
    const auto octaves = std::log2 (ratio);
    const auto x = (octaves < 0.0 ? -1.0 : 1.0) * std::sqrt (std::abs (octaves));
    return static_cast<float> (0.5 + 0.5 * x);
}

/** Voice A alone (level 1, no spread, no humanize) for a mono signal, rendered in blocks. */
inline std::vector<float> renderVoice (HarmonyEngine& engine, const std::vector<float>& input, int intervalChoice, int key, int scale, int blockSize = 480, float formant = 0.5f)
{
    HarmonyEngine::Settings settings;
    settings.formant = formant;
    settings.key = key;
    settings.scale = scale;
    settings.intervalA = intervalChoice;
    settings.intervalB = intervalChoice;
    settings.levelA = 1.0f;
    settings.levelB = 1.0f;
    settings.spread = 0.0f;
    settings.humanize = 0.0f; // with voice B's Y at 0.5: no wobble

    const auto length = static_cast<int> (input.size());
    std::vector<float> output (input.size());
    juce::AudioBuffer<float> block (1, blockSize), voiceA (2, blockSize), voiceB (2, blockSize);
    for (int start = 0; start < length; start += blockSize)
    {
        const auto n = std::min (blockSize, length - start);
        block.copyFrom (0, 0, input.data() + start, n);
        engine.process (block, n, voiceA, voiceB, settings, {});
        std::copy_n (voiceA.getReadPointer (0), n, output.begin() + start);
    }
    return output;
}

inline std::vector<float> renderVoice (const std::vector<float>& input, double sampleRate, int intervalChoice, int key, int scale, int blockSize = 480)
{
    HarmonyEngine engine;
    engine.prepare (sampleRate);
    return renderVoice (engine, input, intervalChoice, key, scale, blockSize);
}

/** The semitones a voice is expected to play from a played note (MIDI numbering). */
inline int expectedSemitones (int intervalChoice, int key, int scale, int playedNote)
{
    return veltrane::harmony::resolveInterval (playedNote, intervalChoice, key, scale);
}

/** The ratio a voice is expected to play at from a played note: 2^(semitones / 12). */
inline double expectedRatio (int intervalChoice, int key, int scale, int playedNote)
{
    return std::pow (2.0, expectedSemitones (intervalChoice, key, scale, playedNote) / 12.0);
}

/** The ratio of an interval choice's label (on a phrase, where the resolved interval changes
    with the note): 2^(label / 12). */
inline double labelRatio (int intervalChoice)
{
    return std::pow (2.0, veltrane::harmony::intervalLabels[static_cast<std::size_t> (intervalChoice)] / 12.0);
}

/** The MIDI note of a frequency, to the nearest semitone. */
inline int noteOf (double frequency)
{
    return static_cast<int> (std::lround (69.0 + 12.0 * std::log2 (frequency / 440.0)));
}

inline std::vector<float> sine (double frequency, double sampleRate, std::size_t length, float amplitude = 1.0f)
{
    std::vector<float> samples (length);
    for (std::size_t i = 0; i < length; ++i)
        samples[i] = amplitude * static_cast<float> (std::sin (2.0 * pi * frequency * static_cast<double> (i) / sampleRate));
    return samples;
}

/** Four-term Blackman-Harris window (side lobes 92 dB down). */
inline double blackmanHarris (int i, int length)
{
    const auto x = 2.0 * pi * i / length;
    return 0.35875 - 0.48829 * std::cos (x) + 0.14128 * std::cos (2.0 * x) - 0.01168 * std::cos (3.0 * x);
}

/** Power spectrum of the first 2^order samples, Blackman-Harris windowed: bins 0 .. 2^(order - 1). */
inline std::vector<double> powerSpectrum (const float* samples, int order)
{
    juce::dsp::FFT fft (order);
    const auto size = fft.getSize();
    std::vector<std::complex<float>> in (static_cast<std::size_t> (size)), out (static_cast<std::size_t> (size));
    for (int i = 0; i < size; ++i)
        in[static_cast<std::size_t> (i)] = static_cast<float> (static_cast<double> (samples[i]) * blackmanHarris (i, size));
    fft.perform (in.data(), out.data(), false);
    std::vector<double> power (static_cast<std::size_t> (size / 2 + 1));
    for (std::size_t k = 0; k < power.size(); ++k)
        power[k] = static_cast<double> (std::norm (out[k]));
    return power;
}

/** Frequency of the strongest sine in `count` samples: the peak of the spectrum, then the slope
    of the phase at that frequency over successive 2048-sample frames (least squares). */
inline double measureFrequency (const float* samples, int count, double sampleRate)
{
    auto order = 10;
    while ((2 << order) <= count && order < 16)
        ++order;
    const auto power = powerSpectrum (samples, order);
    const auto binWidth = sampleRate / (1 << order);
    std::size_t peak = 1;
    for (std::size_t k = 1; k + 1 < power.size(); ++k)
        if (power[k] > power[peak])
            peak = k;
    const auto a = std::log (power[peak - 1] + 1e-300), b = std::log (power[peak] + 1e-300), c = std::log (power[peak + 1] + 1e-300);
    const auto coarse = (static_cast<double> (peak) + 0.5 * (a - c) / (a - 2.0 * b + c)) * binWidth;

    // Phase of each Hann-windowed frame demodulated at the coarse frequency; its slope is the rest.
    constexpr int frame = 2048, frameHop = 1024;
    const auto omega = 2.0 * pi * coarse / sampleRate;
    std::vector<double> times, phases;
    for (int start = 0; start + frame <= count; start += frameHop)
    {
        std::complex<double> z;
        for (int i = 0; i < frame; ++i)
        {
            const auto n = start + i;
            const auto w = 0.5 - 0.5 * std::cos (2.0 * pi * i / frame);
            z += w * static_cast<double> (samples[n]) * std::polar (1.0, -omega * n);
        }
        auto phase = std::arg (z);
        if (! phases.empty())
            while (phase - phases.back() > pi)
                phase -= 2.0 * pi;
        if (! phases.empty())
            while (phase - phases.back() < -pi)
                phase += 2.0 * pi;
        times.push_back (start + frame / 2.0);
        phases.push_back (phase);
    }
    if (times.size() < 2)
        return coarse;
    double meanT = 0.0, meanP = 0.0;
    for (std::size_t i = 0; i < times.size(); ++i)
    {
        meanT += times[i];
        meanP += phases[i];
    }
    meanT /= static_cast<double> (times.size());
    meanP /= static_cast<double> (times.size());
    double covariance = 0.0, variance = 0.0;
    for (std::size_t i = 0; i < times.size(); ++i)
    {
        covariance += (times[i] - meanT) * (phases[i] - meanP);
        variance += (times[i] - meanT) * (times[i] - meanT);
    }
    return coarse + covariance / variance * sampleRate / (2.0 * pi);
}

inline double cents (double measured, double expected)
{
    return 1200.0 * std::log2 (measured / expected);
}

/** Energy within +-6 bins of the expected frequency against everything else, in dB, over the
    first 2^order samples (Blackman-Harris: its main lobe is +-4 bins wide). */
inline double signalToArtefactDb (const float* samples, int order, double expectedFrequency, double sampleRate)
{
    const auto power = powerSpectrum (samples, order);
    const auto centre = expectedFrequency / (sampleRate / (1 << order));
    double signal = 0.0, artefact = 0.0;
    for (std::size_t k = 0; k < power.size(); ++k)
        (std::abs (static_cast<double> (k) - centre) <= 6.0 ? signal : artefact) += power[k];
    return 10.0 * std::log10 (signal / std::max (artefact, 1e-300));
}

/** The largest sample-to-sample step against that of a sine of this frequency and amplitude. */
inline double largestStepRatio (const float* samples, int count, double frequency, double amplitude, double sampleRate)
{
    double largest = 0.0;
    for (int i = 1; i < count; ++i)
        largest = std::max (largest, std::abs (static_cast<double> (samples[i]) - static_cast<double> (samples[i - 1])));
    return largest / (2.0 * amplitude * std::sin (pi * frequency / sampleRate));
}

/** The part of a signal above 8 kHz: two Butterworth high-pass sections (24 dB per octave). */
inline std::vector<double> highPassed (const float* samples, int count, double sampleRate, double cutoff = 8000.0)
{
    std::vector<double> y (samples, samples + count);
    for (const auto q : { 0.54119610, 1.3065630 })
    {
        const auto w0 = 2.0 * pi * cutoff / sampleRate;
        const auto alpha = std::sin (w0) / (2.0 * q);
        const auto cw = std::cos (w0);
        const auto a0 = 1.0 + alpha;
        const auto b0 = (1.0 + cw) / 2.0 / a0, b1 = -(1.0 + cw) / a0, b2 = b0;
        const auto a1 = -2.0 * cw / a0, a2 = (1.0 - alpha) / a0;
        double x1 = 0.0, x2 = 0.0, y1 = 0.0, y2 = 0.0;
        for (auto& v : y)
        {
            const auto out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = out;
            v = out;
        }
    }
    return y;
}

struct Residue
{
    double rmsDb; // the residue's level over the whole stretch, dB re full scale
    double peakFrameDb; // its loudest 256-sample frame (where a click would show), dB
};

inline Residue residueAbove8kHz (const float* samples, int count, double sampleRate)
{
    const auto y = highPassed (samples, count, sampleRate);
    double total = 0.0, loudest = 0.0;
    constexpr int frame = 256;
    for (int start = 0; start + frame <= count; start += frame / 2)
    {
        double sum = 0.0;
        for (int i = start; i < start + frame; ++i)
            sum += y[static_cast<std::size_t> (i)] * y[static_cast<std::size_t> (i)];
        loudest = std::max (loudest, sum / frame);
    }
    for (const auto v : y)
        total += v * v;
    return { 10.0 * std::log10 (std::max (total / count, 1e-30)), 10.0 * std::log10 (std::max (loudest, 1e-30)) };
}

/** A small deterministic noise source (xorshift), values in [-1, 1). */
struct Noise
{
    std::uint32_t state = 0x9e3779b9u;
    float next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float> (state) / 2147483648.0f - 1.0f;
    }
};

/** Sung notes: a line with vibrato (a quarter tone either way, 5.5 Hz, growing in over 0.2 s) on
    a band-limited glottal buzz (harmonics falling 6 dB per octave) shaped by the formants of an
    open vowel, each note swelling in and out. */
inline std::vector<float> sungNotes (double sampleRate, const std::vector<double>& notes, double noteSeconds)
{
    const struct
    {
        double frequency, bandwidth, gain;
    } formants[] { { 700.0, 110.0, 1.0 }, { 1220.0, 120.0, 0.5 }, { 2600.0, 160.0, 0.25 }, { 3500.0, 250.0, 0.1 } };

    const auto noteLength = static_cast<int> (noteSeconds * sampleRate);
    std::vector<float> out (static_cast<std::size_t> (noteLength) * notes.size());
    double phase = 0.0;
    for (std::size_t note = 0; note < notes.size(); ++note)
        for (int i = 0; i < noteLength; ++i)
        {
            const auto t = i / sampleRate;
            const auto f0 = notes[note] * std::pow (2.0, 0.25 / 12.0 * std::sin (2.0 * pi * 5.5 * t) * std::min (1.0, t / 0.2));
            phase += 2.0 * pi * f0 / sampleRate;
            auto x = 0.0;
            for (int h = 1; h * f0 < std::min (16000.0, sampleRate / 2.0); ++h)
            {
                auto envelope = 0.02;
                for (const auto& f : formants)
                    envelope += f.gain / (1.0 + std::pow ((h * f0 - f.frequency) / (0.5 * f.bandwidth), 2.0));
                x += envelope / h * std::sin (h * phase);
            }
            const auto swell = std::min ({ 1.0, t / 0.04, (noteSeconds - t) / 0.06 });
            out[note * static_cast<std::size_t> (noteLength) + static_cast<std::size_t> (i)] = static_cast<float> (0.35 * swell * x);
        }
    return out;
}

/** A sustained "ah" as a voice makes it: a glottal buzz (harmonics falling 12 dB per octave, a
    slight vibrato) through a cascade of resonators at the vowel's formants (730, 1090, 2440 and
    3400 Hz), radiated from the lips (a first difference), swelling in over 50 ms. */
inline std::vector<float> sustainedAh (double sampleRate, double fundamental, double seconds)
{
    const double frequencies[] { 730.0, 1090.0, 2440.0, 3400.0 }, bandwidths[] { 80.0, 90.0, 120.0, 180.0 };
    const auto length = static_cast<std::size_t> (seconds * sampleRate);
    std::vector<double> buzz (length);
    double phase = 0.0;
    for (std::size_t i = 0; i < length; ++i)
    {
        const auto t = static_cast<double> (i) / sampleRate;
        const auto f0 = fundamental * std::pow (2.0, 0.1 / 12.0 * std::sin (2.0 * pi * 5.0 * t));
        phase += 2.0 * pi * f0 / sampleRate;
        auto x = 0.0;
        for (int h = 1; h * f0 < std::min (10000.0, sampleRate / 2.0); ++h)
            x += std::sin (h * phase) / (h * h);
        buzz[i] = x * std::min (1.0, t / 0.05);
    }
    for (std::size_t k = 0; k < 4; ++k)
    {
        // A resonator with unit gain at 0 Hz: y = g x - a1 y[-1] - a2 y[-2].
        const auto radius = std::exp (-pi * bandwidths[k] / sampleRate);
        const auto a1 = -2.0 * radius * std::cos (2.0 * pi * frequencies[k] / sampleRate), a2 = radius * radius;
        const auto gain = 1.0 + a1 + a2;
        double y1 = 0.0, y2 = 0.0;
        for (auto& x : buzz)
        {
            const auto y = gain * x - a1 * y1 - a2 * y2;
            y2 = y1;
            y1 = y;
            x = y;
        }
    }
    std::vector<float> out (length);
    double previous = 0.0, peak = 1.0e-9;
    for (std::size_t i = 0; i < length; ++i)
    {
        const auto radiated = buzz[i] - previous;
        previous = buzz[i];
        out[i] = static_cast<float> (radiated);
        peak = std::max (peak, std::abs (radiated));
    }
    for (auto& x : out)
        x = static_cast<float> (0.3 * static_cast<double> (x) / peak);
    return out;
}

/** A sung phrase: eight notes of 0.45 s from middle C up to A and back. */
inline std::vector<float> sungPhrase (double sampleRate, double noteSeconds = 0.45)
{
    return sungNotes (sampleRate, { 261.63, 293.66, 329.63, 392.00, 440.00, 392.00, 329.63, 261.63 }, noteSeconds);
}

/** The frequency of a MIDI note, A4 (69) at 440 Hz. */
inline double frequencyOf (int note)
{
    return 440.0 * std::pow (2.0, (note - 69) / 12.0);
}

/** A melody in a key: notes of the scale, picked by a fixed pseudo-random walk from the key's
    tonic at or above `lowest`, each `noteSeconds` long. */
inline std::vector<int> scaleMelody (int key, int scale, int lowest, int count, std::uint32_t seed)
{
    const auto& row = veltrane::harmony::scales[static_cast<std::size_t> (scale)];
    std::vector<int> ladder;
    const auto tonic = lowest + ((key - lowest) % 12 + 12) % 12;
    for (int octave = 0; octave < 2; ++octave)
        for (int i = 0; i < row.size; ++i)
            ladder.push_back (tonic + 12 * octave + row.offsets[static_cast<std::size_t> (i)]);

    std::vector<int> notes;
    auto step = static_cast<int> (ladder.size()) / 2;
    for (int n = 0; n < count; ++n)
    {
        seed = seed * 1664525u + 1013904223u;
        const auto move = static_cast<int> ((seed >> 24) % 7) - 3; // -3 .. 3 scale steps
        step = std::clamp (step + (move == 0 ? 1 : move), 0, static_cast<int> (ladder.size()) - 1);
        notes.push_back (ladder[static_cast<std::size_t> (step)]);
    }
    return notes;
}

/** The frequency of the strongest peak within a semitone and a half of `expected`, over `count`
    samples (Blackman-Harris window, parabolic interpolation of the log spectrum). */
inline double peakNear (const float* samples, int count, double sampleRate, double expected)
{
    auto order = 10;
    while ((2 << order) <= count && order < 15)
        ++order;
    const auto spectrum = powerSpectrum (samples, order);
    const auto binHz = sampleRate / static_cast<double> (1 << order);
    const auto low = static_cast<std::size_t> (std::max (1.0, std::floor (expected * std::pow (2.0, -1.5 / 12.0) / binHz)));
    const auto high = std::min (spectrum.size() - 2, static_cast<std::size_t> (std::ceil (expected * std::pow (2.0, 1.5 / 12.0) / binHz)));
    auto best = low;
    for (auto k = low; k <= high; ++k)
        if (spectrum[k] > spectrum[best])
            best = k;
    const auto a = std::log (spectrum[best - 1] + 1e-30), b = std::log (spectrum[best] + 1e-30), c = std::log (spectrum[best + 1] + 1e-30);
    const auto curvature = a - 2.0 * b + c;
    const auto offset = curvature < 0.0 ? 0.5 * (a - c) / curvature : 0.0;
    return (static_cast<double> (best) + offset) * binHz;
}

/** A plucked phrase: Karplus-Strong strings excited by bursts of noise, each note ringing into
    the next. */
inline std::vector<float> pluckedPhrase (double sampleRate, double noteSeconds = 0.5)
{
    const double notes[] { 164.81, 196.00, 220.00, 246.94, 293.66, 246.94, 220.00, 196.00 };
    const auto noteLength = static_cast<int> (noteSeconds * sampleRate);
    std::vector<float> out (static_cast<std::size_t> (noteLength) * std::size (notes) + static_cast<std::size_t> (sampleRate));
    Noise noise;
    for (std::size_t note = 0; note < std::size (notes); ++note)
    {
        const auto period = static_cast<int> (std::lround (sampleRate / notes[note]));
        std::vector<float> line (static_cast<std::size_t> (period));
        for (auto& v : line)
            v = 0.5f * noise.next();
        const auto begin = note * static_cast<std::size_t> (noteLength);
        for (std::size_t i = 0; begin + i < out.size() && i < static_cast<std::size_t> (2 * noteLength); ++i)
        {
            const auto k = i % line.size();
            const auto next = line[(k + 1) % line.size()];
            const auto y = line[k];
            line[k] = 0.996f * 0.5f * (y + next);
            out[begin + i] += y;
        }
    }
    return out;
}

/** An input signal played at `ratio` times its speed, interpolated by a windowed sinc (the pitch
    shift of a tape, with nothing spliced): what a voice's residue above 8 kHz is compared with.
    The kernel is tabulated at 1/1024 of a sample. */
inline std::vector<float> playedAtSpeed (const std::vector<float>& input, double ratio, std::size_t length)
{
    constexpr int taps = 32, phases = 1024;
    const auto cutoff = std::min (1.0, 1.0 / ratio); // no aliasing when played faster
    std::vector<double> kernel (static_cast<std::size_t> ((phases + 1) * 2 * taps));
    for (int p = 0; p <= phases; ++p)
        for (int k = 0; k < 2 * taps; ++k)
        {
            const auto x = static_cast<double> (p) / phases + (taps - 1 - k); // distance to tap k
            const auto sinc = std::abs (x) < 1e-9 ? 1.0 : std::sin (pi * cutoff * x) / (pi * cutoff * x);
            kernel[static_cast<std::size_t> (p * 2 * taps + k)] = cutoff * sinc * (0.5 + 0.5 * std::cos (pi * x / taps));
        }

    std::vector<float> out (length, 0.0f);
    for (std::size_t n = 0; n < length; ++n)
    {
        const auto position = static_cast<double> (n) * ratio;
        const auto whole = static_cast<long> (std::floor (position));
        const auto* row = kernel.data() + static_cast<std::size_t> (std::lround ((position - static_cast<double> (whole)) * phases)) * 2 * taps;
        double sum = 0.0;
        for (int k = 0; k < 2 * taps; ++k)
        {
            const auto index = whole - taps + 1 + k;
            if (index >= 0 && index < static_cast<long> (input.size()))
                sum += row[k] * static_cast<double> (input[static_cast<std::size_t> (index)]);
        }
        out[n] = static_cast<float> (sum);
    }
    return out;
}

/** A click a millisecond long (a Hann-shaped pulse) centred on `centre`: short, but long enough
    that a voice reading the input at up to twice its speed cannot step over it. */
inline void addClick (std::vector<float>& signal, std::size_t centre, double sampleRate)
{
    const auto half = static_cast<std::size_t> (std::lround (0.0005 * sampleRate));
    for (std::size_t i = centre - half; i <= centre + half && i < signal.size(); ++i)
        signal[i] += static_cast<float> (0.5 + 0.5 * std::cos (pi * (static_cast<double> (i) - static_cast<double> (centre)) / static_cast<double> (half)));
}

/** Delay of the voice behind its input, from clicks: the centre of the voice's energy after
    each click of the input, less the click's centre, averaged over the clicks. */
inline double clickDelay (const std::vector<float>& voice, const std::vector<std::size_t>& clicks, std::size_t span)
{
    double sum = 0.0;
    int counted = 0;
    for (const auto click : clicks)
    {
        double energy = 0.0, moment = 0.0;
        for (std::size_t i = click; i < std::min (voice.size(), click + span); ++i)
        {
            const auto e = static_cast<double> (voice[i]) * static_cast<double> (voice[i]);
            energy += e;
            moment += e * static_cast<double> (i - click);
        }
        if (energy > 0.0)
        {
            sum += moment / energy;
            ++counted;
        }
    }
    return counted > 0 ? sum / counted : 0.0;
}
/** The formant frequencies of a steady stretch, lowest first: linear prediction of order 12 on a
    copy low-passed and decimated to about 12 kHz, pre-emphasised, with the autocorrelation summed
    over Hamming frames of 40 ms; the roots (Durand-Kerner) with a bandwidth under 700 Hz between
    150 Hz and 5 kHz. */
inline std::vector<double> formantFrequencies (const float* samples, int count, double sampleRate)
{
    constexpr int order = 12;
    const auto factor = std::max (1, static_cast<int> (std::lround (sampleRate / 12000.0)));
    const auto rate = sampleRate / factor;

    // Windowed-sinc low-pass at 5 kHz, 255 taps, then every factor-th sample.
    constexpr int taps = 255;
    std::vector<double> kernel (taps);
    for (int k = 0; k < taps; ++k)
    {
        const auto x = k - (taps - 1) / 2;
        const auto cutoff = 5000.0 / sampleRate;
        const auto sinc = x == 0 ? 2.0 * cutoff : std::sin (2.0 * pi * cutoff * x) / (pi * x);
        kernel[static_cast<std::size_t> (k)] = sinc * (0.42 - 0.5 * std::cos (2.0 * pi * k / (taps - 1)) + 0.08 * std::cos (4.0 * pi * k / (taps - 1)));
    }
    std::vector<double> decimated;
    for (int i = taps; i < count; i += factor)
    {
        double y = 0.0;
        for (int k = 0; k < taps; ++k)
            y += kernel[static_cast<std::size_t> (k)] * static_cast<double> (samples[i - k]);
        decimated.push_back (y);
    }
    for (std::size_t i = decimated.size() - 1; i > 0; --i)
        decimated[i] -= 0.97 * decimated[i - 1];

    const auto frameLength = static_cast<int> (0.04 * rate);
    std::vector<double> r (order + 1, 0.0), frame (static_cast<std::size_t> (frameLength));
    for (std::size_t start = 1; start + static_cast<std::size_t> (frameLength) <= decimated.size(); start += static_cast<std::size_t> (frameLength / 4))
    {
        for (int i = 0; i < frameLength; ++i)
            frame[static_cast<std::size_t> (i)] = decimated[start + static_cast<std::size_t> (i)] * (0.54 - 0.46 * std::cos (2.0 * pi * i / (frameLength - 1)));
        for (int k = 0; k <= order; ++k)
            for (int i = k; i < frameLength; ++i)
                r[static_cast<std::size_t> (k)] += frame[static_cast<std::size_t> (i)] * frame[static_cast<std::size_t> (i - k)];
    }
    if (! (r[0] > 0.0))
        return {};

    std::vector<double> a (order + 1, 0.0);
    a[0] = 1.0;
    auto error = r[0];
    for (int i = 1; i <= order; ++i)
    {
        auto acc = r[static_cast<std::size_t> (i)];
        for (int j = 1; j < i; ++j)
            acc += a[static_cast<std::size_t> (j)] * r[static_cast<std::size_t> (i - j)];
        const auto k = -acc / error;
        const auto previous = a;
        for (int j = 1; j < i; ++j)
            a[static_cast<std::size_t> (j)] = previous[static_cast<std::size_t> (j)] + k * previous[static_cast<std::size_t> (i - j)];
        a[static_cast<std::size_t> (i)] = k;
        error *= 1.0 - k * k;
    }

    // Durand-Kerner on z^order + a1 z^(order - 1) + ... + a_order.
    std::vector<std::complex<double>> roots (order);
    for (int k = 0; k < order; ++k)
        roots[static_cast<std::size_t> (k)] = std::pow (std::complex<double> (0.4, 0.9), k);
    const auto polynomial = [&a] (std::complex<double> z)
    {
        std::complex<double> p = 1.0;
        for (int k = 1; k <= order; ++k)
            p = p * z + a[static_cast<std::size_t> (k)];
        return p;
    };
    for (int iteration = 0; iteration < 1000; ++iteration)
        for (int k = 0; k < order; ++k)
        {
            std::complex<double> denominator = 1.0;
            for (int j = 0; j < order; ++j)
                if (j != k)
                    denominator *= roots[static_cast<std::size_t> (k)] - roots[static_cast<std::size_t> (j)];
            roots[static_cast<std::size_t> (k)] -= polynomial (roots[static_cast<std::size_t> (k)]) / denominator;
        }

    std::vector<double> formants;
    for (const auto& z : roots)
    {
        const auto frequency = std::arg (z) * rate / (2.0 * pi);
        const auto bandwidth = -std::log (std::abs (z)) * rate / pi;
        if (frequency > 150.0 && frequency < 5000.0 && bandwidth < 700.0)
            formants.push_back (frequency);
    }
    std::sort (formants.begin(), formants.end());
    return formants;
}
/** The level in dB of each harmonic of `fundamental` up to `highest` Hz over `count` samples
    (Hann-windowed): the largest of the projections within 1 % of each harmonic, which a slight
    vibrato keeps the harmonic inside. */
inline std::vector<double> harmonicLevelsDb (const float* samples, int count, double sampleRate, double fundamental, double highest)
{
    std::vector<double> levels;
    for (int k = 1; k * fundamental <= highest; ++k)
    {
        auto best = 1.0e-12;
        for (int step = -4; step <= 4; ++step)
        {
            const auto frequency = k * fundamental * (1.0 + 0.0025 * step);
            double re = 0.0, im = 0.0;
            for (int i = 0; i < count; ++i)
            {
                const auto w = (0.5 - 0.5 * std::cos (2.0 * pi * i / count)) * static_cast<double> (samples[i]);
                re += w * std::cos (2.0 * pi * frequency * i / sampleRate);
                im += w * std::sin (2.0 * pi * frequency * i / sampleRate);
            }
            best = std::max (best, std::hypot (re, im));
        }
        levels.push_back (20.0 * std::log10 (best));
    }
    return levels;
}
} // namespace harmonymeasure
