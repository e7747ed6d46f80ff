/*
 * Shows the library's folders as tree rows, tells file-browser listeners about clicks and
 * selections, and places dropped presets in folders on disk. The rows are rebuilt from the folder
 * list at construction and again whenever its onListed callback fires. While a drag hovers, the
 * folder under the pointer becomes the selection, and a drop then reads its destination back from
 * that selection. Drops work through the page that holds the tree: files are placed first, then
 * the preset table is reloaded and the drag highlights are cleared, and failures are gathered into
 * one message.
 */
#include "FileTreeBrowser.h"

#include "DragDescription.h"
#include "EditorDialogs.h"
#include "HardwareBank.h"
#include "LibraryFiles.h"
#include "PanelLibrarian.h"
#include "PresetsDisplay.h"

namespace library = dizoda::library;

namespace
{
const juce::Colour lightCoral (240, 128, 128);
const juce::Colour lightYellow (255, 255, 224);
} // namespace

//==============================================================================
// One folder's row.
class FileTreeBrowser::FolderItem : public juce::TreeViewItem
{
public:
    FolderItem (FileTreeBrowser& tree, juce::File folderShown) : owner (tree), folder (std::move (folderShown)) {}

    bool mightContainSubItems() override { return true; }
    // The full path keeps folders of the same name in different branches apart.
    juce::String getUniqueName() const override { return folder.getFullPathName(); }
    int getItemHeight() const override { return owner.getItemHeight(); }
    juce::String getAccessibilityName() override { return folder.getFileName(); }

    void paintItem (juce::Graphics& g, int width, int height) override
    {
        owner.look.drawFolderRow (g, width, height, folder.getFileName(), isSelected(), owner);
    }

    // A listener may rebuild the rows (and so delete this item): the folder is copied first, and no listener is
    // called once the tree itself is gone.
    void itemClicked (const juce::MouseEvent& event) override
    {
        const auto f = folder;
        juce::Component::BailOutChecker checker (&owner);
        owner.listeners.callChecked (checker, [&] (juce::FileBrowserListener& l) { l.fileClicked (f, event); });
    }

    void itemDoubleClicked (const juce::MouseEvent& event) override
    {
        // The base class folds or unfolds the row here, before the listeners are told.
        juce::TreeViewItem::itemDoubleClicked (event);
        const auto f = folder;
        juce::Component::BailOutChecker checker (&owner);
        owner.listeners.callChecked (checker, [&] (juce::FileBrowserListener& l) { l.fileDoubleClicked (f); });
    }

    void itemSelectionChanged (bool) override
    {
        // The callback carries no folder, so a listener has to ask the tree through
        // getSelectedFile.
        juce::Component::BailOutChecker checker (&owner);
        owner.listeners.callChecked (checker, [] (juce::FileBrowserListener& l) { l.selectionChanged(); });
    }

    FileTreeBrowser& owner;
    const juce::File folder;
};

//==============================================================================
FileTreeBrowser::FileTreeBrowser (LibraryFolderList& list)
    : folderList (&list)
{
    setLookAndFeel (&look);
    setColour (juce::DirectoryContentsDisplayComponent::textColourId, juce::Colour (140, 140, 140));
    setRootItemVisible (false);
    setSize (600, 400);
    setOpenCloseButtonsVisible (false);
    setInterceptsMouseClicks (false, true);
    // The callback captures this, so the destructor has to clear it. The direct call that follows
    // shows the folders the list already holds instead of waiting for the next callback.
    folderList->onListed = [this] { showFolders(); };
    showFolders();
}

FileTreeBrowser::~FileTreeBrowser()
{
    folderList->onListed = nullptr;
    // A tree view does not delete its root item by itself. The rows refer to this object's
    // members, so they go while those members still exist.
    deleteRootItem();
    // The look is a member and is destroyed before the TreeView base, which must not be left
    // pointing at it.
    setLookAndFeel (nullptr);
}

