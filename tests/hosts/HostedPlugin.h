#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <memory>

namespace veltrane::hosts
{
constexpr const char* lv2Uri = "https://veltrane.audio/plugins/veltrane";

/** The built plug-in of one format ("VST3" or "LV2"), loaded through JUCE's hosting classes
    as a DAW would load it; `error` says why when it returns nothing. */
std::unique_ptr<juce::AudioPluginInstance> loadPlugin (juce::AudioPluginFormatManager& formats,
                                                       const juce::String& format,
                                                       double sampleRate,
                                                       int blockSize,
                                                       juce::String& error);

/** The plain values the plug-in itself holds, by parameter ID, read from the state the host
    saves (the plug-in's own state inside the format's wrapping). Empty when it cannot be read. */
std::map<juce::String, float> valuesInsidePlugin (juce::AudioPluginInstance& instance, const juce::String& format);

/** The plug-in's own state block inside what the host saves, and the host's state with it
    replaced by `pluginState`, restored into the instance as a host restores a session. */
juce::MemoryBlock pluginStateOf (juce::AudioPluginInstance& instance, const juce::String& format);
bool restorePluginState (juce::AudioPluginInstance& instance, const juce::String& format, const juce::MemoryBlock& pluginState);

/** The host-side parameter with this name, or nullptr. */
juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name);

/** Runs blocks of silence, as a host's audio callback would between other calls. */
void runBlocks (juce::AudioPluginInstance& instance, int blocks, int blockSize = 512);
} // namespace veltrane::hosts
