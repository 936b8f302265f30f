#include "FocusOutline.h"

#include "RuzeKnob.h"
#include "ui/VeltraneLookAndFeel.h"

FocusOutline::FocusOutline (juce::Component& windowToOutlineIn)
    : window (windowToOutlineIn)
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
    juce::Desktop::getInstance().addFocusChangeListener (this);
}

FocusOutline::~FocusOutline() { juce::Desktop::getInstance().removeFocusChangeListener (this); }

juce::Component& FocusOutline::outlinedPart (juce::Component& focused)
{
    if (auto* knob = dynamic_cast<RuzeKnob*> (focused.getParentComponent()); knob != nullptr && &knob->slider == &focused)
        return *knob;
    return focused;
}

juce::Rectangle<int> FocusOutline::boundsFor (juce::Component& windowToOutlineIn, juce::Component& focused)
{
    // In the coordinates the window's own children are placed in (a window drawn at a scale
    // scales its children, and the outline with them).
    auto& part = outlinedPart (focused);
    auto* child = &part;
    while (child->getParentComponent() != nullptr && child->getParentComponent() != &windowToOutlineIn)
        child = child->getParentComponent();
    if (child->getParentComponent() != &windowToOutlineIn)
        return {};
    return (child->getLocalArea (&part, part.getLocalBounds()) + child->getPosition()).expanded (3);
}

void FocusOutline::globalFocusChanged (juce::Component* focused)
{
    // Tab moves the focus, Return and Escape hand it back from a value box; anything else (a
    // click, a window opening) gives no outline.
    using Key = juce::KeyPress;
    const auto byKey = Key::isKeyCurrentlyDown (Key::tabKey) || Key::isKeyCurrentlyDown (Key::returnKey) || Key::isKeyCurrentlyDown (Key::escapeKey);
    showFor (focused, ! byKey);
}

void FocusOutline::showFor (juce::Component* focused, bool byClick)
{
    target = focused;
    const auto inWindow = focused != nullptr && focused != &window && window.isParentOf (focused);
    setVisible (inWindow && ! byClick);
    update();
}

void FocusOutline::update()
{
    if (target != nullptr && isVisible())
    {
        setBounds (boundsFor (window, *target));
    }
}

void FocusOutline::paint (juce::Graphics& g)
{
    g.setColour (paletteOf (*this).accentCyan);
    g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.0f), 5.0f, 2.0f);
}
