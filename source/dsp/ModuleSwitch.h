#pragma once

#include "SwitchFade.h"

namespace veltrane
{
/** A module's on/off switch as the chain hears it. Switched off, the module keeps running while
    its output fades out, then stands still. Switched on again from silence it starts cleared
    (the caller clears it when update() says so) and fades in: a module that remembers audio
    (delay lines, rings) hears its input fade in, so that nothing it plays later starts with a
    step; any other module crossfades from its input to its output. */
class ModuleSwitch
{
public:
    enum class StartFade
    {
        output, // crossfade from the module's input to its output
        input // the module's input fades in; its output is heard at once
    };

    explicit ModuleSwitch (StartFade startFade) noexcept
        : fadesInput (startFade == StartFade::input) { input.snap (true); }

    void setFadeLength (int samples) noexcept
    {
        output.setFadeLength (samples);
        input.setFadeLength (samples);
    }

    /** Takes a state at once (after a preparation or a reset). */
    void snap (bool on) noexcept
    {
        output.snap (on);
        input.snap (true);
    }

    /** Follows the switch for one block; true when the module comes back from silence. */
    bool update (bool on) noexcept
    {
        const auto starting = on && output.isSilent();
        if (starting && fadesInput)
        {
            output.snap (true);
            input.snap (false);
            input.setOn (true);
        }
        else
        {
            output.setOn (on);
        }
        return starting;
    }

    /** The module runs this block (on, or still fading out). */
    bool isActive() const noexcept { return ! output.isSilent(); }
    bool isOutputFading() const noexcept { return output.isMoving(); }
    bool isInputFading() const noexcept { return input.isMoving(); }

    void fillOutputGains (float* gains, int n) noexcept { output.fill (gains, n); }
    void fillInputGains (float* gains, int n) noexcept { input.fill (gains, n); }

private:
    SwitchFade output, input;
    bool fadesInput;
};
} // namespace veltrane
