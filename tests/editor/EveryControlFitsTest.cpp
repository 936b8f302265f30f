/*
 * Builds the editor at the smallest, default and largest window sizes and checks its layout by
 * geometry rather than by pixels. Panels must not overlap each other or the sphere view. Each
 * visible widget must lie inside its panel's inset area and clear of its siblings. Every caption,
 * list item, preset name and panel label must fit the width it is drawn in, measured with the
 * project's string-width helper plus a fixed allowance. A separate, unparameterised test checks
 * that each text style and each label in the window has capitals at least the minimum height.
 */
#include "editor/EditorLayout.h"
#include "editor/ModulePanel.h"
#include "editor/PanelLayouts.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"
#include "ui/Typography.h"
#include "ui/widgets/RuzeKnob.h"
#include "ui/widgets/RuzeSwitch.h"
#include "zurovorez/ZurovorezMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace
{
// The sizes a user can give the window: its smallest, its default and its largest.
constexpr std::pair<int, int> windowSizes[] { { 1050, 690 }, { 1400, 920 }, { 2800, 1840 } };

/** The width a line of text needs, as a label draws it (2 pixels kept free on either side). */
float textWidth (const juce::Font& font, const juce::String& text) { return veltrane::fonts::stringWidth (font, text) + 4.0f; }

// Only the editor's direct children are searched, so a ModulePanel nested inside another component
// would not be returned; the order is the editor's child order.
std::vector<ModulePanel*> panelsOf (VeltraneEditor& editor)
{
    std::vector<ModulePanel*> panels;
    for (auto* child : editor.getChildren())
        if (auto* panel = dynamic_cast<ModulePanel*> (child))
            panels.push_back (panel);
    return panels;
}

// Produces readable names for failure messages. The casts are tried in order (knob, button,
// label), so a component matching an earlier cast is named by that branch. Anything else falls
// back to its title, or to its component name when the title is empty.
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

// Each parameter is a (width, height) pair; every test body starts from a fresh editor resized to
// it.
class EveryControlFitsTest : public ::testing::TestWithParam<std::pair<int, int>>
{
protected:
    void SetUp() override
    {
        editor->setSize (GetParam().first, GetParam().second);
        // If the editor does not take the requested width, the test stops here instead of checking
        // a layout at some other size.
        ASSERT_EQ (editor->getWidth(), GetParam().first);
    }

    // The processor is declared before the editor, so it is built first and destroyed last,
    // outliving the editor it creates. The cast gives access to the concrete editor's panels and
    // knobs.
    VeltraneProcessor processor;
    std::unique_ptr<VeltraneEditor> editor { static_cast<VeltraneEditor*> (processor.createEditor()) };
};
} // namespace

TEST_P (EveryControlFitsTest, EveryControlLiesInsideItsPanelAndNoTwoOverlap)
{
    const auto panels = panelsOf (*editor);
    // The panel count is fixed at 11, so adding or removing a panel must update this number.
    ASSERT_EQ (panels.size(), 11u);
    for (size_t i = 0; i < panels.size(); ++i)
    {
        SCOPED_TRACE (panels[i]->title.getText());
        // Each pair is compared once, since j starts after i: 11 panels make 55 comparisons.
        for (size_t j = i + 1; j < panels.size(); ++j)
            EXPECT_FALSE (panels[i]->getBounds().intersects (panels[j]->getBounds())) << panels[j]->title.getText();
        EXPECT_FALSE (panels[i]->getBounds().intersects (editor->zurovorez.getBounds()));

        // Hidden children are left out, so they may overlap or lie outside the inset area without
        // failing.
        std::vector<juce::Component*> widgets;
        for (auto* child : panels[i]->getChildren())
            if (child->isVisible())
                widgets.push_back (child);
        for (size_t a = 0; a < widgets.size(); ++a)
        {
            const auto box = widgets[a]->getBounds();
            EXPECT_FALSE (box.isEmpty()) << nameOf (*widgets[a]);
            // Rectangle::reduced shrinks all four sides by lowerInset, so a widget must keep that
            // margin from every edge of its panel, not only the lower one.
            EXPECT_TRUE (panels[i]->getLocalBounds().reduced (panelLayout::lowerInset).contains (box)) << nameOf (*widgets[a]) << " " << box.toString();
            for (size_t b = a + 1; b < widgets.size(); ++b)
                EXPECT_FALSE (box.intersects (widgets[b]->getBounds())) << nameOf (*widgets[a]) << " / " << nameOf (*widgets[b]);
        }
    }

    // ORBIT and MOTION sit inside the sphere view, clear of each other and of its read-outs.
    const auto view = editor->zurovorez.getBounds();
    // These two knobs are direct children of the editor rather than of a panel, so the panel loop
    // above never reaches them.
    for (auto* knob : { &editor->orbitKnob, &editor->motionAmountKnob })
    {
        EXPECT_TRUE (view.contains (knob->getBounds())) << knob->getBounds().toString();
        EXPECT_GE (knob->getY(), view.getY() + 31);
        EXPECT_EQ (knob->getWidth(), zurovorez::cornerKnobWidth);
    }
    EXPECT_FALSE (editor->orbitKnob.getBounds().intersects (editor->motionAmountKnob.getBounds()));
}

