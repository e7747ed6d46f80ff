/*
 * Shows the library's folders as a tree and turns clicks, menu choices and drops into work on the
 * preset table, the folders on disk and the remembered folder. A selected folder is loaded into
 * the table and stored in the properties file, from which reselectRememberedFolder later restores
 * it. Menu and dialog answers arrive through callbacks, so these hold a SafePointer and test it
 * before touching the browser. After a rename or a delete, folderList.refresh() has the tree's
 * list read again.
 */
#include "Presetsbrowser.h"

#include "EditorDialogs.h"
#include "LibraryFiles.h"
#include "LibraryOperations.h"
#include "PanelLibrarian.h"
#include "PluginProcessor.h"
#include "PresetsDisplay.h"

namespace library = dizoda::library;

Presetsbrowser::Presetsbrowser (PluginAudioProcessor* p, PanelLibrarian* owner)
    : panelLibrarian (owner), processor (p)
{
    libraryRoot = processor->getDataFolderPaths().presetsLibraryFolder;

    // The library folder may not exist yet; it is made before the list is pointed at it.
    if (! libraryRoot.isDirectory())
        libraryRoot.createDirectory();

    // The tree takes its root from the list when it is built: the list is pointed at the library first.
    folderList.setDirectory (libraryRoot);
    tree = std::make_unique<FileTreeBrowser> (folderList);
    addAndMakeVisible (tree.get());
    thread.startThread (juce::Thread::Priority::low); // below the message thread: the library is walked in the background
    setSize (600, 400);
    tree->addListener (this);
    tree->setDefaultOpenness (true);
    tree->getViewport()->setScrollBarsShown (true, false);
    tree->getViewport()->setScrollBarThickness (14);
    tree->getViewport()->getVerticalScrollBar().setAutoHide (false);
    tree->setColour (juce::TreeView::linesColourId, juce::Colour (245, 245, 245));
    tree->setColour (juce::TreeView::dragAndDropIndicatorColourId, juce::Colour (240, 128, 128).withAlpha (0.2f));

    // The table starts with the whole library. The owner may not have its table yet at this point,
    // in which case nothing is loaded here.
    if (panelLibrarian != nullptr && panelLibrarian->presetsDisplay != nullptr)
        panelLibrarian->presetsDisplay->loadData (libraryRoot);
}

Presetsbrowser::~Presetsbrowser()
{
    // The order matters: the listener goes while the tree still exists, the tree goes before the
    // list it was built on, and the walk is told to stop before the thread is waited for.
    // stopThread waits up to 10 seconds and then ends the thread by force.
    tree->removeListener (this);
    tree = nullptr;
    folderList.stopWalking();
    thread.stopThread (10000);
}

void Presetsbrowser::resized() { tree->setBounds (getLocalBounds().reduced (1)); }

void Presetsbrowser::alert (const juce::String& title, const juce::String& text)
{
    // Without a panel, or with showMessage unset, the message is dropped.
    if (panelLibrarian != nullptr)
        if (auto& show = panelLibrarian->getDialogs().showMessage)
            show (title, text, {});
}

//==============================================================================
void Presetsbrowser::mouseDown (const juce::MouseEvent& event)
{
    // A popup click here belongs to no folder row, so its menu offers only a new folder.
    if (event.mods.isPopupMenu())
    {
        if (panelLibrarian == nullptr)
            return;

        juce::PopupMenu menu;
        menu.addItem (1, "New Folder");
        juce::Component::SafePointer<Presetsbrowser> self (this);
        panelLibrarian->getDialogs().showMenu (menu, juce::PopupMenu::Options().withTargetComponent (this), [self] (int chosen)
                                               {
                                                   // The question is posted to the message queue, so it
                                                   // opens after this callback has returned. By then
                                                   // the panel may be gone as well, hence a second
                                                   // SafePointer, this time on the panel.
                                                   if (self != nullptr && chosen == 1)
                                                       juce::MessageManager::callAsync ([page = juce::Component::SafePointer<PanelLibrarian> (self->panelLibrarian)] {
                                                           if (page != nullptr)
                                                               page->askForNewFolder();
                                                       }); });
        return;
    }

    tree->deselectAllFiles();
    // A plain click also forgets the stored folder, so that it is not selected again later.
    processor->getPropertiesFile()->setValue ("LibrarianBrowserFolder", juce::String());
}

