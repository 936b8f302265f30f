/*
 * An overlay that dims its parent and shows a panel listing the catalog's presets, filtered by the
 * search text and optionally with favourites first, from which the user loads, stars, renames or
 * deletes a preset. The list shows `shown`, a vector of indices into catalog.getEntries(), and
 * every row number is mapped through it. updateRows rebuilds `shown` from catalog.find and
 * restores the selection by favourite key, and updateButtons then enables Rename and Delete only
 * for a user preset. The owner supplies the isLoaded, isModified, onLoad, onRenamed and onClosed
 * callbacks, and each use checks for an empty one.
 */
#include "PresetBrowser.h"

#include "ui/Typography.h"
#include "ui/VeltraneLookAndFeel.h"

namespace
{
// Pixel sizes used by resized: the inset inside the panel, the search row's height and the button
// row's height.
constexpr int margin = 10, searchHeight = 30, buttonHeight = 28;
} // namespace

PresetBrowser::PresetBrowser (PresetCatalog& catalogToShow)
    : catalog (catalogToShow), rowFont (veltrane::typography::preset()), loadedRowFont (veltrane::typography::preset (true))
{
    // Keyboard focus lets the browser's own keyPressed handle Escape and the arrow keys when it,
    // rather than a child, holds the focus.
    setWantsKeyboardFocus (true);
    search.setTitle ("Search presets");
    search.onTextChange = [this]
    { updateRows(); };
    search.onReturnKey = [this]
    { loadSelected(); };
    search.onEscapeKey = [this]
    { close(); };
    // Keys of the search field and the list both go to keyPressed (key, component); the destructor
    // removes both listeners again.
    search.addKeyListener (this);

    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setTitle ("Presets");
    list.addKeyListener (this);

    // A toggle: each click lists the rows again in the new order, keeping the selected preset.
    favouritesFirst.setClickingTogglesState (true);
    favouritesFirst.setTooltip ("Show the starred presets first");
    favouritesFirst.onClick = [this]
    { updateRows(); };
    renameButton.setTooltip ("Rename the selected user preset");
    renameButton.onClick = [this]
    { askToRename(); };
    deleteButton.setTooltip ("Delete the selected user preset");
    deleteButton.onClick = [this]
    { askToDelete(); };
    notice.setJustificationType (juce::Justification::centredLeft);

    for (auto* child : std::initializer_list<juce::Component*> { &search, &favouritesFirst, &list, &renameButton, &deleteButton, &notice })
        addAndMakeVisible (child);

    // A five-pointed star in its box at a row's left, filled for a favourite, outlined otherwise.
    const auto box = juce::Rectangle<float> (6.0f, (static_cast<float> (rowHeight) - 16.0f) / 2.0f, 16.0f, 16.0f);
    // With a row height of 30 the box starts at y = 7, so the star is centred at (14, 15.3), with
    // inner radius 3.2 and outer radius 8.
    starShape.addStar (box.getCentre().translated (0.0f, 0.3f), 5, 3.2f, 8.0f);
    // Sets the children's colours once here; later look-and-feel changes call it again.
    lookAndFeelChanged();
}

// Undoes what the constructor registered, so the search field, list and list box hold no pointer
// back to this browser.
PresetBrowser::~PresetBrowser()
{
    search.removeKeyListener (this);
    list.removeKeyListener (this);
    list.setModel (nullptr);
}

// panelArea is in this component's coordinates; resized, paint and mouseDown all read it, so it is
// stored before resized runs.
void PresetBrowser::open (juce::Rectangle<int> panelArea)
{
    panel = panelArea;
    search.clear();
    catalog.refresh();
    notice.setText (catalog.getNotice(), juce::dontSendNotification);
    setVisible (true);
    toFront (false);
    resized();
    updateRows (juce::String()); // listed again: nothing of the last opening is kept
    // The loaded preset replaces the first-row selection; if it is not among the shown rows
    // nothing stays selected, and with several matches the last wins.
    for (const auto& entry : catalog.getEntries())
        if (isLoaded != nullptr && isLoaded (entry))
            selectEntry (&entry);
    // Focus goes to the search field, so typing filters at once and Return or Escape reach its
    // callbacks.
    search.grabKeyboardFocus();
}

void PresetBrowser::close()
{
    // A second close does nothing, so onClosed runs once per opening.
    if (! isVisible())
        return;
    setVisible (false);
    if (onClosed != nullptr)
        onClosed();
    if (auto* parent = getParentComponent())
        parent->grabKeyboardFocus();
}

