/*
 * Runs the processor offline over an audio file. run lays out mono or stereo input to stereo
 * output, then applies the preset, the state and the --set values in that order, and reads the
 * MIDI events. After preparing, it renders block by block into a temporary file, which is moved
 * onto the output only on success. Blocks are cut short at each MIDI event so that events land on
 * their exact sample. Whenever the chain requests a reset, a silent block is processed first. The
 * tail either has a fixed length, or runs until the output has been quiet for quietSeconds, at
 * most maxTailSeconds. runCommandLine adds parsing and help, and returns 0 on success, 1 on a
 * failure and 2 on a bad command line.
 */
#include "Renderer.h"

#include "processor/PlainValue.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_formats/juce_audio_formats.h>

namespace veltrane::render
{
namespace
{
    /** A play head that reports a fixed tempo, as a host transport would. */
    class FixedTempoPlayHead final : public juce::AudioPlayHead
    {
    public:
        // Always reports itself as playing. run writes samplePosition before each block, so the
        // reported time follows the render.
        explicit FixedTempoPlayHead (double bpmToReport)
            : bpm (bpmToReport) {}

        juce::Optional<PositionInfo> getPosition() const override
        {
            PositionInfo info;
            info.setBpm (bpm);
            info.setTimeInSamples (samplePosition);
            info.setIsPlaying (true);
            return info;
        }

        juce::int64 samplePosition = 0;

    private:
        double bpm;
    };

    juce::File resolve (const juce::String& path)
    {
        // Relative paths are taken from the working directory; an absolute path is used as it
        // stands.
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    void listParameters (VeltraneProcessor& processor, std::ostream& out)
    {
        // Only ranged parameters advance the index, so the printed index counts listed parameters,
        // not the processor's own indices.
        int index = 0;
        for (auto* parameter : processor.getParameters())
        {
            auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            if (ranged == nullptr)
                continue;
            const auto& range = ranged->getNormalisableRange();
            const auto defaultPlain = ranged->convertFrom0to1 (ranged->getDefaultValue());
            juce::String kind = "float";
            juce::String extra;
            if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (ranged))
            {
                kind = "choice";
                extra = " [" + choice->choices.joinIntoString (", ") + "]";
            }
            else if (dynamic_cast<juce::AudioParameterBool*> (ranged) != nullptr)
                kind = "bool";

            out << index++ << '\t' << ranged->getParameterID() << '\t' << ranged->getName (100) << '\t' << kind << '\t'
                << range.start << " .. " << range.end << '\t' << "default " << defaultPlain << extra << '\n';
        }
    }

    bool applyPreset (VeltraneProcessor& processor, const juce::String& preset, juce::String& error)
    {
        // Tries, in order: an exact list name, then an all-digit index, then a file. A digit-only
        // text that is not a list name is always treated as an index and never as a file.
        const auto names = PresetManager::getFactoryPresetNames();
        const auto byName = names.indexOf (preset.trim());
        if (byName >= 0)
        {
            processor.setCurrentProgram (byName);
            return true;
        }

        if (preset.trim().containsOnly ("0123456789"))
        {
            const auto index = preset.trim().getIntValue();
            if (index >= 0 && index < names.size())
            {
                processor.setCurrentProgram (index);
                return true;
            }
            error = "preset index " + preset + " is outside 0-" + juce::String (names.size() - 1);
            return false;
        }

        const auto file = resolve (preset);
        if (file.existsAsFile())
        {
            if (processor.getPresets().loadUserPreset (file))
            {
                // A preset file rewrites many values at once: start from clean engines, as the app does.
                processor.getChain().resetRequested.store (true);
                return true;
            }
            error = "cannot read a preset from " + file.getFullPathName();
            return false;
        }

        error = "unknown preset \"" + preset + "\" (not a factory preset name, an index 0-" + juce::String (names.size() - 1) + " or a file)";
        return false;
    }

    bool applyState (VeltraneProcessor& processor, const juce::String& path, juce::String& error)
    {
        juce::MemoryBlock block;
        const auto file = resolve (path);
        if (! file.loadFileAsData (block))
        {
            error = "cannot read state file " + file.getFullPathName();
            return false;
        }
        // resetRequested doubles as the success signal. It is cleared first, and a block that
        // setStateInformation accepts sets it again. If it is still unset afterwards, the block is
        // reported as not a state.
        processor.getChain().resetRequested.store (false);
        processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
        if (! processor.getChain().resetRequested.load())
        {
            error = file.getFullPathName() + " is not a saved Veltrane state";
            return false;
        }
        return true;
    }

