#pragma once

#include "LibrarianFileTreeLookAndFeel.h"

class PanelLibrarian;

// The library's folder tree: folders only, every folder open, rows drawn with the folder image. Presets dragged
// from the preset table are moved into the folder under the pointer (copied with Alt held), hardware slots and
// preset files from the desktop are copied there; a file of the same name is never replaced, the copy takes the
// next free copy name. Hovering a drag over a folder shows that folder's presets.
class FileTreeBrowser : public juce::FileTreeComponent // (a TreeView: already a drag-and-drop and file-drop target)
{
public:
    explicit FileTreeBrowser (juce::DirectoryContentsList& list);
    ~FileTreeBrowser() override;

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
    PanelLibrarian* findPage() const;
    juce::File destinationFor (int row) const;

    bool backgroundHighlight = false;
    juce::DirectoryContentsList* folderList = nullptr;
    LibrarianFileTreeLookAndFeel look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FileTreeBrowser)
};
