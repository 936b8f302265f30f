// Preset documents with arbitrary content, as a user's preset folder may hold them: read as
// files through loadUserPreset and as text through the parser and applyPresetDocument. No
// crash, no memory fault, no parameter out of range, a refused document changes nothing, and
// the audio after it stays finite.

#include "FuzzSession.h"
#include "processor/UntrustedXml.h"

#include <unistd.h>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    veltrane::fuzz::Session::writeSeeds ([]
                                         {
                                             std::vector<juce::MemoryBlock> seeds;
                                             for (int program = 0; program < PresetManager::getFactoryPresetNames().size(); ++program)
                                             {
                                                 const auto text = PresetManager::getEmbeddedPresetXml (program);
                                                 seeds.emplace_back (text.toRawUTF8(), text.getNumBytesAsUTF8());
                                             }
                                             VeltraneProcessor source;
                                             const auto file = juce::File::createTempFile (".xml");
                                             source.getPresets().saveUserPreset (file, "Saved");
                                             file.loadFileAsData (seeds.emplace_back());
                                             file.deleteFile();
                                             return seeds; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& session = veltrane::fuzz::session();
    session.restart();

    const auto before = session.parameterValues();
    bool applied = false;

    // Every fourth input goes through a real file, the rest straight to the parser.
    if (size % 4 == 0)
    {
        static const auto file = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                     .getChildFile ("veltrane-fuzz-" + juce::String (static_cast<int> (getpid())) + ".xml");
        file.replaceWithData (data, size);
        applied = session.processor.getPresets().loadUserPreset (file);
    }
    // A string's terminator keeps the UTF-8 decoder from reading past a character cut short.
    else if (const std::string text (reinterpret_cast<const char*> (data), size);
             const auto document = veltrane::parseUntrustedXml (juce::String::fromUTF8 (text.c_str(), static_cast<int> (size))))
    {
        applied = session.processor.getPresets().applyPresetDocument (*document);
    }

    session.requireParametersInRange();
    if (! applied && session.parameterValues() != before)
        veltrane::fuzz::Session::fail ("a refused preset changed parameters");
    session.play (4);
    return 0;
}
