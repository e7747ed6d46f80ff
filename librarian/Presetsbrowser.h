#pragma once

#include "FileTreeBrowser.h"
#include "LibraryFiles.h"
#include "LibraryFolderList.h"

class PluginAudioProcessor;
class PanelLibrarian;

// The library's folder browser: the folders of "Presets Library" as a tree, listed by a thread of its own.
// Selecting a folder shows its presets in the preset table and is remembered under "LibrarianBrowserFolder"; the
// folders' menu creates, renames, reveals and deletes folders ("Factory Presets" and "User" cannot be deleted) and
// pastes copied presets.
class Presetsbrowser : public juce::Component,
                       public juce::FileBrowserListener,
                       public juce::DragAndDropContainer,
                       public juce::DragAndDropTarget,
                       public juce::FileDragAndDropTarget
{
public:
    Presetsbrowser (PluginAudioProcessor* processor, PanelLibrarian* owner);
    ~Presetsbrowser() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void paint (juce::Graphics&) override {}
    void resized() override;

    bool isInterestedInDragSource (const SourceDetails&) override { return true; }
    void itemDragEnter (const SourceDetails& details) override;
    void itemDragExit (const SourceDetails& details) override;
    void itemDragMove (const SourceDetails& details) override;
    void itemDropped (const SourceDetails& details) override;
    bool isInterestedInFileDrag (const juce::StringArray&) override { return true; }
    void fileDragEnter (const juce::StringArray& files, int x, int y) override;
    void fileDragExit (const juce::StringArray& files) override;
    void fileDragMove (const juce::StringArray& files, int x, int y) override;
    void filesDropped (const juce::StringArray& files, int x, int y) override;

    void selectionChanged() override;
    void fileClicked (const juce::File& file, const juce::MouseEvent& event) override;
    void fileDoubleClicked (const juce::File&) override {}
    void browserRootChanged (const juce::File&) override {}

    // The menu of a folder row, and what its items do.
    juce::PopupMenu buildFolderMenu (const juce::File& folder) const;
    void folderMenuChosen (const juce::File& folder, int item);
    // Renames a folder inside its parent; refused with a message when the name is taken or unusable.
    void renameFolder (const juce::File& folder, const juce::String& typedName);
    // Shows the folder stored under "LibrarianBrowserFolder" once the list is loaded; false while still loading.
    bool reselectRememberedFolder();

    static bool isProtectedFolder (const juce::File& folder);

    // The tree's folders: each real folder of the library once, never one behind a link, within the gate's limits.
    // Walked on the list thread, so the message thread never walks a loop or thousands of folders.
    juce::TimeSliceThread thread { "thread" };
    LibraryFolderList folderList { thread };
    std::unique_ptr<FileTreeBrowser> tree;
    PanelLibrarian* panelLibrarian = nullptr;
    PluginAudioProcessor* processor = nullptr;
    juce::File libraryRoot;

private:
    void reapplySort();
    int reselectAttempts = 0;
    void alert (const juce::String& title, const juce::String& text);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Presetsbrowser)
};