void FileTreeBrowser::showFolders()
{
    // The new rows are made apart from the tree, which then takes them at once: the tree is laid out once, not once
    // for every row, and never shows half of one list and half of another.
    auto root = std::make_unique<FolderItem> (*this, folderList->getDirectory());
    // The chain of open ancestors: the root at index 0, then the last item added at each depth. It
    // works because the list gives a folder before its subfolders.
    std::vector<juce::TreeViewItem*> parents { root.get() };

    for (const auto& row : folderList->getFolders())
    {
        auto* item = new FolderItem (*this, row.folder);
        // Cuts the chain back so that its last entry is the new row's parent. After A at depth 1
        // the chain is root, A; a row at depth 2 keeps both and goes under A, and a following row
        // at depth 1 cuts it to the root. The limits keep the root in place and attach a row that
        // skips a level, say depth 3 here, to A.
        parents.resize ((size_t) juce::jlimit (1, (int) parents.size(), row.depth));
        parents.back()->addSubItem (item);
        parents.push_back (item);
    }

    // The selected state lives in the items, so it goes with the old rows. The tree gets the new
    // root as a bare pointer, which the next deleteRootItem call frees.
    deleteRootItem();
    setRootItem (root.release());
}

juce::File FileTreeBrowser::getSelectedFile (int index) const
{
    // An index without a selected row gives a null item, the cast fails, and the caller gets an
    // empty File.
    if (auto* item = dynamic_cast<const FolderItem*> (getSelectedItem (index)))
        return item->folder;

    return {};
}

void FileTreeBrowser::setSelectedFile (const juce::File& target)
{
    // Down the branch that holds the folder; a folder without a row changes nothing.
    auto* item = dynamic_cast<FolderItem*> (getRootItem());

    // Each pass goes one level down, to the child that is the target or contains it. For a target
    // A/B the first pass finds A and the second B; when no child fits, item stays null and the
    // loop ends.
    while (item != nullptr && item->folder != target)
    {
        auto* parent = item;
        item = nullptr;

        for (int i = 0; i < parent->getNumSubItems() && item == nullptr; ++i)
            if (auto* child = dynamic_cast<FolderItem*> (parent->getSubItem (i)); child != nullptr && (child->folder == target || target.isAChildOf (child->folder)))
                item = child;
    }

    // The root row is hidden, so asking for the library folder itself selects nothing.
    if (item != nullptr && item != getRootItem())
        item->setSelected (true, true);
}

void FileTreeBrowser::setItemHeight (int newHeight)
{
    if (itemHeight != newHeight)
    {
        // Rows read this value through getItemHeight, so the tree has to be laid out again after a
        // change. An unchanged height skips that work, as resized calls this each time.
        itemHeight = newHeight;

        if (auto* root = getRootItem())
            root->treeHasChanged();
    }
}

void FileTreeBrowser::mouseDown (const juce::MouseEvent&) { deselectAllFiles(); }

void FileTreeBrowser::paint (juce::Graphics& g)
{
    juce::TreeView::paint (g);

    if (backgroundHighlight)
        g.fillAll (lightCoral.withAlpha (0.2f));
}

void FileTreeBrowser::resized()
{
    juce::TreeView::resized();

    // Rows are 27 pixels high at a width of 336 and scale with it: a width of 600 gives 48, a
    // width of 168 gives 13. The width test avoids a division by zero, and a row never gets lower
    // than one pixel.
    if (getWidth() > 0)
        setItemHeight (juce::jmax (1, (int) (27.0f / (336.0f / (float) getWidth()))));
}

void FileTreeBrowser::setItemUseSpecialHighlightColor (bool on)
{
    // Coral marks a drag in progress and yellow is the usual highlight; the drag-enter, drag-exit
    // and drop handlers switch between them.
    look.setColour (juce::DirectoryContentsDisplayComponent::highlightColourId, (on ? lightCoral : lightYellow).withAlpha (0.2f));
    repaint();
}

void FileTreeBrowser::setIsDraggedOverBackground (bool on)
{
    backgroundHighlight = on;
    repaint();
}

int FileTreeBrowser::folderRowAt (int y) const
{
    if (auto* item = getItemAt (y))
        return item->getRowNumberInTree();

    return -1;
}

void FileTreeBrowser::selectFolderAt (int y)
{
    // Drag moves arrive continuously, so a folder that is already the only selected one is left
    // alone and the listeners are not told again.
    if (auto* item = getItemAt (y))
        if (! item->isSelected() || getNumSelectedItems() != 1)
            item->setSelected (true, true, juce::sendNotification);
}

PanelLibrarian* FileTreeBrowser::findPage() const { return findParentComponentOfClass<PanelLibrarian>(); }

juce::File FileTreeBrowser::destinationFor (int row) const
{
    const auto selected = getSelectedFile (0);

    // The row only tells whether the drop hit a folder; the folder itself is the selected one,
    // which the drag moves have set. A row of -1 gives the library folder even when something is
    // still selected.
    if (row < 0 || ! selected.isDirectory())
        return folderList->getDirectory();

    return selected;
}

