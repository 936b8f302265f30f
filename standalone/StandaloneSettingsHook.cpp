// Compiled into the desktop app only: the one place that names the standalone wrapper. It tells
// the shared code how to open the wrapper's audio/MIDI settings dialog.
#include "topbar/StandaloneSettings.h"

// The window header includes nothing of the framework itself: the modules come first.
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_audio_utils/juce_audio_utils.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <juce_audio_plugin_client/Standalone/juce_StandaloneFilterWindow.h>

namespace
{
void openAudioSettings()
{
    // The holder belongs to the app's main window, found among the desktop's windows.
    if (auto* holder = juce::StandalonePluginHolder::getInstance())
        holder->showAudioSettingsDialog();
}

[[maybe_unused]] const bool registered = []
{
    veltrane::standalone::setAudioSettingsOpener (&openAudioSettings);
    return true;
}();
} // namespace
