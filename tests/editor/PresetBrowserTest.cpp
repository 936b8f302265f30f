#include "MouseEvents.h"
#include "TemporaryHome.h"
#include "editor/PluginEditor.h"
#include "processor/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
void pump (int milliseconds = 40) { juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds); }

struct Window
{
    Window()
    {
        editor.reset (static_cast<VeltraneEditor*> (processor.createEditor()));
        editor->setSize (1400, 920);
        editor->tour.setVisible (false);
    }

    PresetBrowser& browser() { return editor->presetBrowser; }

    /** Clicks the preset box, as the mouse does (the box opens what it opens a moment later). */
    void openBrowser()
    {
        for (auto* child : editor->topBar.getChildren())
            if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            {
                const auto event = testhelpers::mouseEventAt (*box, box->getLocalBounds().getCentre().toFloat(), juce::ModifierKeys::leftButtonModifier, box->getLocalBounds().getCentre().toFloat());
                box->mouseDown (event);
                box->mouseUp (event.withNewPosition (event.position));
            }
        pump();
    }

    TemporaryHome home;
    VeltraneProcessor processor;
    std::unique_ptr<VeltraneEditor> editor;
};

/** Types into the search field (its change arrives through the message loop). */
void type (PresetBrowser& browser, const juce::String& text)
{
    browser.search.setText (text, true);
    pump();
}

} // namespace

TEST (PresetBrowserTest, ThePresetBoxOpensItAndTypingFiltersAndEnterLoadsAsOneUndoStep)
{
    Window window;
    auto& browser = window.browser();
    ASSERT_FALSE (browser.isVisible());
    window.openBrowser();
    ASSERT_TRUE (browser.isVisible());
    EXPECT_EQ (browser.rowTexts().size(), 17);
    // The panel hangs under the preset box, inside the window.
    EXPECT_TRUE (window.editor->getLocalBounds().contains (browser.list.getBoundsInParent()));
    EXPECT_GT (browser.list.getY(), window.editor->topBar.getBottom());

    type (browser, "lunar");
    EXPECT_EQ (browser.rowTexts().joinIntoString ("|"), "009 Lunar Blues\tDaily driver");
    type (browser, "shimmer");
    EXPECT_EQ (browser.rowTexts().size(), 2);
    {
        // For looking at: the browser over the window.
        type (browser, "");
        browser.toggleFavourite (8);
        const juce::File folder (VELTRANE_EDITOR_SNAPSHOT_DIR);
        folder.createDirectory();
        juce::FileOutputStream out (folder.getChildFile ("editor-preset-browser.png"));
        out.setPosition (0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream (window.editor->createComponentSnapshot (window.editor->getLocalBounds()), out);
        browser.toggleFavourite (8);
        type (browser, "shimmer");
    }
    // Down moves the selection (the search field hands it on); Enter loads it.
    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::downKey)));
    EXPECT_EQ (browser.selectedEntry()->name, "017 Stardust Shimmer");
    browser.search.onReturnKey();
    pump();
    EXPECT_FALSE (browser.isVisible());
    EXPECT_EQ (window.processor.getPresets().getLoadedPresetName(), "017 Stardust Shimmer");
    EXPECT_EQ (window.processor.getHistory().getUndoName(), "017 Stardust Shimmer");
    EXPECT_EQ (window.editor->topBar.getPresetBoxText(), "017 Stardust Shimmer");

    // Escape closes without loading.
    window.openBrowser();
    EXPECT_EQ (browser.selectedEntry()->name, "017 Stardust Shimmer"); // the loaded one, selected
    browser.search.onEscapeKey();
    EXPECT_FALSE (browser.isVisible());
    EXPECT_EQ (window.processor.getHistory().getNumSteps(), 1u);
}

TEST (PresetBrowserTest, StarsMarksAndTheFavouritesFirstSwitch)
{
    Window window;
    auto& browser = window.browser();
    window.openBrowser();
    browser.toggleFavourite (11); // 012 Neon Phrygian
    EXPECT_EQ (browser.rowTexts()[11], "012 Neon Phrygian\tCharacter [star]");
    browser.favouritesFirst.setToggleState (true, juce::sendNotificationSync);
    EXPECT_EQ (browser.rowTexts()[0], "012 Neon Phrygian\tCharacter [star]");
    browser.favouritesFirst.setToggleState (false, juce::sendNotificationSync);

    // The loaded preset's row shows the same mark as the box once its settings change, and loses
    // it when undo brings them back.
    type (browser, "lunar");
    browser.loadSelected();
    pump();
    auto* wet = window.processor.apvts.getParameter ("mix.wet");
    wet->beginChangeGesture();
    wet->setValueNotifyingHost (0.1f);
    wet->endChangeGesture();
    window.openBrowser();
    type (browser, "lunar");
    EXPECT_EQ (browser.rowTexts().joinIntoString ("|"), "009 Lunar Blues *\tDaily driver");
    window.processor.getHistory().undo();
    EXPECT_EQ (browser.rowTexts().joinIntoString ("|"), "009 Lunar Blues\tDaily driver");
}

// The dialogs that ask for the name and the confirmation need a screen: the app's end-to-end
// test drives them under Xvfb. Here, what their OK buttons do.
TEST (PresetBrowserTest, UserPresetsAreRenamedAndDeletedAndTheLoadedOneKeepsItsNewName)
{
    Window window;
    auto& browser = window.browser();
    auto& presets = window.processor.getPresets();
    const auto folder = PresetManager::getUserPresetFolder();
    ASSERT_TRUE (presets.saveUserPreset (folder.getChildFile ("Loud One.xml"), "Loud One"));
    ASSERT_TRUE (presets.saveUserPreset (folder.getChildFile ("Spare.xml"), "Spare"));
    ASSERT_TRUE (presets.loadUserPreset (folder.getChildFile ("Loud One.xml")));

    window.openBrowser();
    EXPECT_EQ (browser.selectedEntry()->name, "Loud One");
    EXPECT_TRUE (browser.renameButton.isEnabled());
    EXPECT_TRUE (browser.renameSelected ("Quiet One").wasOk());
    EXPECT_TRUE (folder.getChildFile ("Quiet One.xml").existsAsFile());
    EXPECT_FALSE (folder.getChildFile ("Loud One.xml").exists());
    EXPECT_EQ (presets.getLoadedPresetName(), "Quiet One");
    EXPECT_EQ (browser.selectedEntry()->name, "Quiet One");
    EXPECT_EQ (browser.rowTexts()[17], "Quiet One\tUser");

    // A clash is refused and said.
    EXPECT_FALSE (browser.renameSelected ("Spare").wasOk());
    EXPECT_TRUE (folder.getChildFile ("Quiet One.xml").existsAsFile());
    EXPECT_TRUE (browser.notice.getText().contains ("exists already")) << browser.notice.getText();

    type (browser, "spare");
    EXPECT_TRUE (browser.deleteSelected().wasOk());
    EXPECT_FALSE (folder.getChildFile ("Spare.xml").exists());
    EXPECT_EQ (browser.rowTexts().size(), 0);

    // Factory presets offer neither; the box's list follows once the browser closes.
    type (browser, "lunar");
    EXPECT_FALSE (browser.renameButton.isEnabled());
    EXPECT_FALSE (browser.deleteButton.isEnabled());
    EXPECT_FALSE (browser.deleteSelected().wasOk());
    browser.close();
    pump();
    EXPECT_EQ (window.editor->topBar.getPresetBoxText(), "Quiet One");
    EXPECT_EQ (window.editor->topBar.listUserPresetFiles().size(), 1);
}