// Lists again around the selected preset's favourite key.
void PresetBrowser::updateRows()
{
    const auto* selected = selectedEntry();
    updateRows (selected != nullptr ? selected->favouriteKey() : juce::String());
}

void PresetBrowser::updateRows (const juce::String& keep)
{
    // Indices into catalog.getEntries(), in the order catalog.find returns them.
    shown = catalog.find (search.getText(), favouritesFirst.getToggleState());
    list.updateContent();
    list.repaint();

    // The last shown entry whose key equals keep is chosen; failing that, the first shown row;
    // with no rows, selectEntry (nullptr) clears the selection and disables the buttons.
    const PresetCatalog::Entry* reselect = nullptr;
    for (const auto index : shown)
        if (catalog.getEntries()[static_cast<std::size_t> (index)].favouriteKey() == keep)
            reselect = &catalog.getEntries()[static_cast<std::size_t> (index)];
    if (reselect == nullptr && ! shown.empty())
        reselect = &catalog.getEntries()[static_cast<std::size_t> (shown.front())];
    selectEntry (reselect);
}

void PresetBrowser::selectEntry (const PresetCatalog::Entry* entry)
{
    // Entries are matched by address, so entry must point into catalog.getEntries(); a copy never
    // matches and leaves nothing selected.
    for (std::size_t row = 0; row < shown.size(); ++row)
        if (entry != nullptr && &catalog.getEntries()[static_cast<std::size_t> (shown[row])] == entry)
        {
            list.selectRow (static_cast<int> (row));
            updateButtons();
            return;
        }
    list.deselectAllRows();
    updateButtons();
}

const PresetCatalog::Entry* PresetBrowser::selectedEntry() const
{
    const auto row = list.getSelectedRow();
    // Both the row and the index it maps to are range-checked, so a stale row or index gives
    // nullptr instead of reading outside either vector.
    if (! juce::isPositiveAndBelow (row, static_cast<int> (shown.size())))
        return nullptr;
    const auto index = shown[static_cast<std::size_t> (row)];
    return juce::isPositiveAndBelow (index, static_cast<int> (catalog.getEntries().size())) ? &catalog.getEntries()[static_cast<std::size_t> (index)] : nullptr;
}

// Factory presets cannot be renamed or deleted; askToRename and askToDelete check the same before
// opening a dialog.
void PresetBrowser::updateButtons()
{
    const auto* entry = selectedEntry();
    const auto isUser = entry != nullptr && ! entry->isFactory();
    renameButton.setEnabled (isUser);
    deleteButton.setEnabled (isUser);
}

// One line per shown row, e.g. "Warm Pad *\tPads [star]" for a loaded, modified favourite named
// Warm Pad in category Pads; the asterisk needs both isLoaded and isModified.
juce::StringArray PresetBrowser::rowTexts() const
{
    juce::StringArray texts;
    for (const auto index : shown)
    {
        const auto& entry = catalog.getEntries()[static_cast<std::size_t> (index)];
        const auto modified = isLoaded != nullptr && isLoaded (entry) && isModified != nullptr && isModified();
        texts.add (entry.name + (modified ? " *" : "") + "\t" + entry.category + (catalog.isFavourite (entry) ? " [star]" : ""));
    }
    return texts;
}

void PresetBrowser::loadSelected()
{
    if (const auto* entry = selectedEntry())
    {
        // A copy, since close() runs onClosed before onLoad; onLoad gets the entry by value rather
        // than a pointer into the catalog.
        const auto chosen = *entry;
        close();
        if (onLoad != nullptr)
            onLoad (chosen);
    }
}

void PresetBrowser::toggleFavourite (int row)
{
    if (! juce::isPositiveAndBelow (row, static_cast<int> (shown.size())))
        return;
    const auto& entry = catalog.getEntries()[static_cast<std::size_t> (shown[static_cast<std::size_t> (row)])];
    // A failed setFavourite is reported on the notice line; on success the catalog's own notice
    // replaces it.
    if (! catalog.setFavourite (entry, ! catalog.isFavourite (entry)))
        showNotice ("The favourites could not be saved.");
    else
        showNotice (catalog.getNotice());
    updateRows();
}