TEST_P (EveryControlFitsTest, EveryCaptionAndListItemFitsItsBoxWithoutBeingSqueezed)
{
    // EXPECT rather than ASSERT lets one run report every text that does not fit, not just the
    // first.
    const auto expectFits = [] (float needed, float room, const juce::String& what)
    { EXPECT_LE (needed, room) << what; };
    const auto text = veltrane::typography::text();

    // Walks the whole subtree depth first. It is held in a std::function so the lambda can call
    // itself.
    std::function<void (juce::Component&)> check = [&] (juce::Component& c)
    {
        // A knob's caption must fit its label's width and the label must be at least as tall as
        // its font. The early return means a knob's own children are not walked.
        if (auto* knob = dynamic_cast<RuzeKnob*> (&c))
        {
            expectFits (textWidth (knob->label.getFont(), knob->label.getText()), (float) knob->label.getWidth(), nameOf (c));
            EXPECT_GE ((float) knob->label.getHeight(), knob->label.getFont().getHeight()) << nameOf (c);
            return;
        }
        if (auto* toggle = dynamic_cast<RuzeSwitch*> (&c))
        {
            // The track takes the first 34 pixels; the caption is drawn up to 2 short of the edge.
            // A module switch reads "OFF" as well as "ON".
            const auto isModuleSwitch = toggle->getButtonText() == "ON" || toggle->getButtonText() == "OFF";
            // Module switches are checked against both captions, because either can be on screen.
            // For example, a 60 pixel switch leaves 24 pixels, which both "ON" and "OFF" must fit.
            for (const auto& caption : isModuleSwitch ? juce::StringArray { "ON", "OFF" } : juce::StringArray { toggle->getButtonText() })
                expectFits (veltrane::fonts::stringWidth (text, caption), (float) toggle->getWidth() - 36.0f, "switch " + caption);
        }
        // Only boxes placed directly in a panel are checked. Every item is checked, not just the
        // selected one, since any of them can be shown. The 22 pixels are the 6 on the left plus
        // the 16 for the arrow, so a 120 pixel box gives each item 98.
        if (auto* box = dynamic_cast<juce::ComboBox*> (&c); box != nullptr && dynamic_cast<ModulePanel*> (box->getParentComponent()) != nullptr)
        {
            // Text from x = 6 to 16 pixels short of the right edge (the arrow).
            for (int i = 0; i < box->getNumItems(); ++i)
                expectFits (textWidth (text, box->getItemText (i)), (float) box->getWidth() - 22.0f, box->getTitle() + ": " + box->getItemText (i));
        }
        // Only labels placed directly in a panel are measured here.
        if (auto* label = dynamic_cast<juce::Label*> (&c); label != nullptr && dynamic_cast<ModulePanel*> (label->getParentComponent()) != nullptr)
        {
            expectFits (textWidth (label->getFont(), label->getText()), (float) label->getWidth(), nameOf (c));
        }
        for (auto* child : c.getChildren())
            check (*child);
    };
    for (auto* panel : panelsOf (*editor))
        check (*panel);
    // The corner knobs sit outside every panel, so they are walked on their own.
    check (editor->orbitKnob);
    check (editor->motionAmountKnob);

    // The longest note the harmony panel shows beside its title.
    const auto& note = editor->harmonyPanel.trackedNote;
    expectFits (textWidth (note.getFont(), "G#4"), (float) note.getWidth(), "tracked note");
}

