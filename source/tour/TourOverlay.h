#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The first-run guided tour, drawn over the whole editor; hidden until it runs. */
class TourOverlay : public juce::Component
{
public:
    TourOverlay();

    /** Decides whether the tour shows, gathers the step targets from `editor`, covers it and
        comes to the front. */
    void launch (juce::Component& editor);
};
