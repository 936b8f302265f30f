/*
 * Adds the window's items to a control's menu, shows it asynchronously, and passes a chosen ID on
 * only while the control lives.
 */
#include "ContextMenu.h"

void ContextMenu::show (juce::Component& target, juce::PopupMenu menu, std::function<void (int)> ownItems) const
{
    if (addItems != nullptr)
        addItems (menu);

    // The control may be gone (its window closed) when the menu answers.
    juce::Component::SafePointer<juce::Component> safeTarget (&target);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target), [safeTarget, ownItems, chosen = onItem] (int result)
                        {
        if (safeTarget == nullptr || result == 0)
            return;
        // An own handler, when given, gets every chosen ID, the window's included.
        if (ownItems != nullptr)
            ownItems (result);
        else if (chosen != nullptr)
            chosen (result); });
}