    bool applySetting (VeltraneProcessor& processor, const juce::String& id, const juce::String& text, juce::String& error)
    {
        auto* parameter = processor.apvts.getParameter (id);
        if (parameter == nullptr)
        {
            error = "unknown parameter id \"" + id + "\" (see --list-params)";
            return false;
        }
        // The number is a plain value in the parameter's own range, not a normalised 0 to 1 value.
        const auto value = parseNumber (text);
        if (! value.has_value())
        {
            error = "value for " + id + " is not a number: \"" + text + "\"";
            return false;
        }
        // Exactly as a preset writes a value, notifying listeners, so a macro choice runs its macro.
        veltrane::writePlainValue (*parameter, static_cast<float> (*value));
        return true;
    }

    /** The program changes and controllers of a standard MIDI file, every track, at their samples
        in time order. */
    bool readMidiEvents (const juce::String& path, double sampleRate, std::vector<std::pair<juce::int64, juce::MidiMessage>>& events, juce::String& error)
    {
        const auto file = resolve (path);
        juce::FileInputStream stream (file);
        juce::MidiFile midiFile;
        if (! stream.openedOk() || ! midiFile.readFrom (stream, true))
        {
            error = "cannot read a standard MIDI file from " + file.getFullPathName();
            return false;
        }
        // Tick times become seconds, then round to samples: 0.5 s at 48000 Hz is sample 24000.
        // Notes and other messages are ignored. The stable sort keeps events on the same sample in
        // track order, then in file order.
        midiFile.convertTimestampTicksToSeconds();
        for (int track = 0; track < midiFile.getNumTracks(); ++track)
            for (const auto* holder : *midiFile.getTrack (track))
                if (const auto& message = holder->message; message.isProgramChange() || message.isController())
                    events.emplace_back (static_cast<juce::int64> (std::llround (message.getTimeStamp() * sampleRate)), message);
        std::stable_sort (events.begin(), events.end(), [] (const auto& a, const auto& b)
                          { return a.first < b.first; });
        return true;
    }

    std::unique_ptr<juce::AudioFormatWriter> createWriter (juce::AudioFormatManager& formats, const juce::File& target, const juce::File& temporary, double sampleRate, juce::String& error)
    {
        // A target with no extension falls back to WAV; an unknown extension is an error.
        auto* format = formats.findFormatForFileExtension (target.getFileExtension());
        if (format == nullptr)
        {
            if (target.getFileExtension().isNotEmpty())
            {
                error = "no audio format for the extension " + target.getFileExtension();
                return nullptr;
            }
            format = formats.findFormatForFileExtension (".wav");
        }

        auto stream = std::make_unique<juce::FileOutputStream> (temporary);
        if (stream->failedToOpen())
        {
            error = "cannot write " + target.getFullPathName() + ": " + stream->getStatus().getErrorMessage();
            return nullptr;
        }

        const auto isWav = dynamic_cast<juce::WavAudioFormat*> (format) != nullptr;
        const auto depths = format->getPossibleBitDepths();
        // WAV is written at 32 bits, which the usage text describes as float. Other formats take
        // the last listed depth, or 16 if none is listed, and the last quality option.
        const int bits = isWav ? 32 : (depths.isEmpty() ? 16 : depths.getLast());
        const auto qualities = format->getQualityOptions();
        const int quality = qualities.isEmpty() ? 0 : qualities.size() - 1;

        // The stream stays owned here until a writer exists, so a failed createWriterFor leaves it
        // to be deleted with the unique_ptr.
        std::unique_ptr<juce::AudioFormatWriter> writer (format->createWriterFor (stream.get(), sampleRate, 2, bits, {}, quality));
        if (writer == nullptr)
        {
            error = "the " + format->getFormatName() + " writer cannot write 2 channels at " + juce::String (sampleRate) + " Hz";
            return nullptr;
        }
        stream.release(); // the writer owns it now
        return writer;
    }

    class ProgressBar
    {
    public:
        ProgressBar (std::ostream& stream, juce::int64 totalSamples, bool show, ProgressStyle styleToUse)
            : err (stream), total (totalSamples), enabled (show), style (styleToUse)
        {
        }

        // Works in whole percent and does nothing until the value changes. In terminal style each
        // '#' is 4 %: 50 % draws 12 '#' and 13 '.'. Other styles only record the percent, for
        // finish.
        void update (juce::int64 done)
        {
            if (! enabled || total <= 0)
                return;
            const auto percent = static_cast<int> (100 * done / total);
            if (percent == lastPercent)
                return;
            lastPercent = percent;
            if (style != ProgressStyle::terminal)
                return;
            const auto filled = percent / 4;
            err << "\r[" << std::string (static_cast<size_t> (filled), '#') << std::string (static_cast<size_t> (25 - filled), '.') << "] " << percent << "%" << std::flush;
        }

