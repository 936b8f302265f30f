#pragma once

#include "RenderOptions.h"

#include <ostream>

namespace veltrane::render
{
/** Runs one command line of the renderer; returns the process exit code (0 success, 1 failure,
    2 usage error). Messages go to `out` (listings) and `err` (errors, progress). */
int run (const RenderOptions& options, std::ostream& out, std::ostream& err);

int runCommandLine (const juce::StringArray& arguments, std::ostream& out, std::ostream& err);
} // namespace veltrane::render
