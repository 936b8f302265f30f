#pragma once

#include <atomic>

/** How the window last looked, kept with the processor's saved state so that a new window, and
    the next session (the app keeps the state in its settings file, a host in its project),
    opens as the last one was left: its size and its theme. Written on the message thread; a
    host may save the state from another thread, hence atomics. */
struct EditorSettings
{
    /** The window's size; 0 until a window has been open. */
    std::atomic<int> width { 0 }, height { 0 };
    /** The theme last chosen in this processor's window: -1 none, 0 dark, 1 light. */
    std::atomic<int> theme { -1 };
};
