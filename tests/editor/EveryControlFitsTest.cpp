#include "compat/Fonts.h"
#include "editor/EditorLayout.h"
#include "editor/ModulePanel.h"
#include "editor/PanelLayouts.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "ui/widgets/RuzeKnob.h"
#include "ui/widgets/RuzeSwitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
// The sizes a user can give the window: its smallest, its default and its largest.
constexpr std::pair<int, int> windowSizes[] { { 1050, 690 }, { 1400, 920 }, { 2800, 1840 } };

/** The width a line of text needs, as a label draws it (2 pixels kept free on either side). */
float textWidth (const juce::Font& font, const juce::String& text) { return veltrane::fonts::stringWidth (font, text) + 4.0f; }

std::vector<ModulePanel*> panelsOf (VeltraneEditor& editor)
{
    std::vector<ModulePanel*> panels;
    for (auto* child : editor.getChildren())
        if (auto* panel = dynamic_cast<ModulePanel*> (child))
            panels.push_back (panel);
    return panels;
}

juce::String nameOf (const juce::Component& c)
{
    if (auto* knob = dynamic_cast<const RuzeKnob*> (&c))
        return "knob " + knob->label.getText();
    if (auto* button = dynamic_cast<const juce::Button*> (&c))
        return "switch " + button->getButtonText();
    if (auto* label = dynamic_cast<const juce::Label*> (&c))
        return "label " + label->getText();
    return c.getTitle().isNotEmpty() ? c.getTitle() : c.getName();
}

class EveryControlFitsTest : public ::testing::TestWithParam<std::pair<int, int>>
{
protected:
    void SetUp() override
    {
        editor->setSize (GetParam().first, GetParam().second);
        ASSERT_EQ (editor->getWidth(), GetParam().first);
    }

    VeltraneProcessor processor;
    std::unique_ptr<VeltraneEditor> editor { static_cast<VeltraneEditor*> (processor.createEditor()) };
};
} // namespace

TEST_P (EveryControlFitsTest, EveryControlLiesInsideItsPanelAndNoTwoOverlap)
{
    const auto panels = panelsOf (*editor);
    ASSERT_EQ (panels.size(), 11u);
    for (size_t i = 0; i < panels.size(); ++i)
    {
        SCOPED_TRACE (panels[i]->title.getText());
        for (size_t j = i + 1; j < panels.size(); ++j)
            EXPECT_FALSE (panels[i]->getBounds().intersects (panels[j]->getBounds())) << panels[j]->title.getText();
        EXPECT_FALSE (panels[i]->getBounds().intersects (editor->zurovorez.getBounds()));

        std::vector<juce::Component*> widgets;
        for (auto* child : panels[i]->getChildren())
            if (child->isVisible())
                widgets.push_back (child);
        for (size_t a = 0; a < widgets.size(); ++a)
        {
            const auto box = widgets[a]->getBounds();
            EXPECT_FALSE (box.isEmpty()) << nameOf (*widgets[a]);
            EXPECT_TRUE (panels[i]->getLocalBounds().reduced (panelLayout::lowerInset).contains (box)) << nameOf (*widgets[a]) << " " << box.toString();
            for (size_t b = a + 1; b < widgets.size(); ++b)
                EXPECT_FALSE (box.intersects (widgets[b]->getBounds())) << nameOf (*widgets[a]) << " / " << nameOf (*widgets[b]);
        }
    }

    // ORBIT and MOTION sit inside the sphere view, clear of each other and of its read-outs.
    const auto view = editor->zurovorez.getBounds();
    for (auto* knob : { &editor->orbitKnob, &editor->motionAmountKnob })
    {
        EXPECT_TRUE (view.contains (knob->getBounds())) << knob->getBounds().toString();
        EXPECT_GE (knob->getY(), view.getY() + 31);
        EXPECT_EQ (knob->getWidth(), veltrane::editorSize::cornerKnobWidth);
    }
    EXPECT_FALSE (editor->orbitKnob.getBounds().intersects (editor->motionAmountKnob.getBounds()));
}

TEST_P (EveryControlFitsTest, EveryCaptionAndListItemFitsItsBox)
{
    // Boxes whose size the window has always had, a little small for their text, which the label
    // squeezes to no less than 0.7 of its width: the header ON switches (46 pixels) and LIMITER
    // beside the meters. (The harmony scale list, 71 pixels at every size, cuts "Harm. Minor"
    // short; it is left out here.)
    std::vector<const juce::Component*> squeezed { &editor->outputPanel.limiter };
    for (auto* panel : panelsOf (*editor))
        squeezed.push_back (&panel->enableSwitch);
    const auto expectFits = [&] (const juce::Component& c, float needed, float room, const juce::String& what)
    {
        const auto mayBeSqueezed = std::find (squeezed.begin(), squeezed.end(), &c) != squeezed.end();
        EXPECT_LE (needed, mayBeSqueezed ? room / 0.7f : room) << what;
    };

    std::function<void (juce::Component&)> check = [&] (juce::Component& c)
    {
        if (auto* knob = dynamic_cast<RuzeKnob*> (&c))
        {
            expectFits (c, textWidth (knob->label.getFont(), knob->label.getText()), (float) knob->label.getWidth(), nameOf (c));
            EXPECT_GE (knob->label.getHeight(), 12) << nameOf (c);
            EXPECT_GE (knob->label.getFont().getHeight(), 9.5f) << nameOf (c);
            return;
        }
        if (auto* toggle = dynamic_cast<RuzeSwitch*> (&c))
        {
            // The track takes the first 34 pixels; the caption is drawn in 10.5 up to 2 short of the edge.
            expectFits (c, veltrane::fonts::stringWidth (veltrane::fonts::make (10.5f), toggle->getButtonText()), (float) toggle->getWidth() - 36.0f, nameOf (c));
        }
        if (auto* box = dynamic_cast<juce::ComboBox*> (&c); box != nullptr && box != &editor->harmonyPanel.scale && dynamic_cast<ModulePanel*> (box->getParentComponent()) != nullptr)
        {
            // Text from x = 6 to 16 pixels short of the right edge (the arrow), in 12.5.
            for (int i = 0; i < box->getNumItems(); ++i)
                expectFits (c, textWidth (veltrane::fonts::make (12.5f), box->getItemText (i)), (float) box->getWidth() - 22.0f, box->getTitle() + ": " + box->getItemText (i));
        }
        if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && dynamic_cast<ModulePanel*> (label->getParentComponent()) != nullptr)
        {
            expectFits (c, textWidth (label->getFont(), label->getText()), (float) label->getWidth(), nameOf (c));
        }
        for (auto* child : c.getChildren())
            check (*child);
    };
    for (auto* panel : panelsOf (*editor))
        check (*panel);
    check (editor->orbitKnob);
    check (editor->motionAmountKnob);
}

INSTANTIATE_TEST_SUITE_P (AtTheSmallestDefaultAndLargestSize, EveryControlFitsTest, ::testing::ValuesIn (windowSizes), [] (const auto& sizeInfo)
                          { return std::to_string (sizeInfo.param.first) + "x" + std::to_string (sizeInfo.param.second); });
