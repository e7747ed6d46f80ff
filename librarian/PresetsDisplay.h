#pragma once

#include "ComboboxGothamBookFont.h"
#include "DragAndDropTableListBox.h"
#include "LibraryFiles.h"

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

class PluginAudioProcessor;
class PanelLibrarian;
class SysexReader;

// The library's preset table: one row per preset file of the shown folder (and of its sub-folders when the page's
// switch says so), with the preset's category and name. A double click or Return loads the preset into the editor
// and the instrument; the cells' menus rename, re-categorise, copy, paste, reveal and delete; hardware slots and
// preset files from the desktop are dropped in. Large folders are read on a thread of their own, so the editor
// stays responsive; a small folder is listed at once.
class PresetsDisplay : public juce::Component, public DragAndDropTableListBoxModel, public juce::MultiTimer
{
public:
    PresetsDisplay (PluginAudioProcessor* processor, PanelLibrarian* owner);
    ~PresetsDisplay() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Shows a folder; a folder that does not exist leaves the rows as they were.
    void loadData (const juce::File& folder);
    // Rescans the shown folder and rebuilds the table.
    void reload();
    // True while a large folder is being read.
    bool isLoading() const noexcept { return scan != nullptr; }

    // The table model.
    int getNumRows() override;
    void paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell (juce::Graphics&, int, int, int, int, bool) override {}
    void sortOrderChanged (int columnId, bool forwards) override;
    juce::Component* refreshComponentForCell (int row, int column, bool selected, juce::Component* existing) override;
    int getColumnAutoSizeWidth (int columnId) override;
    void deleteKeyPressed (int lastRowSelected) override;
    void backgroundClicked (const juce::MouseEvent& event) override;
    void cellClicked (int row, int column, const juce::MouseEvent& event) override;
    void cellDoubleClicked (int row, int column, const juce::MouseEvent& event) override;
    void returnKeyPressed (int lastRowSelected) override;
    void selectedRowsChanged (int lastRowSelected) override;
    juce::var getDragSourceDescription (const juce::SparseSet<int>& selectedRows) override;
    void itemDragEnter (const juce::DragAndDropTarget::SourceDetails& details, int row) override;
    void itemDragMove (const juce::DragAndDropTarget::SourceDetails& details, int row) override;
    void itemDragExit (const juce::DragAndDropTarget::SourceDetails& details, int row) override;
    void itemDropped (const juce::DragAndDropTarget::SourceDetails& details, int row) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;
    void timerCallback (int timerID) override;

    // Rows and the presets behind them. A file id indexes the presets of the last scan, listed or not.
    int getFileId (int row) const;
    juce::File getFile (int fileId) const;
    juce::String getPresetName (int fileId) const;
    int getCategoryId (int fileId) const;
    juce::String getRowAttribute (int row, const juce::String& attribute) const;

    // Renames a preset: the file takes the new name too. A name whose file exists is refused with a message.
    void setPresetName (int fileId, const juce::String& name);
    // Gives a preset another category and writes it back.
    void setCategoryId (int fileId, int category);
    bool rowMatchLoadedFile (int fileId) const;
    // Tells the page (and through it the editor's selectors) that the preset lists changed.
    void presetNameHasChanged();

    // Loads a row's preset into the editor and the instrument.
    void loadRow (int row);
    // Puts the selected rows' files on the table's clipboard.
    void copySelection();
    // Copies the clipboard's files into the shown folder under free names.
    void pastePresets();
    // Asks, then moves the selected rows' files to the trash.
    void deleteSelection();

    // The files of the selected rows, in row order.
    juce::Array<juce::File> getSelectedFiles() const;

    class CategoryColumnCustomComponent;
    class ValueCustomComponent;
    void enterEditing (ValueCustomComponent* cell);
    void exitEditing();
    ValueCustomComponent* getNameCell (int row);
    CategoryColumnCustomComponent* getCategoryCell (int row);

    // Sorts the rows by an attribute, naturally and case ignored.
    struct DataSorter
    {
        juce::String attribute;
        int direction = 1;
        int compareElements (const juce::XmlElement* a, const juce::XmlElement* b) const;
    };

    // Folders with more presets than this are read on the scan thread.
    static constexpr int synchronousLimit = 400;
    // Folders whose listing (with the sub-folders' walk) needs more directory entries than this are listed there too.
    static constexpr int synchronousEntryLimit = 1000;
    static constexpr int reloadTimer = 2;

    PluginAudioProcessor* processor = nullptr;
    PanelLibrarian* panelLibrarian = nullptr;
    std::unique_ptr<DragAndDropTableListBox> table;

    juce::File currentFolder;
    juce::File libraryRoot;
    juce::StringArray copiedFiles;
    juce::SparseSet<int> savedSelection;
    juce::String searchText;
    bool searchSubfolders = false;
    bool bankDragHighlight = false;
    int activeRow = -1;
    // The category names shown: the category file's where it names them.
    juce::StringArray categoryNames;
    juce::Font cellFont;

private:
    class ScanThread;
    void showScan (const juce::File& folder, std::vector<dizoda::library::ListedPreset> listed);
    void applySortFromPage();
    void showMenuForCell (int row, int column, juce::Component* cell);
    void refuseFiles (const juce::StringArray& names);
    void alert (const juce::String& title, const juce::String& text);
    juce::File loadedPresetFile() const;

    std::vector<dizoda::library::ListedPreset> presets;
    juce::XmlElement tableDocument { "TABLE" };
    juce::XmlElement* columns = nullptr;
    juce::XmlElement* data = nullptr;
    int numRows = 0;
    void retireScan();
    std::unique_ptr<ScanThread> scan;
    std::vector<std::unique_ptr<ScanThread>> retiredScans;
    int scanGeneration = 0;
    ComboboxGothamBookFont comboLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetsDisplay)
};

// The category cell: a combo box of the category names.
class PresetsDisplay::CategoryColumnCustomComponent : public juce::Component, private juce::ComboBox::Listener
{
public:
    explicit CategoryColumnCustomComponent (PresetsDisplay& owner);
    ~CategoryColumnCustomComponent() override;

    void resized() override;
    void setRowAndColumn (int row, int column);

    juce::ComboBox comboBox;
    int row = -1, column = -1;

private:
    void comboBoxChanged (juce::ComboBox*) override;
    PresetsDisplay& owner;
};

// The name cell: a label that opens for renaming.
class PresetsDisplay::ValueCustomComponent : public juce::Component, private juce::Label::Listener, private juce::Timer
{
public:
    explicit ValueCustomComponent (PresetsDisplay& owner);
    ~ValueCustomComponent() override;

    void resized() override;
    void setRowAndColumn (int row, int column);

    juce::Label label;
    int row = -1, column = -1;

private:
    void labelTextChanged (juce::Label*) override;
    void editorHidden (juce::Label*, juce::TextEditor&) override;
    void timerCallback() override;
    PresetsDisplay& owner;
};
