// Writes the whole-chain reference renders into the folder given as the only argument (normally
// tests/reference). ChainExactnessTest compares the chain against them.
#include "ReferenceRenders.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fputs ("usage: veltrane-make-references FOLDER\n", stderr);
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    const std::string folder = argv[1];
    for (const auto& c : veltrane::reference::cases())
    {
        const auto path = folder + "/" + c.fileName();
        if (! veltrane::reference::writeFloats (path, veltrane::reference::renderCase (c)))
        {
            std::fprintf (stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf ("%s\n", path.c_str());
    }
    return 0;
}
