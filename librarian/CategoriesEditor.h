#pragma once

#include "CategoryFile.h"
#include "DragAndDropTableListBox.h"

class PanelLibrarian;

// The categories editor: one row per entry of the category file, renamed by its menu, an Alt-click or a double
// click. A rename rewrites the file (only the renamed entry changes) and the library table shows the new name.
// Rows are dragged onto the hardware bank; nothing can be dropped here.
class CategoriesEditor : public juce::Component, public DragAndDropTableListBoxModel
{
public:
    explicit CategoriesEditor (PanelLibrarian* owner);
    ~CategoriesEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    int getNumRows() override { return numRows; }
    void paintRowBackground (juce::Graphics&, int, int, int, bool) override {}
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& selectedRows) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails&, int) override {}
    void cellClicked (int row, int column, const juce::MouseEvent& event) override;
    void cellDoubleClicked (int row, int column, const juce::MouseEvent& event) override;

    void loadData (const juce::File& file);
    void reload() { loadData (categoryFile); }
    // Renames the entry tagged `tag` and rewrites the file; reloads in every case. While the file cannot be read the
    // rows are the default categories: a rename then keeps the old file aside and writes the defaults in its place.
    void changeName (int tag, const juce::String& newName);
    void reloadPresetsDisplay();
    juce::String getName (int row) const;
    juce::String getTag (int row) const;

    class LabelCustomComponent;
    LabelCustomComponent* getCell (int row) const;

    PanelLibrarian* owner = nullptr;
    std::unique_ptr<DragAndDropTableListBox> table;
    juce::File categoryFile;

private:
    void tellLater (const juce::String& text);

    dizoda::categories::Document document;
    juce::String fileProblem; // why the file could not be read; empty when it was
    int numRows = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CategoriesEditor)
};

// A cell: the category's name, editable.
class CategoriesEditor::LabelCustomComponent : public juce::Component, private juce::Label::Listener
{
public:
    explicit LabelCustomComponent (CategoriesEditor& owner);
    ~LabelCustomComponent() override;

    void resized() override { label.setBounds (getLocalBounds()); }
    void setRowAndColumn (int row, int column);

    juce::Label label;
    int row = -1, column = -1;

private:
    void labelTextChanged (juce::Label*) override;
    CategoriesEditor& owner;
};