// Each name is measured with " *" appended, so it still fits when that suffix is shown. The same
// 22 pixel side allowance as the panel combo boxes is used.
TEST_P (EveryControlFitsTest, EveryFactoryPresetNameFitsThePresetBox)
{
    const auto box = editor->topBar.getPresetBoxBounds();
    const auto font = veltrane::typography::text();
    for (int i = 0; i < processor.getNumPrograms(); ++i)
        EXPECT_LE (textWidth (font, processor.getProgramName (i) + " *"), (float) box.getWidth() - 22.0f) << processor.getProgramName (i);
}

namespace
{
/** The height of a capital H in `font`, from its outline. */
float capHeightOf (const juce::Font& font)
{
    // Measures a drawn capital: one H is laid out at the origin and its outline bounds give the
    // ink height. This differs from the font's nominal height, which covers ascent and descent.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, "H", 0.0f, 0.0f);
    juce::Path outline;
    glyphs.getGlyph (0).createPath (outline);
    return outline.getBounds().getHeight();
}

/** Every label in the window, top bar, panels and the tour's card included. */
void forEachLabel (juce::Component& c, const std::function<void (juce::Label&)>& visit)
{
    // Visits a component before its children, depth first, over the whole tree below c.
    if (auto* label = dynamic_cast<juce::Label*> (&c))
        visit (*label);
    for (auto* child : c.getChildren())
        forEachLabel (*child, visit);
}
} // namespace

TEST (TextSizeTest, EveryTextStyleAndEveryLabelHasCapitalsAtLeastNinePixelsTallAtTheDefaultSize)
{
    using namespace veltrane::typography;
    struct Style
    {
        const char* name;
        juce::Font font;
    };
    const Style styles[] {
        { "text (captions, switches, lists, read-outs, meter scale, tooltips)", text() },
        { "strong (sphere labels, IN and OUT, the view's read-outs)", strong() },
        { "title (panel titles, buttons)", title() },
        { "preset (the preset box and browser)", preset() },
        { "heading (the tour's card)", heading() },
    };
    for (const auto& style : styles)
        EXPECT_GE (capHeightOf (style.font), minimumCapHeight) << style.name << ": " << style.font.getHeight();

    // The smallest style is the one the window's text is built on: not far above the limit either.
    EXPECT_LT (capHeightOf (text()), minimumCapHeight + 1.0f);

    VeltraneProcessor processor;
    std::unique_ptr<VeltraneEditor> editor { static_cast<VeltraneEditor*> (processor.createEditor()) };
    // Only the default size is measured. The label fonts are read after setSize, so they reflect
    // the layout at that size.
    editor->setSize (veltrane::editorSize::defaultWidth, veltrane::editorSize::defaultHeight);
    int labels = 0;
    forEachLabel (*editor, [&] (juce::Label& label)
                  {
        ++labels;
        EXPECT_GE (capHeightOf (label.getFont()), minimumCapHeight) << label.getText() << " (" << label.getName() << ")"; });
    // At least 81 labels must be visited, so the check cannot pass by finding almost none.
    EXPECT_GT (labels, 80);
}

// Each size becomes its own instance, named from the pair as width x height, for example 1050x690.
INSTANTIATE_TEST_SUITE_P (AtTheSmallestDefaultAndLargestSize, EveryControlFitsTest, ::testing::ValuesIn (windowSizes), [] (const auto& sizeInfo)
                          { return std::to_string (sizeInfo.param.first) + "x" + std::to_string (sizeInfo.param.second); });
