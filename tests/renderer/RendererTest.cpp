/*
 * Tests the command-line renderer from the outside: argument parsing, the preset and parameter
 * listings, rendering audio files, error handling, progress output, tail length and MIDI file
 * input. Each test calls `render`, which runs `runCommandLine` in-process and captures its stdout
 * and stderr as strings. Most tests first write generated audio (`pluckedMelody` or an impulse)
 * into a `TempFolder`, render it by path, then read the output back with `readAudio`. The
 * exactness and MIDI tests also drive a `VeltraneProcessor` directly, or render a second file, to
 * get a reference the output must match sample for sample.
 */
#include "Renderer.h"
#include "ProcessorHarness.h"

#include <gtest/gtest.h>
#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <sstream>

using namespace veltrane::render;

namespace
{
// Every test file is written and expected at this rate, so sample counts below derive from it:
// 24000 is half a second, 12000 a quarter.
constexpr double sampleRate = 48000.0;

// Scratch directory for one test. The member initialiser runs before the constructor body, so the
// unique temp path already exists as a name when it is turned into a folder, and everything under
// it is removed when the test ends.
struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }
    // createTempFile only yields an unused path in the system temp directory; it becomes a
    // directory in the constructor.
    juce::File folder = juce::File::createTempFile ("veltrane-render-test");
};

// Writes the buffer as a 32-bit WAV at the given rate. The function returns void because the gtest
// ASSERT macros inside it may only return from a void function.
void writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double rate = sampleRate)
{
    // JUCE's FileOutputStream appends to an existing file, so without this a second write to the
    // same name would leave the old data in front.
    file.deleteFile();
    juce::WavAudioFormat wav;
    // The writer takes ownership of the FileOutputStream it is handed.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), rate, static_cast<unsigned int> (audio.getNumChannels()), 32, {}, 0));
    ASSERT_NE (writer, nullptr);
    ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()));
}

// Reads a whole file into a new buffer with the file's channel count and length. If no registered
// format can read the file, it returns an empty buffer (0 channels, 0 samples) and leaves rateOut
// untouched.
juce::AudioBuffer<float> readAudio (const juce::File& file, double* rateOut = nullptr)
{
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    if (reader == nullptr)
        return {};
    if (rateOut != nullptr)
        *rateOut = reader->sampleRate;
    juce::AudioBuffer<float> audio (static_cast<int> (reader->numChannels), static_cast<int> (reader->lengthInSamples));
    // The two trailing true flags ask the reader to fill both left and right from the file's
    // channels.
    reader->read (&audio, 0, audio.getNumSamples(), 0, true, true);
    return audio;
}

/** A plucked melody: decaying harmonic tones, one note every quarter second. */
juce::AudioBuffer<float> pluckedMelody (int numChannels, double seconds)
{
    // Six pitches that repeat, one every quarter second.
    const double notes[] { 220.0, 261.63, 329.63, 392.0, 329.63, 293.66 };
    const auto length = static_cast<int> (seconds * sampleRate);
    juce::AudioBuffer<float> audio (numChannels, length);
    for (int i = 0; i < length; ++i)
    {
        // Each note lasts 12000 samples. For example, i = 30000 gives noteIndex 2, t = (30000 -
        // 24000) / 48000 = 0.125 s and f = 329.63.
        const auto noteIndex = static_cast<int> (i / (0.25 * sampleRate));
        const auto t = (i - noteIndex * 0.25 * sampleRate) / sampleRate;
        const auto f = notes[noteIndex % 6];
        // The envelope restarts at each note and decays by exp(-6t). A fundamental plus a 0.3
        // second harmonic keeps the peak under 0.4 * 1.3 = 0.52. Every channel gets the same
        // value, so stereo output is two identical channels.
        const auto value = 0.4 * std::exp (-6.0 * t) * (std::sin (juce::MathConstants<double>::twoPi * f * t) + 0.3 * std::sin (juce::MathConstants<double>::twoPi * 2.0 * f * t));
        for (int channel = 0; channel < numChannels; ++channel)
            audio.setSample (channel, i, static_cast<float> (value));
    }
    return audio;
}

// Exit code plus everything the command wrote to stdout and stderr.
struct CommandResult
{
    int exitCode;
    std::string out, err;
};