        /** Ends the bar's line on a terminal; a log gets its one line. */
        void finish (const juce::File& output, double seconds)
        {
            // Prints nothing when the bar is disabled or was never updated.
            if (! enabled || lastPercent < 0)
                return;
            if (style == ProgressStyle::terminal)
                err << '\n';
            else
                err << "veltrane-render: " << lastPercent << "% of " << juce::String (seconds, 2) << " s rendered to " << output.getFileName() << '\n';
        }

    private:
        std::ostream& err;
        juce::int64 total;
        bool enabled;
        ProgressStyle style;
        int lastPercent = -1;
    };
} // namespace

int run (const RenderOptions& options, std::ostream& out, std::ostream& err, ProgressStyle style)
{
    VeltraneProcessor processor;

    // The list modes return before any input is opened.
    if (options.listParams)
    {
        listParameters (processor, out);
        return 0;
    }
    if (options.listPresets)
    {
        const auto names = PresetManager::getFactoryPresetNames();
        for (int i = 0; i < names.size(); ++i)
            out << i << '\t' << names[i] << '\n';
        return 0;
    }

    juce::AudioFormatManager formats;
    formats.registerBasicFormats();

    const auto inputFile = resolve (options.input);
    const auto outputFile = resolve (options.output);
    std::unique_ptr<juce::AudioFormatReader> reader (inputFile.existsAsFile() ? formats.createReaderFor (inputFile) : nullptr);
    if (reader == nullptr)
    {
        err << "veltrane-render: cannot read audio from " << inputFile.getFullPathName() << '\n';
        return 1;
    }
    if (reader->numChannels < 1 || reader->sampleRate <= 0.0)
    {
        err << "veltrane-render: " << inputFile.getFullPathName() << " has no audio channels\n";
        return 1;
    }

    // Any file with two or more channels is read as stereo, through its first two channels.
    const auto inputChannels = reader->numChannels == 1 ? 1 : 2;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (inputChannels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    processor.setBusesLayout (layout);

    juce::String error;
    if (options.preset.isNotEmpty() && ! applyPreset (processor, options.preset, error))
    {
        err << "veltrane-render: " << error << '\n';
        return 1;
    }
    if (options.stateFile.isNotEmpty() && ! applyState (processor, options.stateFile, error))
    {
        err << "veltrane-render: " << error << '\n';
        return 1;
    }
    for (const auto& [id, value] : options.settings)
        if (! applySetting (processor, id, value, error))
        {
            err << "veltrane-render: " << error << '\n';
            return 1;
        }

    const auto sampleRate = reader->sampleRate;
    const auto blockSize = options.blockSize;
    std::vector<std::pair<juce::int64, juce::MidiMessage>> midiEvents;
    if (options.midiFile.isNotEmpty() && ! readMidiEvents (options.midiFile, sampleRate, midiEvents, error))
    {
        err << "veltrane-render: " << error << '\n';
        return 1;
    }
    auto nextEvent = midiEvents.cbegin();
    std::unique_ptr<FixedTempoPlayHead> playHead;
    if (options.bpm.has_value())
    {
        playHead = std::make_unique<FixedTempoPlayHead> (*options.bpm);
        processor.setPlayHead (playHead.get());
    }
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // Write next to the target and move into place at the end, so a failure leaves no partial file.
    const auto temporary = outputFile.getSiblingFile (".veltrane-render-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()) + ".part");
    auto writer = createWriter (formats, outputFile, temporary, sampleRate, error);
    if (writer == nullptr)
    {
        temporary.deleteFile();
        err << "veltrane-render: " << error << '\n';
        return 1;
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;

    // A preset or state may have requested a reset. Processing one silent block first lets the
    // reset happen there.
    if (processor.getChain().resetRequested.load())
    {
        // The reset takes effect on a block of silence that nobody hears, so the input's first
        // block is processed, not swallowed.
        buffer.clear();
        processor.processBlock (buffer, midi);
    }

    const auto inputLength = reader->lengthInSamples;
    const auto fixedTail = options.tailSeconds.has_value();
    // Without --tail the tail limit is maxTailSeconds: at 48 kHz that is 1,440,000 samples after
    // the input. The quiet level of -90 dB is a gain of about 3.16e-5, held for 48000 samples.
    const auto tailLimit = static_cast<juce::int64> (std::llround ((fixedTail ? *options.tailSeconds : maxTailSeconds) * sampleRate));
    const auto totalLimit = inputLength + tailLimit;
    const auto quietLevel = juce::Decibels::decibelsToGain (static_cast<float> (quietLevelDb));
    const auto quietLength = static_cast<juce::int64> (std::llround (quietSeconds * sampleRate));
    juce::int64 quietRun = 0; // samples in a row below the quiet level, on both channels
    juce::int64 written = 0;
    // Progress appears only for inputs longer than 5 s, and not with --quiet. Its total is the
    // input length unless a fixed tail makes the whole length known.
    ProgressBar progress (err, fixedTail ? totalLimit : inputLength, ! options.quiet && inputLength > static_cast<juce::int64> (5.0 * sampleRate), style);

    bool ok = true;
    for (juce::int64 position = 0, rendered = 0; position < totalLimit && ok; position += rendered)
    {
        // Without a fixed tail the render ends once the output has been quiet long enough.
        if (! fixedTail && position >= inputLength && quietRun >= quietLength)
            break;

        // The MIDI events due now take effect before this sample, as the window's own changes
        // would: a program change's engines start clean on a block of silence nobody hears, as
        // a preset at the start does, and the next block starts at the change.
        if (nextEvent != midiEvents.cend() && nextEvent->first <= position)
        {
            juce::MidiBuffer due;
            // Every event due at or before this position is handed over together at offset 0. The
            // buffer passed to processBlock stays empty, so MIDI reaches the processor only
            // through its MIDI control.
            for (; nextEvent != midiEvents.cend() && nextEvent->first <= position; ++nextEvent)
                due.addEvent (nextEvent->second, 0);
            processor.getMidiControl().handle (due);
            processor.getMidiControl().applyPending();
            if (processor.getChain().resetRequested.load())
            {
                buffer.clear();
                processor.processBlock (buffer, midi);
            }
        }
        // All due events were consumed above, so the next event lies strictly ahead and the length
        // is never zero. For example, with a block size of 512, position 512 and an event at 1000,
        // the block is 488 samples and the next one starts at 1000.
        auto blockLength = std::min<juce::int64> (blockSize, totalLimit - position);
        if (nextEvent != midiEvents.cend())
            blockLength = std::min (blockLength, nextEvent->first - position);
        const auto length = static_cast<int> (blockLength);
        rendered = blockLength;
        // A view onto the first length samples of buffer's memory, so nothing is allocated per
        // block.
        juce::AudioBuffer<float> block (buffer.getArrayOfWritePointers(), 2, 0, length);
        block.clear();
        if (position < inputLength)
        {
            // The last input block may be partly input and partly silence. With an input of 1000
            // samples, position 512 and a 512-sample block, 488 samples are read and the rest
            // stays zero.
            const auto fromInput = static_cast<int> (std::min<juce::int64> (length, inputLength - position));
            // Through the block's own pointers: the block was cleared, and writing past it would
            // leave it marked silent, so the chain would take the input for silence.
            ok = reader->read (block.getArrayOfWritePointers(), inputChannels, position, fromInput);
            if (! ok)
                error = "read error in " + inputFile.getFullPathName();
        }
        // The play head is moved before processBlock, so the processor sees this block's start.
        if (playHead != nullptr)
            playHead->samplePosition = position;

        if (ok)
        {
            processor.processBlock (block, midi);
            ok = writer->writeFromAudioSampleBuffer (block, 0, length);
            if (! ok)
                error = "write error in " + outputFile.getFullPathName();
            written += length;

            const auto* left = block.getReadPointer (0);
            const auto* right = block.getReadPointer (1);
            // Any sample at or above the level, on either channel, resets the run to zero.
            for (int i = 0; i < length; ++i)
                quietRun = std::abs (left[i]) < quietLevel && std::abs (right[i]) < quietLevel ? quietRun + 1 : 0;
        }
        // The clamp stops the bar at 100 % while the open-ended tail is still rendering.
        progress.update (std::min (position + length, fixedTail ? totalLimit : inputLength));
    }
    progress.finish (outputFile, static_cast<double> (written) / sampleRate);

    // The writer must be gone before the move, so that the moved file is complete and closed.
    writer.reset(); // finishes the file (headers, codec trailers) and closes it
    processor.setPlayHead (nullptr);

    // On any failure the temporary file is removed. When the move itself failed, no error text was
    // set, so a generic write message is used.
    if (! ok || ! temporary.moveFileTo (outputFile))
    {
        temporary.deleteFile();
        err << "veltrane-render: " << (error.isNotEmpty() ? error : "cannot write " + outputFile.getFullPathName()) << '\n';
        return 1;
    }
    return 0;
}

int runCommandLine (const juce::StringArray& arguments, std::ostream& out, std::ostream& err, ProgressStyle style)
{
    // Exit codes: 2 for a bad command line, 0 for help, otherwise whatever run returns.
    const auto parsed = parseArguments (arguments);
    if (parsed.error.isNotEmpty())
    {
        err << "veltrane-render: " << parsed.error << "\n\n"
            << usageText;
        return 2;
    }
    if (parsed.options.help)
    {
        out << usageText;
        return 0;
    }
    return run (parsed.options, out, err, style);
}
} // namespace veltrane::render