juce::Result PresetBrowser::renameSelected (const juce::String& newName)
{
    const auto* entry = selectedEntry();
    if (entry == nullptr)
        return juce::Result::fail ("Nothing is selected.");
    // The catalog is listed again by a rename: the rows are found again by their names.
    const auto from = entry->file;
    // entry is not read after catalog.rename: the old file and key are copied first.
    const auto keep = entry->favouriteKey();
    juce::File to;
    const auto result = catalog.rename (*entry, newName, to);
    showNotice (result.wasOk() ? juce::String() : result.getErrorMessage());
    if (! result.wasOk())
    {
        // On failure the original preset is selected again by its old key.
        updateRows (keep);
        return result;
    }
    if (onRenamed != nullptr)
        onRenamed (from, to);
    // A scratch entry holding only the new file's base name gives the key the renamed preset is
    // listed under: a file named Dark Pad plus extension yields the name "Dark Pad".
    PresetCatalog::Entry renamed;
    renamed.name = to.getFileNameWithoutExtension();
    updateRows (renamed.favouriteKey());
    return result;
}

juce::Result PresetBrowser::deleteSelected()
{
    const auto* entry = selectedEntry();
    if (entry == nullptr)
        return juce::Result::fail ("Nothing is selected.");
    const auto keep = entry->favouriteKey();
    const auto result = catalog.remove (*entry);
    showNotice (result.wasOk() ? juce::String() : result.getErrorMessage());
    // keep is the deleted preset's key: when nothing matches it any more the first shown row is
    // selected, and after a failure the same row stays selected.
    updateRows (keep);
    return result;
}

void PresetBrowser::askToRename()
{
    const auto* entry = selectedEntry();
    if (entry == nullptr || entry->isFactory())
        return;

    auto* dialog = new juce::AlertWindow ("Rename preset", "New name for \"" + entry->name + "\":", juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor ("name", entry->name);
    dialog->addButton ("Rename", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // The SafePointer becomes null if the browser is deleted while the dialog is open, and the
    // callback then does nothing.
    juce::Component::SafePointer<PresetBrowser> safeThis (this);
    // Result 1 is the Rename button (also Return); renameSelected acts on the row selected when
    // the dialog closes, with the text of the editor named "name"; the window is deleted when
    // dismissed.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create ([safeThis, dialog] (int choice)
                                                                        {
        if (safeThis != nullptr && choice == 1)
            safeThis->renameSelected (dialog->getTextEditorContents ("name")); }),
                             true);
}

void PresetBrowser::askToDelete()
{
    const auto* entry = selectedEntry();
    if (entry == nullptr || entry->isFactory())
        return;

    juce::Component::SafePointer<PresetBrowser> safeThis (this);
    const auto options = juce::MessageBoxOptions()
                             .withIconType (juce::MessageBoxIconType::WarningIcon)
                             .withTitle ("Delete preset")
                             .withMessage ("Delete \"" + entry->name + "\"? Its file goes to the trash.")
                             .withButton ("Delete")
                             .withButton ("Cancel")
                             .withAssociatedComponent (this);
    // The first button, Delete, reports 1 and the last, Cancel, 0, so only Delete calls
    // deleteSelected on the row selected at that moment.
    juce::AlertWindow::showAsync (options, [safeThis] (int choice)
                                  {
        if (safeThis != nullptr && choice == 1)
            safeThis->deleteSelected(); });
}

void PresetBrowser::showNotice (const juce::String& text) { notice.setText (text, juce::dontSendNotification); }

// Every colour comes from this component's palette, so a change of palette recolours the children
// here and the rows on their next paint.
void PresetBrowser::lookAndFeelChanged()
{
    const auto& colours = paletteOf (*this);
    search.setColour (juce::TextEditor::backgroundColourId, colours.surface);
    search.setColour (juce::TextEditor::textColourId, colours.text);
    search.setColour (juce::TextEditor::outlineColourId, colours.outline);
    search.setColour (juce::TextEditor::focusedOutlineColourId, colours.accent);
    search.setColour (juce::CaretComponent::caretColourId, colours.text);
    search.setTextToShowWhenEmpty ("Search presets", colours.textDim);
    search.setFont (veltrane::typography::preset());
    list.setColour (juce::ListBox::backgroundColourId, colours.panelAlt);
    list.setColour (juce::ListBox::outlineColourId, colours.outline);
    notice.setColour (juce::Label::textColourId, colours.textDim);
    repaint();
}

// Lays out inside panel, not the whole component: a panel 400 wide leaves 380 after the margin,
// the toggle takes 150 and a gap 8, so search is 222 wide; Delete and Rename take 80 each at the
// bottom right, the notice the rest, and the list the height between the rows.
void PresetBrowser::resized()
{
    auto area = panel.reduced (margin);
    auto top = area.removeFromTop (searchHeight);
    favouritesFirst.setBounds (top.removeFromRight (150));
    top.removeFromRight (8);
    search.setBounds (top);
    area.removeFromTop (8);
    auto bottom = area.removeFromBottom (buttonHeight);
    deleteButton.setBounds (bottom.removeFromRight (80));
    bottom.removeFromRight (8);
    renameButton.setBounds (bottom.removeFromRight (80));
    bottom.removeFromRight (8);
    notice.setBounds (bottom);
    area.removeFromBottom (8);
    list.setBounds (area);
}