void Presetsbrowser::selectionChanged()
{
    if (panelLibrarian == nullptr || panelLibrarian->presetsDisplay == nullptr)
        return;

    auto& table = *panelLibrarian->presetsDisplay;
    // Selected row numbers refer to the old contents, so they are cleared before other presets are
    // loaded.
    table.table->deselectAllRows();
    const auto selected = tree->getSelectedFile (0);
    // With nothing selected, getSelectedFile gives an empty File, which is no directory: the table
    // then shows the whole library.
    table.loadData (selected.isDirectory() ? selected : libraryRoot);

    // Losing the selection leaves the stored folder alone. The drag handlers can therefore
    // deselect everything without forgetting it; mouseDown clears it explicitly.
    if (selected.isDirectory())
        processor->getPropertiesFile()->setValue ("LibrarianBrowserFolder", selected.getFullPathName());
}

bool Presetsbrowser::isProtectedFolder (const juce::File& folder)
{
    // Only the last part of the path is compared, case-sensitively, so a folder named "User" is
    // protected at any depth, while "user" is not.
    return folder.getFileName() == "Factory Presets" || folder.getFileName() == "User";
}

// The item numbers are the cases of folderMenuChosen, so both must change together. They do not
// follow the order on screen: Paste (5) is added before Delete (4), and each appears only when it
// can apply.
juce::PopupMenu Presetsbrowser::buildFolderMenu (const juce::File& folder) const
{
    juce::PopupMenu menu;
    menu.addItem (1, "New Folder");
    menu.addItem (2, "Rename");
    menu.addItem (3, "Open Folder Location");

    if (panelLibrarian != nullptr && panelLibrarian->presetsDisplay != nullptr && ! panelLibrarian->presetsDisplay->copiedFiles.isEmpty())
        menu.addItem (5, "Paste");

    if (! isProtectedFolder (folder))
        menu.addItem (4, "Delete");

    return menu;
}

void Presetsbrowser::fileClicked (const juce::File& folder, const juce::MouseEvent& event)
{
    if (event.mods.isPopupMenu() && panelLibrarian != nullptr)
    {
        juce::Component::SafePointer<Presetsbrowser> self (this);
        panelLibrarian->getDialogs().showMenu (buildFolderMenu (folder), juce::PopupMenu::Options().withTargetComponent (tree.get()),
                                               [self, folder] (int chosen)
                                               {
                                                   if (self != nullptr)
                                                       self->folderMenuChosen (folder, chosen); });
    }
    else if (event.mods.isCommandDown())
    {
        // Command on macOS, Ctrl elsewhere: such a click clears the selection instead of keeping
        // one.
        tree->deselectAllFiles();

        if (panelLibrarian != nullptr)
            panelLibrarian->presetsDisplay->reload();
    }

    // The sort order is applied again after every click, whichever branch ran.
    reapplySort();
}

void Presetsbrowser::reapplySort()
{
    if (panelLibrarian == nullptr || panelLibrarian->sortButton1 == nullptr || panelLibrarian->sortButton2 == nullptr)
        return;

    auto& table = *panelLibrarian->presetsDisplay;

    // The more opaque button marks the sort column, and its toggle state gives the direction. With
    // alphas of 0.4 and 1.0 for buttons 1 and 2, column 2 is sorted; equal alphas choose column 1.
    if (panelLibrarian->sortButton2->getAlpha() > panelLibrarian->sortButton1->getAlpha())
        table.sortOrderChanged (2, panelLibrarian->sortButton2->getToggleState());
    else
        table.sortOrderChanged (1, panelLibrarian->sortButton1->getToggleState());
}

