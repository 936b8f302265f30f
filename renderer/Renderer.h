#pragma once

#include "RenderOptions.h"

#include <ostream>

namespace veltrane::render
{
/** How progress shows on `err`: redrawn in place on a terminal, or, where `err` is a log or a
    pipe, one line when the file is done. */
enum class ProgressStyle
{
    terminal,
    log
};

/** Runs one command line of the renderer; returns the process exit code (0 success, 1 failure,
    2 usage error). Messages go to `out` (listings) and `err` (errors, progress). */
int run (const RenderOptions& options, std::ostream& out, std::ostream& err, ProgressStyle style = ProgressStyle::log);

int runCommandLine (const juce::StringArray& arguments, std::ostream& out, std::ostream& err, ProgressStyle style = ProgressStyle::log);
} // namespace veltrane::render