// Runs the renderer in this process with string streams in place of the console. The log style is
// the default, so output has no carriage returns unless a test asks for the terminal style.
CommandResult render (const juce::StringArray& arguments, ProgressStyle style = ProgressStyle::log)
{
    std::ostringstream out, err;
    const auto code = runCommandLine (arguments, out, err, style);
    return { code, out.str(), err.str() };
}
} // namespace

TEST (RenderOptions, ParsesEveryOptionInOrder)
{
    // The second --set has spaces around '=', and the expected value shows that key and value are
    // trimmed. Repeated --set options are kept in the order given.
    const auto parsed = parseArguments ({ "--preset", "009 Lunar Blues", "--state", "s.bin", "--set", "mix.wet=0.5", "--set", "delay.time = 250", "--bpm", "98.5", "--block", "64", "--tail", "1.5", "-q", "in.wav", "out.flac" });
    ASSERT_TRUE (parsed.error.isEmpty()) << parsed.error;
    const auto& o = parsed.options;
    EXPECT_EQ (o.preset, "009 Lunar Blues");
    EXPECT_EQ (o.stateFile, "s.bin");
    ASSERT_EQ (o.settings.size(), 2u);
    EXPECT_EQ (o.settings[0], std::make_pair (juce::String ("mix.wet"), juce::String ("0.5")));
    EXPECT_EQ (o.settings[1], std::make_pair (juce::String ("delay.time"), juce::String ("250")));
    EXPECT_DOUBLE_EQ (*o.bpm, 98.5);
    EXPECT_EQ (o.blockSize, 64);
    ASSERT_TRUE (o.tailSeconds.has_value());
    EXPECT_DOUBLE_EQ (*o.tailSeconds, 1.5);
    EXPECT_TRUE (o.quiet);
    EXPECT_EQ (o.input, "in.wav");
    EXPECT_EQ (o.output, "out.flac");
}

TEST (RenderOptions, RejectsMalformedCommandLines)
{
    // Each case should be rejected: only one file, three files, a zero block, a fractional block,
    // a non-numeric bpm, a negative bpm, a negative tail, a --set without '=', --preset with no
    // value, and an unknown option.
    const juce::StringArray cases[] {
        { "in.wav" },
        { "a", "b", "c" },
        { "--block", "0", "in", "out" },
        { "--block", "12.5", "in", "out" },
        { "--bpm", "fast", "in", "out" },
        { "--bpm", "-5", "in", "out" },
        { "--tail", "-1", "in", "out" },
        { "--set", "mix.wet", "in", "out" },
        { "--preset" },
        { "--frobnicate", "in", "out" },
    };
    for (const auto& arguments : cases)
        EXPECT_FALSE (parseArguments (arguments).error.isEmpty()) << arguments.joinIntoString (" ");

    // parseNumber refuses non-finite values and trailing junk, but accepts surrounding spaces.
    EXPECT_FALSE (parseNumber ("nan").has_value());
    EXPECT_FALSE (parseNumber ("inf").has_value());
    EXPECT_FALSE (parseNumber ("1.5x").has_value());
    EXPECT_DOUBLE_EQ (*parseNumber (" -3.25 "), -3.25);
}

TEST (Renderer, ListsPresetsAndParameters)
{
    const auto presets = render ({ "--list-presets" });
    EXPECT_EQ (presets.exitCode, 0);
    // Listing lines are "index<TAB>name". Indices start at 0, so the preset named 009 is index 8.
    EXPECT_NE (presets.out.find ("8\t009 Lunar Blues\n"), std::string::npos);
    // There are 17 preset lines, and fromLines adds one empty entry after the final newline. The
    // parameter list below is trimmed first, so its 102 lines match indices 0 to 101.
    EXPECT_EQ (juce::StringArray::fromLines (presets.out).size(), 17 + 1);

    const auto parameters = render ({ "--list-params" });
    EXPECT_EQ (parameters.exitCode, 0);
    EXPECT_EQ (juce::StringArray::fromLines (juce::String (parameters.out).trim()).size(), 102);
    // Parameter lines give index, id, display name, type, range and default, separated by tabs.
    EXPECT_NE (parameters.out.find ("3\tfilter.cutoff\tCutoff\tfloat\t20 .. 20000\tdefault 6000"), std::string::npos);
    EXPECT_NE (parameters.out.find ("101\tbypass\tBypass\tbool"), std::string::npos);
}

