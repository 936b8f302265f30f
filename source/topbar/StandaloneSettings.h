#pragma once

// The shared code is compiled once for every format, so it cannot name the desktop app's
// wrapper; the app registers how to open its audio/MIDI settings dialog instead (see
// standalone/StandaloneSettingsHook.cpp, compiled into the app only).
namespace veltrane::standalone
{
using SettingsOpener = void (*)();

/** Called by the desktop app at start-up. */
void setAudioSettingsOpener (SettingsOpener opener) noexcept;

/** Opens the wrapper's audio/MIDI settings dialog when running as the desktop app; true when it
    did. In a plug-in host nothing happens. */
bool showAudioSettings();
} // namespace veltrane::standalone
