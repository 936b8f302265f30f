#include "TourOverlay.h"

TourOverlay::TourOverlay()
{
    setInterceptsMouseClicks (false, false);
}

void TourOverlay::launch (juce::Component& editor)
{
    juce::ignoreUnused (editor);
}