// The renderer must add nothing of its own: its output has to equal, bit for bit, what the
// processor produces when set up and fed the same way by hand.
TEST (Renderer, OutputIsBitIdenticalToTheProcessorDrivenDirectly)
{
    TempFolder temp;
    const auto input = pluckedMelody (2, 3.0);
    writeWav (temp.file ("in.wav"), input);

    // A block of 300 is not a power of two, which tests that odd block sizes are handled. A 0.5 s
    // tail adds 24000 samples.
    const auto result = render ({ "-q", "--preset", "3", "--set", "mix.wet=0.8", "--set", "delay.mode=1", "--block", "300", "--tail", "0.5", temp.file ("in.wav").getFullPathName(), temp.file ("out.wav").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    double rate = 0.0;
    const auto rendered = readAudio (temp.file ("out.wav"), &rate);
    EXPECT_EQ (rate, sampleRate);
    ASSERT_EQ (rendered.getNumChannels(), 2);
    // 3 s of input is 144000 samples, plus the 24000-sample tail.
    ASSERT_EQ (rendered.getNumSamples(), input.getNumSamples() + 24000);

    // These steps repeat, in the same order, what the renderer is expected to do: program, then
    // parameter settings, then prepare with the same block size, then one silent block whose
    // output is discarded.
    VeltraneProcessor processor;
    processor.setCurrentProgram (3);
    veltrane::test::setPlain (processor.apvts, "mix.wet", 0.8f);
    veltrane::test::setPlain (processor.apvts, "delay.mode", 1.0f);
    processor.prepareToPlay (sampleRate, 300);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> silence (2, 300);
    silence.clear();
    processor.processBlock (silence, midi); // the preset's reset block, as the renderer does

    // The input is followed by zeros for the tail length, and the buffer is processed in place, so
    // it ends up holding the reference output.
    juce::AudioBuffer<float> expected (2, rendered.getNumSamples());
    expected.clear();
    for (int channel = 0; channel < 2; ++channel)
        expected.copyFrom (channel, 0, input, channel, 0, input.getNumSamples());
    // 168000 samples split exactly into 560 blocks of 300. The min only matters for lengths that
    // are not a multiple of 300.
    for (int start = 0; start < expected.getNumSamples(); start += 300)
    {
        // This buffer constructor refers to the channel data of expected from offset start onward
        // without copying, so processBlock writes straight into expected.
        juce::AudioBuffer<float> block (expected.getArrayOfWritePointers(), 2, start, std::min (300, expected.getNumSamples() - start));
        processor.processBlock (block, midi);
    }

    // An exact float comparison counts every sample that differs at all, not just ones outside a
    // tolerance.
    int differences = 0;
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < expected.getNumSamples(); ++i)
            differences += rendered.getSample (channel, i) != expected.getSample (channel, i) ? 1 : 0;
    EXPECT_EQ (differences, 0);
    // This stops the test passing with both sides silent.
    EXPECT_GT (rendered.getRMSLevel (0, 0, rendered.getNumSamples()), 0.01f);
}

TEST (Renderer, TempoSyncPutsTheEchoOneBeatLater)
{
    TempFolder temp;
    // A two-second mono file holding a single 0.5 sample at time 0.
    juce::AudioBuffer<float> impulse (1, 96000);
    impulse.clear();
    impulse.setSample (0, 0, 0.5f);
    writeWav (temp.file ("impulse.wav"), impulse);

    // Only the delay on, fully wet, the dry send sending the impulse into it.
    const juce::StringArray isolateDelay { "--set", "harmony.enabled=0", "--set", "dual.enabled=0", "--set", "space.enabled=0", "--set", "eq.enabled=0", "--set", "master.enabled=0", "--set", "dynamics.enabled=0", "--set", "filter.enabled=0", "--set", "motion.enabled=0", "--set", "zurovorez.dry.z=0", "--set", "delay.sync=1", "--set", "delay.division=5", "--set", "delay.feedback=0.3" };

    // Returns the first sample index, from 100 onward, whose level is above 0.01, or -1 if there
    // is none. Starting at 100 keeps anything at the impulse's own position from counting as the
    // echo.
    auto firstEchoAfterTheImpulse = [&] (const juce::StringArray& extra)
    {
        auto arguments = isolateDelay;
        arguments.addArray (extra);
        arguments.addArray ({ "-q", temp.file ("impulse.wav").getFullPathName(), temp.file ("echo.wav").getFullPathName() });
        const auto result = render (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.err;
        const auto out = readAudio (temp.file ("echo.wav"));
        for (int i = 100; i < out.getNumSamples(); ++i)
            if (std::abs (out.getSample (0, i)) > 0.01f)
                return i;
        return -1;
    };

    EXPECT_EQ (firstEchoAfterTheImpulse ({ "--bpm", "120" }), 24000); // a quarter note at 120 bpm
    // At 90 bpm a beat lasts 60 / 90 s, and 48000 * 2 / 3 = 32000 samples.
    EXPECT_EQ (firstEchoAfterTheImpulse ({ "--bpm", "90" }), 32000);
    EXPECT_EQ (firstEchoAfterTheImpulse ({}), 18000); // no tempo: the free 375 ms
}

TEST (Renderer, MonoInputGivesStereoOutputInEveryFormat)
{
    TempFolder temp;
    writeWav (temp.file ("mono.wav"), pluckedMelody (1, 1.0));

    for (const auto* extension : { ".wav", ".aiff", ".flac", ".ogg" })
    {
        const auto output = temp.file (juce::String ("out") + extension);
        // With a zero tail the output is exactly as long as the 48000-sample input.
        const auto result = render ({ "-q", "--tail", "0", temp.file ("mono.wav").getFullPathName(), output.getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << extension << ": " << result.err;
        const auto audio = readAudio (output);
        EXPECT_EQ (audio.getNumChannels(), 2) << extension;
        // An .ogg file's length may differ from the input by up to 1024 samples; every other
        // format must match exactly.
        EXPECT_NEAR (audio.getNumSamples(), 48000, juce::String (extension) == ".ogg" ? 1024 : 0) << extension;
        // Sound on both channels shows the single input channel reached each side.
        EXPECT_GT (audio.getRMSLevel (0, 0, audio.getNumSamples()), 0.005f) << extension;
        EXPECT_GT (audio.getRMSLevel (1, 0, audio.getNumSamples()), 0.005f) << extension;
    }

    // A plain .wav is 32-bit float.
    juce::AudioFormatManager formats;
    // The file is opened again because readAudio does not expose the reader's sample format.
    formats.registerBasicFormats();
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (temp.file ("out.wav")));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->bitsPerSample, 32u);
    EXPECT_TRUE (reader->usesFloatingPointData);
}

TEST (Renderer, AMonoFileIsHeardOnBothSidesAsItsStereoTwinIs)
{
    // The same melody as a mono file and as a stereo file with identical channels, through the
    // dry path, bypass and the defaults: each side of the mono render within 0.5 dB of the
    // stereo render's, and of the other side where the sound is the input's own.
    TempFolder temp;
    const auto mono = pluckedMelody (1, 1.0);
    juce::AudioBuffer<float> twin (2, mono.getNumSamples());
    twin.copyFrom (0, 0, mono, 0, 0, mono.getNumSamples());
    twin.copyFrom (1, 0, mono, 0, 0, mono.getNumSamples());
    writeWav (temp.file ("mono.wav"), mono);
    writeWav (temp.file ("twin.wav"), twin);

    // Renders one of the two files with the extra options and returns the left and right RMS in
    // decibels. Every call overwrites the same out.wav.
    const auto levelsOf = [&] (const char* name, const juce::StringArray& extra)
    {
        juce::StringArray arguments { "-q", "--tail", "0" };
        arguments.addArray (extra);
        arguments.addArray ({ temp.file (juce::String (name) + ".wav").getFullPathName(), temp.file ("out.wav").getFullPathName() });
        const auto result = render (arguments);
        EXPECT_EQ (result.exitCode, 0) << result.err;
        const auto audio = readAudio (temp.file ("out.wav"));
        return std::pair { juce::Decibels::gainToDecibels (audio.getRMSLevel (0, 0, audio.getNumSamples())), juce::Decibels::gainToDecibels (audio.getRMSLevel (1, 0, audio.getNumSamples())) };
    };
    // The dry path alone and bypass are the input itself: both sides alike. The defaults have
    // the effect's own stereo image (the voices panned apart), the same for the mono file as for
    // its stereo twin.
    const juce::StringArray dryPath { "--set", "mix.killDry=0", "--set", "mix.dry=1", "--set", "mix.wet=0" };
    // Three settings: dry path only, bypass, and the defaults. Only the first two must come out
    // centred; all three must match the stereo twin side by side within 0.5 dB.
    for (const auto& [setting, centred] : { std::pair { dryPath, true }, std::pair { juce::StringArray { "--set", "bypass=1" }, true }, std::pair { juce::StringArray {}, false } })
    {
        const auto [monoLeft, monoRight] = levelsOf ("mono", setting);
        const auto [twinLeft, twinRight] = levelsOf ("twin", setting);
        if (centred)
        {
            EXPECT_NEAR (monoLeft, monoRight, 0.5f) << setting.joinIntoString (" ");
        }
        EXPECT_NEAR (monoLeft, twinLeft, 0.5f) << setting.joinIntoString (" ");
        EXPECT_NEAR (monoRight, twinRight, 0.5f) << setting.joinIntoString (" ");
    }
}

TEST (Renderer, ErrorsExitNonZeroAndLeaveNoOutputFile)
{
    TempFolder temp;
    writeWav (temp.file ("in.wav"), pluckedMelody (2, 0.5));
    const auto in = temp.file ("in.wav").getFullPathName();
    const auto out = temp.file ("out.wav");
    // Files with audio and state extensions but text contents, for the unreadable-input and
    // bad-state cases.
    temp.file ("garbage.wav").replaceWithText ("not audio");
    temp.file ("bad-state.bin").replaceWithText ("not a state");

    // Each failing command line comes with a piece of text its error message must contain.
    const struct
    {
        juce::StringArray arguments;
        const char* message;
    } cases[] {
        { { "--set", "no.such=1", in, out.getFullPathName() }, "unknown parameter id" },
        { { "--set", "mix.wet=loud", in, out.getFullPathName() }, "not a number" },
        { { "--set", "mix.wet=nan", in, out.getFullPathName() }, "not a number" },
        { { "--preset", "Nope", in, out.getFullPathName() }, "unknown preset" },
        { { "--preset", "17", in, out.getFullPathName() }, "outside 0-16" },
        { { "--state", temp.file ("bad-state.bin").getFullPathName(), in, out.getFullPathName() }, "not a saved Veltrane state" },
        { { temp.file ("missing.wav").getFullPathName(), out.getFullPathName() }, "cannot read audio" },
        { { temp.file ("garbage.wav").getFullPathName(), out.getFullPathName() }, "cannot read audio" },
        { { in, temp.file ("no/such/folder/out.wav").getFullPathName() }, "cannot write" },
        { { in, temp.file ("out.xyz").getFullPathName() }, "no audio format" },
    };
    for (const auto& c : cases)
    {
        const auto result = render (c.arguments);
        EXPECT_EQ (result.exitCode, 1) << c.arguments.joinIntoString (" ");
        EXPECT_NE (result.err.find (c.message), std::string::npos) << result.err;
        // Even when the failure happens after setup, out.wav must not exist and no *.part file may
        // be left in the folder.
        EXPECT_FALSE (out.exists());
        EXPECT_EQ (temp.folder.findChildFiles (juce::File::findFiles, false, "*.part").size(), 0);
    }
    // A usage error returns 2, which keeps it apart from the exit code 1 of the failures above.
    EXPECT_EQ (render ({ "only-one-file" }).exitCode, 2);
}

TEST (Renderer, StateAndUserPresetFilesApply)
{
    TempFolder temp;
    writeWav (temp.file ("in.wav"), pluckedMelody (2, 0.5));

    VeltraneProcessor source;
    // Wet at zero together with killDry makes every output sample zero, which makes it easy to
    // tell the file was applied.
    veltrane::test::setPlain (source.apvts, "mix.wet", 0.0f); // silence the wet path
    veltrane::test::setPlain (source.apvts, "mix.killDry", 1.0f);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    ASSERT_TRUE (temp.file ("silent.state").replaceWithData (state.getData(), state.getSize()));
    // --preset also takes a path to a saved user preset file, not only a name or an index.
    ASSERT_TRUE (source.getPresets().saveUserPreset (temp.file ("silent.xml"), "Silent"));

    for (const auto& option : { juce::String ("--state"), juce::String ("--preset") })
    {
        const auto file = temp.file (option == "--state" ? "silent.state" : "silent.xml");
        const auto result = render ({ "-q", option, file.getFullPathName(), temp.file ("in.wav").getFullPathName(), temp.file ("out.wav").getFullPathName() });
        ASSERT_EQ (result.exitCode, 0) << result.err;
        const auto audio = readAudio (temp.file ("out.wav"));
        // The magnitude must be exactly zero, which includes the default tail.
        EXPECT_EQ (audio.getMagnitude (0, audio.getNumSamples()), 0.0f) << option;
    }
}

TEST (Renderer, ShowsProgressOnlyForLongFilesAndNotWhenQuiet)
{
    TempFolder temp;
    writeWav (temp.file ("long.wav"), pluckedMelody (2, 6.0));
    const auto in = temp.file ("long.wav").getFullPathName();
    const auto out = temp.file ("out.wav").getFullPathName();

    // With neither -q nor a short file, stderr must contain the finished "100%".
    EXPECT_NE (render ({ in, out }).err.find ("100%"), std::string::npos);
    EXPECT_EQ (render ({ "-q", in, out }).err.find ('%'), std::string::npos);

    writeWav (temp.file ("short.wav"), pluckedMelody (2, 1.0));
    // A 1 s file renders without any percentage output, even without -q.
    EXPECT_EQ (render ({ temp.file ("short.wav").getFullPathName(), out }).err.find ('%'), std::string::npos);
}

TEST (Renderer, TheDefaultTailRingsOutUntilTheOutputStaysBelowMinus90dBFSForASecond)
{
    TempFolder temp;
    const auto input = pluckedMelody (2, 1.0);
    writeWav (temp.file ("in.wav"), input);

    // The default sound's reverb and echoes ring well past the input; the render stops once a
    // whole second has stayed below -90 dBFS, and not much later than that.
    const auto result = render ({ "-q", temp.file ("in.wav").getFullPathName(), temp.file ("out.wav").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    const auto out = readAudio (temp.file ("out.wav"));
    const auto length = out.getNumSamples();
    // A bounded tail: more than one second past the input and at most 30 s past it.
    const auto second = static_cast<int> (sampleRate);
    // -90 dB is a gain of about 3.2e-5.
    const auto quiet = juce::Decibels::decibelsToGain (-90.0f);
    ASSERT_GT (length, input.getNumSamples() + second);
    EXPECT_LE (length, input.getNumSamples() + 30 * second);
    for (int channel = 0; channel < 2; ++channel)
        EXPECT_LT (out.getMagnitude (channel, length - second, second), quiet) << "the last second is below -90 dBFS";
    // The 512 samples just before the quiet second must still reach the threshold on some channel.
    // Otherwise the quiet stretch began earlier and the render ran on past it.
    EXPECT_GE (std::max (out.getMagnitude (0, length - second - 512, 512), out.getMagnitude (1, length - second - 512, 512)), quiet)
        << "the render went on no longer than one block past the quiet second";
    // Checks that the first second after the input is audible, so the tail is real sound and not
    // just padding.
    EXPECT_GT (out.getMagnitude (0, input.getNumSamples(), second), 1.0e-3f) << "the tail was heard";
}

TEST (Renderer, ATailThatNeverFallsQuietStopsAfterThirtySeconds)
{
    TempFolder temp;
    writeWav (temp.file ("in.wav"), pluckedMelody (1, 0.5));

    // "005 Infinite Freeze" at its longest decay and largest room, its reverb returned in full,
    // its lows and its output 12 dB up, rings on above -90 dBFS for longer than 30 s; an
    // explicit --tail still wins.
    const auto frozen = render ({ "-q", "--preset", "4", "--set", "space.decay=20", "--set", "space.size=1", "--set", "mix.space=1", "--set", "eq.lowGain=12", "--set", "output.gain=12", temp.file ("in.wav").getFullPathName(), temp.file ("frozen.wav").getFullPathName() });
    ASSERT_EQ (frozen.exitCode, 0) << frozen.err;
    // 0.5 s of input is 24000 samples, and the 30 s cap adds 1440000, for 1464000 in total.
    EXPECT_EQ (readAudio (temp.file ("frozen.wav")).getNumSamples(), static_cast<int> (0.5 * sampleRate) + 30 * static_cast<int> (sampleRate));

    const auto fixed = render ({ "-q", "--preset", "4", "--tail", "0.25", temp.file ("in.wav").getFullPathName(), temp.file ("fixed.wav").getFullPathName() });
    ASSERT_EQ (fixed.exitCode, 0) << fixed.err;
    // An explicit 0.25 s tail replaces the automatic one: 0.5 + 0.25 = 0.75 s, or 36000 samples.
    EXPECT_EQ (readAudio (temp.file ("fixed.wav")).getNumSamples(), static_cast<int> (0.75 * sampleRate));
}

TEST (Renderer, HelpNamesTheDefaultTail)
{
    const auto help = render ({ "--help" });
    EXPECT_EQ (help.exitCode, 0);
    // The expected text includes the help's line break and indentation, so any change to its
    // wrapping fails this check.
    EXPECT_NE (help.out.find ("until\n                             the output has stayed below -90 dBFS for a second, at most 30 s"), std::string::npos) << help.out;
}

TEST (Renderer, RedrawsItsProgressOnATerminalAndWritesOneLineToALog)
{
    TempFolder temp;
    writeWav (temp.file ("long.wav"), pluckedMelody (2, 6.0));
    const juce::StringArray arguments { "--tail", "1.5", temp.file ("long.wav").getFullPathName(), temp.file ("out.wav").getFullPathName() };

    // A terminal: one bar redrawn in place (a carriage return before each step), a new line at the end.
    const auto terminal = render (arguments, ProgressStyle::terminal).err;
    // Each redraw starts with a carriage return, so 100 or more of them means the bar was redrawn
    // at least that many times.
    EXPECT_GE (std::count (terminal.begin(), terminal.end(), '\r'), 100);
    EXPECT_NE (terminal.find ("\r[#########################] 100%\n"), std::string::npos);
    // The single newline comes after the bar is completed.
    EXPECT_EQ (std::count (terminal.begin(), terminal.end(), '\n'), 1);

    // A log: no carriage return, the one line at the end (6 s of input and 1.5 s of tail).
    const auto log = render (arguments, ProgressStyle::log).err;
    // 6 s of input plus 1.5 s of tail is 7.50 s. Only the output's file name appears, not its full
    // path.
    EXPECT_EQ (log, "veltrane-render: 100% of 7.50 s rendered to out.wav\n");
}

namespace
{
/** A one-track standard MIDI file at 120 beats a minute, 960 ticks a beat (2 ms a tick). */
void writeMidiFile (const juce::File& file, const std::vector<std::pair<double, juce::MidiMessage>>& eventsAtSeconds)
{
    // With 960 ticks per beat at 120 bpm, one second is 1920 ticks. Timestamps are given in ticks,
    // and no tempo event is written.
    juce::MidiMessageSequence track;
    for (const auto& [seconds, message] : eventsAtSeconds)
    {
        auto timed = message;
        // For example, 24300 samples / 48000 = 0.50625 s becomes 972 ticks.
        timed.setTimeStamp (seconds * 1920.0);
        track.addEvent (timed);
    }
    juce::MidiFile midiFile;
    midiFile.setTicksPerQuarterNote (960);
    midiFile.addTrack (track);
    // Deleted first because the stream below would otherwise append to an earlier file.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    ASSERT_TRUE (midiFile.writeTo (out));
}

// Compares the first two channels of a, starting at aStart, with b starting at 0. Returns the
// first offset where either channel differs, or -1 if all length samples are equal.
int firstDifference (const juce::AudioBuffer<float>& a, int aStart, const juce::AudioBuffer<float>& b, int length)
{
    for (int i = 0; i < length; ++i)
        for (int channel = 0; channel < 2; ++channel)
            if (a.getSample (channel, aStart + i) != b.getSample (channel, i))
                return i;
    return -1;
}
} // namespace

TEST (Renderer, AProgramChangeFromAMidiFileSoundsAsThePresetOnInputThatStartsThere)
{
    TempFolder temp;
    // Silence up to the change, then the phrase.
    const auto change = 24000 + 300; // not on a block boundary
    const auto phrase = pluckedMelody (2, 2.0);
    juce::AudioBuffer<float> input (2, change + phrase.getNumSamples());
    input.clear();
    for (int channel = 0; channel < 2; ++channel)
        input.copyFrom (channel, change, phrase, channel, 0, phrase.getNumSamples());
    writeWav (temp.file ("in.wav"), input);
    writeWav (temp.file ("phrase.wav"), phrase);
    // Program 8 is the preset listed at index 8 ("009 Lunar Blues"). The message is timed at 24300
    // / 48000 s, which lands inside a block.
    writeMidiFile (temp.file ("take.mid"), { { change / sampleRate, juce::MidiMessage::programChange (1, 8) } });

    const auto followed = render ({ "-q", "--midi", temp.file ("take.mid").getFullPathName(), "--tail", "1", temp.file ("in.wav").getFullPathName(), temp.file ("followed.wav").getFullPathName() });
    ASSERT_EQ (followed.exitCode, 0) << followed.err;
    const auto preset = render ({ "-q", "--preset", "009 Lunar Blues", "--tail", "1", temp.file ("phrase.wav").getFullPathName(), temp.file ("preset.wav").getFullPathName() });
    ASSERT_EQ (preset.exitCode, 0) << preset.err;

    const auto withMidi = readAudio (temp.file ("followed.wav"));
    const auto withPreset = readAudio (temp.file ("preset.wav"));
    // Both renders have a 1 s tail, so the MIDI-driven file is longer by exactly the silent
    // lead-in.
    ASSERT_EQ (withMidi.getNumSamples(), change + withPreset.getNumSamples());
    // Before the change the input is silent and the output must be exactly zero on all channels.
    EXPECT_EQ (withMidi.getMagnitude (0, change), 0.0f);
    // From the change onward, the output must equal a fresh render of the phrase with that preset,
    // bit for bit. The effect's state carries nothing over from before the change.
    EXPECT_EQ (firstDifference (withMidi, change, withPreset, withPreset.getNumSamples()), -1);
    EXPECT_GT (withPreset.getRMSLevel (0, 0, withPreset.getNumSamples()), 0.01f);
}

TEST (Renderer, ALearnedControllerFromAMidiFileMovesItsParameterAtItsTime)
{
    TempFolder temp;
    writeWav (temp.file ("in.wav"), pluckedMelody (2, 2.0));

    // Kill dry on, so the wet mix alone decides whether anything is heard; controller 7 moves it.
    VeltraneProcessor source;
    veltrane::test::setPlain (source.apvts, "mix.killDry", 1.0f);
    // Binds controller 7 to the wet mix. The binding is stored in the saved state that --state
    // loads.
    source.getMidiControl().bind (7, veltrane::Param::mixWet);
    juce::MemoryBlock state;
    source.getStateInformation (state);
    ASSERT_TRUE (temp.file ("bound.state").replaceWithData (state.getData(), state.getSize()));
    // Controller 7 at 0 one second in, which drives the wet mix down to nothing.
    writeMidiFile (temp.file ("fade.mid"), { { 1.0, juce::MidiMessage::controllerEvent (1, 7, 0) } });

    const auto result = render ({ "-q", "--state", temp.file ("bound.state").getFullPathName(), "--midi", temp.file ("fade.mid").getFullPathName(), "--tail", "0.5", temp.file ("in.wav").getFullPathName(), temp.file ("out.wav").getFullPathName() });
    ASSERT_EQ (result.exitCode, 0) << result.err;
    const auto audio = readAudio (temp.file ("out.wav"));
    const auto second = static_cast<int> (sampleRate);
    // Checks the tenth of a second (4800 samples) just before the controller message.
    EXPECT_GT (audio.getRMSLevel (0, second - 4800, 4800), 0.01f); // heard up to the move
    // From 1.1 s to the end, including the tail, all channels must be exactly zero, so the glide
    // to zero finishes within 100 ms.
    EXPECT_EQ (audio.getMagnitude (second + 4800, audio.getNumSamples() - second - 4800), 0.0f); // silent once the wet mix has glided down

    // A WAV file given to --midi must be refused before anything is rendered, and no x.wav may be
    // created.
    const auto bad = render ({ "-q", "--midi", temp.file ("in.wav").getFullPathName(), temp.file ("in.wav").getFullPathName(), temp.file ("x.wav").getFullPathName() });
    EXPECT_EQ (bad.exitCode, 1);
    EXPECT_NE (bad.err.find ("cannot read a standard MIDI file"), std::string::npos) << bad.err;
    EXPECT_FALSE (temp.file ("x.wav").exists());
}
