#pragma once

#include "DragAndDropTableListBox.h"

#include <array>

class PluginAudioProcessor;
class PanelLibrarian;
class HardwareSync;
class SysexReader;

// The table of the instrument's 256 hardware slots, mirrored in the "Hardware bank" folder: one row per mirror
// file, its slot as "Bxx-Pyy" and its preset's name. A double click or Return loads the slot and selects it on the
// instrument; "Rename" in the row's menu or an Alt-click renames it; rows are dragged onto other rows (swapped),
// onto the preset table and the folders, and library presets dropped here are copied over slots. The mirror and
// the link with the instrument live in the page's HardwareSync; this table shows them and passes gestures on.
class HardwareBank : public juce::Component, public DragAndDropTableListBoxModel
{
public:
    HardwareBank (PluginAudioProcessor* processor, PanelLibrarian* owner);
    ~HardwareBank() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The table.
    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
    void cellClicked (int row, int column, const juce::MouseEvent& event) override;
    void cellDoubleClicked (int row, int column, const juce::MouseEvent& event) override;
    void returnKeyPressed (int row) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& selectedRows) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int row) override;
    void itemDragEnter (const juce::DragAndDropTarget::SourceDetails& details, int row) override;
    void itemDragMove (const juce::DragAndDropTarget::SourceDetails&, int) override {}
    void itemDragExit (const juce::DragAndDropTarget::SourceDetails& details, int row) override;
    int getColumnAutoSizeWidth (int columnId) override;
    void selectedRowsChanged (int lastRowSelected) override;

    // The mirror operations other parts of the editor call.
    // Rescans the mirror folder and rebuilds the table.
    void reloadFolder();
    // Loads a slot's mirror file into the editor without sending it and marks the slot active (any thread).
    void loadHardwarePreset (int slot);
    // Selects a slot on the instrument: bank select and program change.
    void sendProgramChange (int slot);
    // Renames a row's preset and writes it back.
    void setPresetName (int row, juce::String name);
    // Stores whether a slot changed since the last sync (kept in the mirror and the preferences at once).
    void setRowModified (int slot, bool modified);
    void panelLibrarianAutoSync();
    juce::String getPresetName (int row) const;

    // The row of the file the editor has loaded.
    bool rowMatchLoadedFile (int row) const;
    // The row showing the active slot, or -1.
    int getActiveTableRow() const;
    // Shows the active slot's row.
    void scrollToActiveRow();

    // The connection state over the table.
    void showStatus (bool visible, const juce::String& text);

    class ValueCustomComponent;
    void enterEditing (ValueCustomComponent* cell);
    void exitEditing();

    // Keeps the row under a drag in view near the table's edges.
    class ScrollIfNeeded : public juce::Timer
    {
    public:
        explicit ScrollIfNeeded (HardwareBank& t)
            : table (t) {}
        void timerCallback() override;
        int steps = 0;

    private:
        HardwareBank& table;
    };

    static constexpr int numSlots = 256;
    static constexpr int designWidth = 480;

    PluginAudioProcessor* processor = nullptr;
    PanelLibrarian* panelLibrarian = nullptr;
    juce::File bankFolder;
    int activeRow = -1; // the slot last loaded or selected
    // What callers marked; the flags that count are the mirror's (setRowModified keeps both).
    std::array<bool, numSlots> rowModified {};

    std::unique_ptr<DragAndDropTableListBox> listBox;
    // Drawn over the list while the instrument is not reachable: "HARDWARE DISCONNECTED".
    std::unique_ptr<juce::Label> statusLabel;
    std::unique_ptr<ScrollIfNeeded> scroller;
    juce::Font tableFont;

private:
    HardwareSync& sync() const;
    void loadAndSelect (int row);
    // Rebuilds the table from the mirror's rows as they stand; the selectors refill.
    void showMirrorRows();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HardwareBank)
};

// One cell of the bank table: a label that shows the slot or the name and opens for renaming.
class HardwareBank::ValueCustomComponent : public juce::Component, public juce::Label::Listener, private juce::Timer
{
public:
    explicit ValueCustomComponent (HardwareBank& owner);
    ~ValueCustomComponent() override;

    void resized() override;
    void labelTextChanged (juce::Label*) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void setRowAndColumn (int row, int column);

    int row = -1, column = -1;
    juce::Label label;

private:
    void timerCallback() override;

    HardwareBank& table;
};