void PresetBrowser::paint (juce::Graphics& g)
{
    const auto& colours = paletteOf (*this);
    // The scrim covers the whole component and only the rounded panel is drawn over it, matching
    // mouseDown, which closes on clicks outside panel.
    g.fillAll (fixedColours::browserScrim);
    g.setColour (colours.panel);
    g.fillRoundedRectangle (panel.toFloat(), 8.0f);
    g.setColour (colours.outline);
    g.drawRoundedRectangle (panel.toFloat().reduced (0.5f), 8.0f, 1.0f);
}

// Rows outside shown draw nothing; the selected, loaded and favourite states each change the
// drawing independently.
void PresetBrowser::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool selected)
{
    if (! juce::isPositiveAndBelow (row, static_cast<int> (shown.size())))
        return;
    const auto& colours = paletteOf (*this);
    const auto& entry = catalog.getEntries()[static_cast<std::size_t> (shown[static_cast<std::size_t> (row)])];
    const auto loaded = isLoaded != nullptr && isLoaded (entry);

    if (selected)
    {
        // A tint of the accent: the raised surface is too close to the list in the light theme.
        g.setColour (colours.accent.withAlpha (0.18f));
        g.fillRect (0, 0, width, height);
    }

    if (catalog.isFavourite (entry))
    {
        g.setColour (colours.accent);
        g.fillPath (starShape);
    }
    else
    {
        g.setColour (colours.textDim);
        g.strokePath (starShape, juce::PathStrokeType (1.2f));
    }

    const auto modified = loaded && isModified != nullptr && isModified();
    g.setFont (loaded ? loadedRowFont : rowFont);
    // The text area runs from 4 px right of the star column to 8 px before the row's edge; the
    // category is right-aligned in it, and the name, confined to its left part less 110 px, gets
    // an ellipsis when too long.
    const auto textArea = juce::Rectangle<int> (starWidth + 4, 0, width - starWidth - 12, height);
    g.setColour (colours.textDim);
    g.drawText (entry.category, textArea, juce::Justification::centredRight, false);
    g.setColour (loaded ? colours.accent : colours.text);
    g.drawText (entry.name + (modified ? " *" : ""), textArea.withTrimmedRight (110), juce::Justification::centredLeft, true);
}

// Only clicks in the star column act here, toggling the favourite; the list itself handles
// selection on any click.
void PresetBrowser::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    if (e.x < starWidth)
        toggleFavourite (row);
}

// Double-clicks in the star column do not load, so two quick clicks on a star just toggle it
// twice.
void PresetBrowser::listBoxItemDoubleClicked (int row, const juce::MouseEvent& e)
{
    if (e.x >= starWidth)
    {
        list.selectRow (row);
        loadSelected();
    }
}

void PresetBrowser::returnKeyPressed (int) { loadSelected(); }

void PresetBrowser::selectedRowsChanged (int) { updateButtons(); }

bool PresetBrowser::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // The search field keeps the focus while Up and Down move through the list.
    const auto code = key.getKeyCode();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::downKey || code == juce::KeyPress::pageUpKey || code == juce::KeyPress::pageDownKey)
    {
        // A page is one row fewer than fit in the list, at least one: a 300-px list with 30-px
        // rows pages by 9.
        const auto pageRows = juce::jmax (1, list.getHeight() / rowHeight - 1);
        const auto step = code == juce::KeyPress::upKey ? -1 : code == juce::KeyPress::downKey ? 1
                                                           : code == juce::KeyPress::pageUpKey ? -pageRows
                                                                                               : pageRows;
        // The target is clamped to the first and last rows: with nothing selected (row -1), Down
        // selects row 0 and Up also gives row 0.
        const auto row = juce::jlimit (0, juce::jmax (0, getNumRows() - 1), list.getSelectedRow() + step);
        list.selectRow (row);
        return true;
    }
    if (code == juce::KeyPress::escapeKey)
    {
        close();
        return true;
    }
    return false;
}

// Keys reaching the browser itself take the same path as those from its children.
bool PresetBrowser::keyPressed (const juce::KeyPress& key) { return keyPressed (key, this); }

void PresetBrowser::mouseDown (const juce::MouseEvent& e)
{
    // A click on the dimmed window around the panel closes the browser.
    if (! panel.contains (e.getPosition()))
        close();
}