//==============================================================================
void FileTreeBrowser::fileDragEnter (const juce::StringArray&, int, int) { setItemUseSpecialHighlightColor (true); }

void FileTreeBrowser::fileDragMove (const juce::StringArray&, int, int y) { selectFolderAt (y); }

void FileTreeBrowser::fileDragExit (const juce::StringArray&) { setItemUseSpecialHighlightColor (false); }

void FileTreeBrowser::itemDragEnter (const SourceDetails&) { setItemUseSpecialHighlightColor (true); }

void FileTreeBrowser::itemDragMove (const SourceDetails& details) { selectFolderAt (details.localPosition.y); }

void FileTreeBrowser::itemDragExit (const SourceDetails&) { setItemUseSpecialHighlightColor (false); }

void FileTreeBrowser::itemDropped (const SourceDetails& details)
{
    // Alt is read at the moment of the drop, so pressing or releasing it during the drag still
    // changes the choice between copy and move.
    dropDescription (details.description.toString(), folderRowAt (details.localPosition.y), juce::ModifierKeys::currentModifiers.isAltDown());
    setMouseCursor (juce::MouseCursor::NormalCursor);
}

void FileTreeBrowser::filesDropped (const juce::StringArray& files, int, int y) { dropFiles (files, folderRowAt (y)); }

//==============================================================================
void FileTreeBrowser::dropDescription (const juce::String& description, int row, bool copy)
{
    dropRow = row;
    auto* page = findPage();

    if (page == nullptr || page->hardwareBank == nullptr || page->presetsDisplay == nullptr)
        return;

    auto& table = *page->presetsDisplay;
    const auto kind = dizoda::drag::kindOf (description);
    juce::StringArray failed;

    if (kind == dizoda::drag::Kind::presets)
    {
        const auto destination = destinationFor (row);

        for (const auto& path : dizoda::drag::presetPaths (description))
        {
            const juce::File file (path);
            const auto placed = copy ? library::copyIntoFolder (file, destination, file.getFileName()) : library::moveIntoFolder (file, destination);

            // An empty File means this preset was not placed. The loop goes on with the others,
            // and the names end up in one message.
            if (placed == juce::File())
                failed.add (file.getFileName());
        }
    }
    else if (kind == dizoda::drag::Kind::hardwareBank)
    {
        const auto selected = getSelectedFile (0);
        const auto destination = selected.isDirectory() ? selected : table.libraryRoot;
        auto& mirror = page->getSync().getMirror();

        for (int slot : dizoda::drag::hardwareRows (description))
            if (const auto source = mirror.getSlotFile (slot); source.existsAsFile() && library::copySlotInto (source, destination) == juce::File())
                failed.add (source.getFileName());
    }

    // A drop ends a drag without a drag-exit call, so the highlights are taken back here, after
    // the files are in place for the reload to find.
    table.bankDragHighlight = false;
    table.repaint();
    table.reload();
    setItemUseSpecialHighlightColor (false);

    if (! failed.isEmpty())
        if (auto& show = page->getDialogs().showMessage)
            show ("Error", "Could not place " + failed.joinIntoString (", ") + " in the folder.", {});
}

void FileTreeBrowser::dropFiles (const juce::StringArray& paths, int row)
{
    dropRow = row;
    auto* page = findPage();

    if (page == nullptr || page->presetsDisplay == nullptr)
        return;

    const auto destination = destinationFor (row);
    juce::StringArray refused;

    for (const auto& path : paths)
    {
        const juce::File file (path);

        // The tree accepts the drag of any file, so the checks are made here. They run in order
        // and stop at the first failure: only a file with the right extension, in either case,
        // that also decodes is copied.
        if (! file.getFileExtension().equalsIgnoreCase (".syx") || ! library::decodesAsPreset (file)
            || library::copyIntoFolder (file, destination, file.getFileName()) == juce::File())
            refused.add (file.getFileName());
    }

    auto& table = *page->presetsDisplay;
    table.bankDragHighlight = false;
    table.repaint();
    table.reload();
    folderList->refresh();
    setItemUseSpecialHighlightColor (false);

    if (! refused.isEmpty())
        if (auto& show = page->getDialogs().showMessage)
            show ("Error", "Only Dizoda preset files (.syx, 756 bytes) can be added to the library. Not added: " + refused.joinIntoString (", ") + ".", {});
}
