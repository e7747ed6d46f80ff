#pragma once

#include "LibrarianFileTreeLookAndFeel.h"
#include "LibraryFolderList.h"

class PanelLibrarian;

// The library's folder tree: folders only, every folder open, rows drawn with the folder image. Its rows come from
// the folder list in one piece once the list's thread has walked the library; until then the rows shown stay.
// Presets dragged from the preset table are moved into the folder under the pointer (copied with Alt held),
// hardware slots and preset files from the desktop are copied there; a file of the same name is never replaced, the
// copy takes the next free copy name. Hovering a drag over a folder shows that folder's presets.
class FileTreeBrowser : public juce::TreeView // (already a drag-and-drop and file-drop target)
{
public:
    explicit FileTreeBrowser (LibraryFolderList& list);
    ~FileTreeBrowser() override;

    // Told when a folder is selected or clicked.
    void addListener (juce::FileBrowserListener* listener) { listeners.add (listener); }
    void removeListener (juce::FileBrowserListener* listener) { listeners.remove (listener); }

    juce::File getSelectedFile (int index = 0) const;
    // Makes the folder the only selected one, when it has a row (and tells the listeners).
    void setSelectedFile (const juce::File& folder);
    void deselectAllFiles() { clearSelectedItems(); }

    void setItemHeight (int newHeight);
    int getItemHeight() const noexcept { return itemHeight; }

    void mouseEnter (const juce::MouseEvent&) override {}
    void mouseExit (const juce::MouseEvent&) override {}
    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;
    void resized() override;

    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;

    void setItemUseSpecialHighlightColor (bool on);
    void setIsDraggedOverBackground (bool on);
    bool isDraggedOverBackground() const noexcept { return backgroundHighlight; }

    // The tree row of the folder at a height (relative to the tree), or -1.
    int folderRowAt (int y) const;
    // Makes the folder at a height the only selected one (the preset table follows); none when there is no folder.
    void selectFolderAt (int y);

    // The drops themselves, with the row they landed on (-1: not on a folder) and whether Alt was held.
    void dropDescription (const juce::String& description, int row, bool copy);
    void dropFiles (const juce::StringArray& paths, int row);

    int dropRow = -1;

private:
    class FolderItem;
    PanelLibrarian* findPage() const;
    juce::File destinationFor (int row) const;
    // Puts the list's rows in place of the shown ones, in one step.
    void showFolders();

    bool backgroundHighlight = false;
    int itemHeight = 22;
    LibraryFolderList* folderList = nullptr;
    juce::ListenerList<juce::FileBrowserListener> listeners;
    LibrarianFileTreeLookAndFeel look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileTreeBrowser)
};
