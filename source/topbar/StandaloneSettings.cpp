/*
 * Keeps the desktop app's registered dialog opener in an atomic function pointer, and calls it
 * only when an opener was set and the process runs as the standalone wrapper.
 */
#include "StandaloneSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace veltrane::standalone
{
namespace
{
    std::atomic<SettingsOpener> settingsOpener { nullptr };
}

void setAudioSettingsOpener (SettingsOpener opener) noexcept { settingsOpener.store (opener); }

bool showAudioSettings()
{
    const auto opener = settingsOpener.load();
    // With no opener registered, or when loaded by a host, nothing is called and the result is
    // false.
    if (opener == nullptr || juce::PluginHostType::getPluginLoadedAs() != juce::AudioProcessor::wrapperType_Standalone)
        return false;

    opener();
    return true;
}
} // namespace veltrane::standalone
