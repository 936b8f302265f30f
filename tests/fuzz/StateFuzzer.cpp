// setStateInformation with arbitrary bytes, as a host or a damaged project file may hand them
// over: no crash, no memory fault, no parameter out of range, a rejected block changes
// nothing, and the audio after it stays finite.

#include "FuzzSession.h"

#include <cstdint>

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    veltrane::fuzz::Session::writeSeeds ([]
                                         {
                                             std::vector<juce::MemoryBlock> seeds;
                                             VeltraneProcessor source;
                                             seeds.emplace_back();
                                             source.getStateInformation (seeds.back());
                                             for (int program = 0; program < source.getNumPrograms(); ++program)
                                             {
                                                 source.setCurrentProgram (program);
                                                 seeds.emplace_back();
                                                 source.getStateInformation (seeds.back());
                                             }
                                             return seeds; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    auto& session = veltrane::fuzz::session();
    session.restart();

    const auto before = session.parameterValues();
    session.processor.setStateInformation (data, static_cast<int> (std::min<std::size_t> (size, 1u << 30)));
    const auto accepted = session.processor.getChain().resetRequested.load();

    session.requireParametersInRange();
    if (! accepted && session.parameterValues() != before)
        veltrane::fuzz::Session::fail ("a rejected state changed parameters");
    session.play (4);
    return 0;
}