void Presetsbrowser::folderMenuChosen (const juce::File& folder, int item)
{
    if (panelLibrarian == nullptr)
        return;

    auto& dialogs = panelLibrarian->getDialogs();
    // The dialogs' answers may come after the browser is gone. They also capture the folder by
    // value, since the reference passed in need not live that long.
    juce::Component::SafePointer<Presetsbrowser> self (this);

    switch (item)
    {
        case 1:
            // The new folder goes into the folder whose menu this is.
            panelLibrarian->askForNewFolderIn (folder);
            break;

        case 2:
            if (dialogs.askForText)
                dialogs.askForText ("Rename Folder", "Please enter a new name :", folder.getFileName(), [self, folder] (juce::String text)
                                    {
                                        if (self != nullptr)
                                            self->renameFolder (folder, text); });
            break;

        case 3:
            folder.revealToUser();
            break;

        case 4:
            // Tested again although the menu hides Delete for these folders, because this method
            // is public and can be given 4 without that menu.
            if (isProtectedFolder (folder) || ! dialogs.askOkCancel)
                break;

            dialogs.askOkCancel ("Warning", "\nThe selected folder will be deleted.\n\nAre you sure  ?", [self, folder] (bool ok)
                                 {
                                     if (self == nullptr || ! ok)
                                         return;

                                     if (! library::moveToTrash (folder))
                                         self->alert ("Error", "The folder \"" + folder.getFileName() + "\" could not be moved to the trash.");

                                     // Runs after a failed move too, so the tree and the table
                                     // show what is on disk either way.
                                     self->folderList.refresh();
                                     self->panelLibrarian->presetsDisplay->reload(); });
            break;

        case 5:
            panelLibrarian->presetsDisplay->pastePresets();
            break;

        default:
            break;
    }
}

void Presetsbrowser::renameFolder (const juce::File& folder, const juce::String& typedName)
{
    // The library function does the renaming and its result is turned into a sentence; an empty
    // sentence means there is nothing to report. The list is refreshed in both cases.
    if (const auto refused = library::refusalMessage (library::renameFolder (libraryRoot, folder, typedName)); refused.isNotEmpty())
        alert ("Error", refused);

    folderList.refresh();
}

// Returns true when the search is over, whether or not the folder was found, and false when the
// caller should call again.
bool Presetsbrowser::reselectRememberedFolder()
{
    if (folderList.isStillLoading())
        return false;

    const auto remembered = processor->getPropertiesFile()->getValue ("LibrarianBrowserFolder");
    // juce::File expects an absolute path, so any other stored text is replaced by an empty path,
    // which fails the directory test below.
    const juce::File folder (juce::File::isAbsolutePath (remembered) ? remembered : juce::String());

    // Nothing is left to do when the folder is gone, lies outside the library or is already
    // selected. The library root is no child of itself, so it is not selected either. The counter
    // is cleared for the next search.
    if (! folder.isDirectory() || ! folder.isAChildOf (libraryRoot) || tree->getSelectedFile (0) == folder)
    {
        reselectAttempts = 0;
        return true;
    }

    // A sub-folder's row exists once its parent's list has been read: try again on the next tick, for a while.
    tree->setSelectedFile (folder);

    // The selection is read back to see whether the row existed. The counter rises only on a miss:
    // misses 1 to 20 return false, and the 21st gives up and returns true.
    if (tree->getSelectedFile (0) == folder || ++reselectAttempts > 20)
    {
        reselectAttempts = 0;
        return true;
    }

    return false;
}

//==============================================================================
// The browser's own margin around the tree.
void Presetsbrowser::itemDragEnter (const SourceDetails&)
{
    // The drop is aimed at the background, so no folder row stays selected meanwhile.
    tree->deselectAllFiles();
    tree->setIsDraggedOverBackground (true);
}

void Presetsbrowser::itemDragMove (const SourceDetails&) { tree->setIsDraggedOverBackground (true); }

void Presetsbrowser::itemDragExit (const SourceDetails&) { tree->setIsDraggedOverBackground (false); }

void Presetsbrowser::itemDropped (const SourceDetails& details)
{
    // A drop on the margin lands on no row, so -1 is passed instead of a position. The Alt key is
    // read at the moment of the drop.
    tree->dropDescription (details.description.toString(), -1, juce::ModifierKeys::currentModifiers.isAltDown());
    // JUCE sends no drag exit after a drop, so the highlight must be switched off here.
    tree->setIsDraggedOverBackground (false);
}

void Presetsbrowser::fileDragEnter (const juce::StringArray&, int, int)
{
    tree->deselectAllFiles();
    tree->setIsDraggedOverBackground (true);
}

void Presetsbrowser::fileDragMove (const juce::StringArray&, int, int) { tree->setIsDraggedOverBackground (true); }

void Presetsbrowser::fileDragExit (const juce::StringArray&) { tree->setIsDraggedOverBackground (false); }

void Presetsbrowser::filesDropped (const juce::StringArray& files, int, int)
{
    tree->dropFiles (files, -1);
    tree->setIsDraggedOverBackground (false);
}
