#pragma once

#include "PresetCatalog.h"
#include "ui/widgets/RuzeButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** The preset browser the preset box opens, over the window: a search field that filters as
    it is typed (name and category words), the presets with a star each (click it to keep the
    preset among the favourites), the favourites first when asked, and renaming and deleting of
    user presets (deleting asks first). The loaded preset's row is marked, with " *" once its
    settings have been changed. Up and Down move, Enter or a double click loads, Escape or a
    click outside closes. */
class PresetBrowser : public juce::Component, private juce::ListBoxModel, private juce::KeyListener
{
public:
    explicit PresetBrowser (PresetCatalog& catalog);
    ~PresetBrowser() override;

    /** Loads an entry (the top bar's load, one step of the edit history). */
    std::function<void (const PresetCatalog::Entry&)> onLoad;
    /** A user preset's file was renamed. */
    std::function<void (const juce::File& from, const juce::File& to)> onRenamed;
    /** The browser closed (the preset list may have changed). */
    std::function<void()> onClosed;
    /** Whether an entry is the loaded preset, and whether the settings changed since. */
    std::function<bool (const PresetCatalog::Entry&)> isLoaded;
    std::function<bool()> isModified;

    /** Shows the browser over its parent with its panel in `panelArea`, the list read again,
        the loaded preset selected and the search field focused. */
    void open (juce::Rectangle<int> panelArea);
    void close();

    /** The rows shown, as "name" with " *" for the modified loaded preset, a tab, the category,
        and " [star]" for a favourite. */
    juce::StringArray rowTexts() const;
    /** The entry of the selected row, or nullptr. */
    const PresetCatalog::Entry* selectedEntry() const;
    /** Loads the selected entry and closes. */
    void loadSelected();
    /** Stars or unstars the entry of `row`. */
    void toggleFavourite (int row);
    /** Renames the selected user preset (what the rename dialog does on OK). */
    juce::Result renameSelected (const juce::String& newName);
    /** Deletes the selected user preset (what the delete dialog does on OK). */
    juce::Result deleteSelected();

    /** Opens the rename dialog, or the delete question, for the selected user preset. */
    void askToRename();
    void askToDelete();

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void lookAndFeelChanged() override;

    juce::TextEditor search;
    juce::ListBox list;
    RuzeButton favouritesFirst { "FAVOURITES FIRST" };
    RuzeButton renameButton { "RENAME" };
    RuzeButton deleteButton { "DELETE" };
    juce::Label notice;

    static constexpr int rowHeight = 26, starWidth = 28;

private:
    int getNumRows() override { return static_cast<int> (shown.size()); }
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;
    void listBoxItemDoubleClicked (int row, const juce::MouseEvent&) override;
    void returnKeyPressed (int row) override;
    void selectedRowsChanged (int row) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;

    /** Filters the catalog by the search text, keeping the selected entry selected. */
    void updateRows();
    /** The same after the catalog was listed again: the entry named by `keep` (its favourite
        key) stays selected, or else the first row. */
    void updateRows (const juce::String& keep);
    void showNotice (const juce::String& text);
    void updateButtons();
    void selectEntry (const PresetCatalog::Entry* entry);

    PresetCatalog& catalog;
    std::vector<int> shown; // positions in the catalog's entries
    juce::Rectangle<int> panel;
    juce::Path starShape;
    juce::Font rowFont, loadedRowFont;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetBrowser)
};
