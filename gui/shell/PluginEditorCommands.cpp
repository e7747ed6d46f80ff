// The main editor's commands: page buttons, save, save as, capture, randomize, init, the preset rename, folding
// and the category label's menu.
#include "PluginEditor.h"

#include "BankFile.h"
#include "HardwareBank.h"
#include "HardwareSync.h"
#include "PanelEditor.h"
#include "PanelExtended.h"
#include "PanelLibrarian.h"
#include "PanelMapping.h"
#include "PanelSequencer.h"
#include "PanelSetup.h"
#include "ParameterRows.h"
#include "PluginAudioProcessorEditorContainer.h"
#include "PluginProcessor.h"
#include "PresetsDisplay.h"
#include "ZelkConverters.h"

#include <BinaryData.h>

namespace
{
// How long save waits for the instrument's edit buffer (756 bytes take about 242 ms over DIN MIDI).
constexpr int saveAnswerTimeoutMs = 2000;

// Init asks for the edit buffer this long after it sent the init preset.
constexpr int initRequestDelayMs = 100;

// Parameters randomize leaves alone: performance and arpeggiator settings, output and keyboard settings. The CV and
// gate output routing and the external-input maps are part of the sound and are randomized with it.
bool isKeptByRandomize (int index)
{
    // Both ends of each range are included, so 12 and 147 are kept. The gaps are drawn: 13 lies
    // between 12 and 14, and 164 between 163 and 165, and neither is kept.
    return (index >= 0 && index <= 12) || index == 14 || index == 15 || index == 125 || (index >= 147 && index <= 163)
        || index == 165 || index == 166;
}

// "name.syx" gives "name"; any other extension is part of the name ("my.sound" is the preset "my_sound"), and
// ".syx" alone gives no name.
juce::String presetNameFromChosenFile (const juce::File& chosen)
{
    const auto fileName = chosen.getFileName();
    // The extension is matched in any case, so "Lead.SYX" gives "Lead" too.
    return fileName.endsWithIgnoreCase (".syx") ? fileName.dropLastCharacters (4) : fileName;
}
} // namespace

// Commands are matched first. What is left is taken for a page button and acts only if its toggle
// is on after the click, so a button that went off changes no page.
void PluginAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == categoryDecrement_k.get() || button == categoryIncrement_k.get())
        stepCategory (button == categoryDecrement_k.get() ? 1 : -1);
    else if (button == save_k.get())
        save();
    else if (button == saveAs_k.get())
        saveAs();
    else if (button == captureHardwareSettings_k.get())
    {
        // Both calls only ask, and the answers arrive later. As saveAwaitingDump is not raised
        // here, the edit buffer that comes back is shown but not written to a file.
        processor->requestGlobal();
        processor->requestPanelSound();
    }
    else if (button == randomize_k.get())
        randomizePreset();
    else if (button == initPreset_k.get())
        initPreset();
    else if (button->getToggleState())
        showPageOfButton (button);
}

// Finds the table row that belongs to the button and runs that row's steps in the order the table
// gives them. A button without a row does nothing.
void PluginAudioProcessorEditor::showPageOfButton (juce::Button* button)
{
    for (const auto& row : dizoda::pages::pageSwitches())
        if (pageButton (row.button) == button)
        {
            for (const auto step : row.steps)
                performPageStep (row, step);
            return;
        }
}

// The pointer is borrowed, the editor keeps the page. The showPages step uses the result without a
// null check, so each entry of allPages needs its case here.
juce::Component* PluginAudioProcessorEditor::pageComponent (dizoda::pages::Page page) const
{
    using dizoda::pages::Page;

    switch (page)
    {
        case Page::main: return panelEditor.get();
        case Page::extended: return panelExtended.get();
        case Page::sequencer: return panelSequencer.get();
        case Page::setup: return panelSetup.get();
        case Page::mapping: return panelMapping.get();
        case Page::librarian: return panelLibrarian.get();
    }

    return nullptr;
}

// A page's look is applied the first time it shows, not when the editor opens.
void PluginAudioProcessorEditor::styleOnFirstShowing (dizoda::pages::PageButton page)
{
    using dizoda::pages::PageButton;

    // The flag that says a page is styled lives in the page itself, so it lasts as long as the
    // page does. Buttons of other pages fall through without effect.
    if (page == PageButton::sequencer)
    {
        if (! panelSequencer->firstShowingDone)
            editorLook.setOverallStyle (panelSequencer.get());
        panelSequencer->firstShowingDone = true;
    }
    else if (page == PageButton::setup)
    {
        if (! panelSetup->styleApplied)
            editorLook.setOverallStyle (panelSetup.get());
        panelSetup->styleApplied = true;
    }
    else if (page == PageButton::mapping)
    {
        if (! panelMapping->styleApplied)
            panelMapping->setComboboxesLook();
        panelMapping->styleApplied = true;
    }
}

// Carries out one step of a page switch. What differs between pages comes from the row: which
// pages it shows, the recall delay and the value remembered in the preferences.
void PluginAudioProcessorEditor::performPageStep (const dizoda::pages::PageSwitch& row, dizoda::pages::PageStep step)
{
    using dizoda::pages::PageStep;

    switch (step)
    {
        case PageStep::buildMappingGrid: panelMapping->buildGridOnce(); break;
        case PageStep::requestGlobal: processor->requestGlobal(); break;
        case PageStep::requestMapping: processor->requestMapping(); break;

        case PageStep::styleOnFirstShowing: styleOnFirstShowing (row.button); break;

        // One pass sets every page, so the pages the row does not show are hidden by the same
        // loop.
        case PageStep::showPages:
            for (const auto page : dizoda::pages::allPages)
                pageComponent (page)->setVisible (row.shows (page));
            break;

        // Nothing is refreshed here. startupTimerTick takes the flag on a later tick and then has
        // the pages read their values again.
        case PageStep::markParametersChanged: processor->parametersChanged = true; break;
        case PageStep::updateSequencer: panelSequencer->updateSequencer(); break;
        // The timer works as a one-shot: recallShownPageSettings stops it, after recalling the
        // setup or mapping settings if that page's button is still on.
        case PageStep::startRecall: startTimer (recallTimer, row.recallDelayMs); break;

        case PageStep::bringLibrarianToFront:
            panelLibrarian->toFront (true);
            panelLibrarian->display();
            break;

        case PageStep::rememberPage:
            // Without a properties file the page still shows, it is just not remembered.
            // saveIfNeeded writes the choice to disk now instead of leaving it for a later save.
            if (auto* prefs = processor->getPropertiesFile())
            {
                prefs->setValue ("currentPanel", row.preferenceValue);
                prefs->saveIfNeeded();
            }
            break;

        case PageStep::unfold: setExpandView (true); break;
    }
}

//==============================================================================
void PluginAudioProcessorEditor::save()
{
    // What is saved is what the instrument holds: its edit buffer is written when it arrives (see
    // changeListenerCallback); when it does not come in time, saveTimer says so.
    saveAwaitingDump = true;
    // The flag is up before the request goes out, because presetAnnounced writes files only while
    // it finds the flag set.
    processor->requestPanelSound();
    // Answer and timeout both lower the flag, so an edit buffer that arrives after the 2000 ms is
    // shown but not saved. Saving again while waiting restarts the full wait.
    startTimer (saveTimer, saveAnswerTimeoutMs);
}

// Writes one snapshot of the current preset to the loaded preset's file and to the active bank
// slot's file, each only if it exists already. One failure does not stop the other write; all
// failed paths end up in a single message.
void PluginAudioProcessorEditor::writeSavedPreset()
{
    const SysexReader current = copyOfCurrentPreset();
    juce::StringArray failures;

    const auto presetFile = panelLibrarian->getLoadedPresetFile();

    if (presetFile.existsAsFile())
    {
        // The write goes through a copy, so the slot's file below starts from the same untouched
        // snapshot.
        SysexReader copy (current);
        if (! copy.writePresetToFile (presetFile))
            failures.add (presetFile.getFullPathName());
    }

    auto& bank = *panelLibrarian->hardwareBank;
    const int slot = bank.activeRow;
    const auto slotFile = bank.bankFolder.getChildFile (dizoda::bank::slotFileName (slot));

    // The range check comes first and also protects the rowModified index below: with no active
    // row the slot is -1 and the block is skipped.
    if (juce::isPositiveAndBelow (slot, HardwareBank::numSlots) && slotFile.existsAsFile())
    {
        SysexReader copy (current);

        if (copy.writePresetToFile (slotFile))
        {
            // The slot has to be marked before sendModified runs, since that call picks the slots
            // to send by their modified state.
            bank.rowModified[(size_t) slot] = true;
            bank.setRowModified (slot, true);
            // A save into a slot stores it in the instrument at once, whatever the automatic sending is set to:
            // every modified slot is sent, as the automatic sending would, and its switch is left as it was.
            panelLibrarian->getSync().sendModified();
            processor->loadPreset (slotFile, false);
        }
        else
            failures.add (slotFile.getFullPathName());
    }

    // Both lists are read again even after a failed write, so they show what the files really
    // hold.
    panelLibrarian->presetsDisplay->reload();
    bank.reloadFolder();

    if (! failures.isEmpty())
        dialogs.showMessage ("Save", "The preset could not be written to:\n" + failures.joinIntoString ("\n"), nullptr);
}

// The lock is held only while the copy is made, so callers can change, write or send their copy
// without blocking others that need the preset. With no preset loaded they get a default
// SysexReader, never a null.
SysexReader PluginAudioProcessorEditor::copyOfCurrentPreset() const
{
    const juce::ScopedLock sl (processor->presetLock);
    return processor->presetReader != nullptr ? SysexReader (*processor->presetReader) : SysexReader();
}

//==============================================================================
void PluginAudioProcessorEditor::saveAs()
{
    // Asks for the edit buffer before the dialog opens, but nothing waits for it: writePresetAs
    // takes whatever preset is current when the musician has answered.
    processor->requestPanelSound();

    const auto* prefs = processor->getPropertiesFile();
    juce::File startFolder = processor->presetsLibraryFolder;

    if (prefs != nullptr)
    {
        const auto remembered = prefs->getValue ("CurrentWorkingDirectory");
        // The path is tested as text first because juce::File expects an absolute path. A
        // remembered folder that has since been removed fails isDirectory, and the library folder
        // stays the start.
        if (remembered.isNotEmpty() && juce::File::isAbsolutePath (remembered) && juce::File (remembered).isDirectory())
            startFolder = juce::File (remembered);
    }

    juce::String proposed ("new_preset");
    // "new_preset" is offered only when no preset is loaded. A loaded preset with an empty name is
    // offered as "Untitled".
    if (processor->presetReader != nullptr)
    {
        proposed = copyOfCurrentPreset().getPresetName();
        if (proposed.isEmpty())
            proposed = "Untitled";
    }
    // Windows does not allow '|' in a file name, so a preset called "Lead|1" is offered as
    // "Lead!1".
    proposed = proposed.replaceCharacter ('|', '!');

    // The editor can be closed while the dialog is open. The SafePointer is null then and the
    // answer is dropped.
    dialogs.chooseFileToSave ("Save preset as ", startFolder.getChildFile (proposed), "*.syx",
                              [safe = juce::Component::SafePointer<PluginAudioProcessorEditor> (this)] (juce::File chosen) {
                                  if (safe != nullptr)
                                      safe->saveAsChosen (chosen);
                              });

    // The dialog's answer arrives later; the table is reloaded now and again once a file was written.
    panelLibrarian->presetsDisplay->reload();
}

void PluginAudioProcessorEditor::saveAsChosen (const juce::File& chosen)
{
    // The name is made legal first and trimmed after, so a name that comes out as blanks only
    // counts as empty below.
    const auto legalName = ZelkConverters::createLegalPresetName (presetNameFromChosenFile (chosen)).trim();

    if (legalName.isEmpty())
    {
        dialogs.showMessage ("Save preset as", "The preset needs a name: nothing was saved.", nullptr);
        return;
    }

    // The target can differ from the file chosen: "Lead" typed without an extension becomes
    // "Lead.syx", and "my.sound" becomes "my_sound.syx" in the same folder.
    const auto target = chosen.getParentDirectory().getChildFile (legalName + ".syx");

    // The file dialog asked about the name typed; when the file really written is another one that exists, ask
    // about that one.
    if (target != chosen && target.exists())
    {
        dialogs.confirm ("Save preset as", "\"" + target.getFileName() + "\" already exists. Do you want to replace it?",
                         [safe = juce::Component::SafePointer<PluginAudioProcessorEditor> (this), target, legalName] {
                             if (safe != nullptr)
                                 safe->writePresetAs (target, legalName);
                         });
        // Writing goes on only from the callback. Without this return the file would be replaced
        // before the question is answered.
        return;
    }

    writePresetAs (target, legalName);
}

// Takes the current preset at this moment, gives it the legal name and writes it. Instrument,
// processor and lists follow only once the file is written, so a failure leaves the sound and the
// loaded preset as they were.
void PluginAudioProcessorEditor::writePresetAs (const juce::File& target, const juce::String& legalName)
{
    // Remembered before the write, so the next dialog opens in this folder even if the write
    // fails.
    if (auto* prefs = processor->getPropertiesFile())
        prefs->setValue ("CurrentWorkingDirectory", target.getParentDirectory().getFullPathName());

    SysexReader preset = copyOfCurrentPreset();
    preset.setPresetName (legalName);

    // A folder that already has the target's name counts as a failure, and no write is tried.
    if (target.isDirectory() || ! preset.writePresetToFile (target))
    {
        dialogs.showMessage ("Save preset as", "Could not write \"" + target.getFullPathName() + "\": nothing was saved.", nullptr);
        panelLibrarian->presetsDisplay->reload();
        return;
    }

    processor->sendToPanelSound (preset);
    // -1 stands for no row. The first argument is the hardware bank's row, the second the preset
    // list's, so neither stays highlighted for the new file.
    panelLibrarian->setRowActive (-1, -1);
    processor->loadPreset (target, false);
    panelLibrarian->presetsDisplay->reload();
}

//==============================================================================
void PluginAudioProcessorEditor::randomizePreset()
{
    // Starting from a copy of the current preset lets the kept parameters, and fields no parameter
    // stands for, hold their values.
    SysexReader preset = copyOfCurrentPreset();
    const auto& rows = ParameterRows::get();

    for (int index = 0; index < processor->getNumParameters(); ++index)
    {
        const auto* row = rows.find (index);

        // The structureId test also guards the array write below: only fields from 1 to
        // numPresetFields - 1 are touched.
        if (row == nullptr || isKeptByRandomize (index) || row->structureId < 1 || row->structureId >= SysexReader::numPresetFields)
            continue;

        // nextInt (n) gives 0 to n - 1, so the + 1 makes the top value reachable: with 0 and 127
        // it draws from 128 values, 0 to 127. jmax keeps the argument at 1 or more even for a row
        // whose maximum lies below its minimum; such a row gets its minimum.
        const int low = juce::roundToInt (row->min);
        const int high = juce::jmax (low, juce::roundToInt (row->max));
        preset.preset[row->structureId] = (juce::uint16) (low + random.nextInt (high - low + 1));
    }

    // The loop changed only the preset fields. They are carried over into the reader's memory form
    // before the preset is sent and loaded.
    preset.fillMemoryFromPreset();

    // One preset message to the instrument; the host hears every value without a per-parameter echo.
    processor->sendToPanelSound (preset);
    processor->loadPreset (preset, false);
}

void PluginAudioProcessorEditor::initPreset()
{
    SysexReader init;
    juce::MemoryBlock bytes (BinaryData::Init_Preset_syx, (size_t) BinaryData::Init_Preset_syxSize);

    // If the built-in preset cannot be read, nothing is sent and the current preset and both
    // selectors stay as they are.
    if (! init.fillPresetFromMemory (bytes))
        return;

    processor->sendToPanelSound (init);
    processor->loadPreset (init, false);

    // The instrument is asked what it holds once it has taken the init preset.
    startTimer (initTimer, initRequestDelayMs);

    // No notification here: it would reach labelTextChanged, which would take the text for a
    // rename and write "Init Preset" into the loaded preset's file.
    if (presetSelector_k->label != nullptr)
        presetSelector_k->label->setText ("Init Preset", juce::dontSendNotification);

    // Here the notification is wanted. If the choice changes, comboBoxChanged runs later and
    // refills the preset list for the new category.
    categorySelector_k->setText ("ALL", juce::sendNotificationAsync);
}

//==============================================================================
void PluginAudioProcessorEditor::labelTextChanged (juce::Label* label)
{
    // Only the text of the preset selector's own label is a rename; other labels are ignored.
    if (presetSelector_k == nullptr || label != presetSelector_k->label.get())
        return;

    renamePreset (label->getText());
}

// Writes the new name into a file first and loads that file only if the write worked. In hardware
// bank mode with an active slot this is the slot's file, otherwise the loaded preset's own file.
// Without a loaded preset file only the lists are reloaded.
void PluginAudioProcessorEditor::renamePreset (const juce::String& newName)
{
    auto& bank = *panelLibrarian->hardwareBank;
    const auto presetFile = panelLibrarian->getLoadedPresetFile();

    if (presetFile.existsAsFile())
    {
        const int slot = bank.activeRow;

        if (isHardwareBankMode() && slot >= 0)
        {
            const auto slotFile = bank.bankFolder.getChildFile (dizoda::bank::slotFileName (slot));
            SysexReader preset = copyOfCurrentPreset();
            preset.setPresetName (newName);

            // The slot counts as changed only once its file holds the new name.
            if (slotFile.existsAsFile() && preset.writePresetToFile (slotFile))
            {
                processor->loadPreset (slotFile, false);
                bank.rowModified[(size_t) slot] = true;
                bank.setRowModified (slot, true);
                // Unlike writeSavedPreset, which sends modified slots in any case, a rename leaves
                // the sending to the automatic sync.
                bank.panelLibrarianAutoSync();
            }
            else
                dialogs.showMessage ("Rename", "Could not write the new name into \"" + slotFile.getFullPathName() + "\".", nullptr);
        }
        else
        {
            SysexReader preset = copyOfCurrentPreset();
            preset.setPresetName (newName);

            if (preset.writePresetToFile (presetFile))
            {
                // Clears the bank's row but keeps the list's active row, since the renamed file is
                // still the one chosen there.
                panelLibrarian->setRowActive (-1, panelLibrarian->presetsDisplay->activeRow);
                processor->loadPreset (presetFile, false);
                processor->sendToPanelSound (preset);
            }
            else
                dialogs.showMessage ("Rename", "Could not write the new name into \"" + presetFile.getFullPathName() + "\".", nullptr);
        }
    }

    // Reached after a failed rename too, so the lists show the names the files hold.
    bank.reloadFolder();
    panelLibrarian->presetsDisplay->reload();
}

// The mode is not stored anywhere: it holds while the selector's folder preference is exactly the
// bank folder's path. The test for an unset bank folder is needed because its path is an empty
// string, which would match a preference that was never set.
bool PluginAudioProcessorEditor::isHardwareBankMode() const
{
    const auto* prefs = processor->getPropertiesFile();
    const auto& bankFolder = panelLibrarian->hardwareBank->bankFolder;
    return prefs != nullptr && bankFolder != juce::File() && prefs->getValue ("PresetSelectorFolder") == bankFolder.getFullPathName();
}

//==============================================================================
void PluginAudioProcessorEditor::setExpandView (bool expand)
{
    // fold takes the opposite sense, so expanding passes false. An editor that sits in no
    // container ignores the call.
    if (auto* container = findParentComponentOfClass<PluginAudioProcessorEditorContainer>())
        container->fold (! expand);
}

void PluginAudioProcessorEditor::mouseDown (const juce::MouseEvent& e)
{
    // getBounds is relative to the label's parent, and the press may come from a child component,
    // so the press is converted to the editor's coordinates before the two are compared. For a
    // label at x 10 and 50 wide, 11 to 59 count as inside.
    const auto label = categorySelectorLabel_l->getBounds();
    const auto p = e.getEventRelativeTo (this).getPosition();

    // Strictly inside: a press on the label's edge opens nothing.
    if (! (p.x > label.getX() && p.x < label.getRight() && p.y > label.getY() && p.y < label.getBottom()))
        return;

    juce::PopupMenu menu;
    // Each menu item takes the id of its category item, so the menu's result can be handed
    // straight to setSelectedId.
    for (int i = 0; i < categorySelector_k->getNumItems(); ++i)
        menu.addItem (categorySelector_k->getItemId (i), categorySelector_k->getItemText (i), true,
                      categorySelector_k->getSelectedId() == categorySelector_k->getItemId (i));

    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (categorySelector_k.get())
                             .withMinimumWidth (categorySelector_k->getWidth())
                             .withMaximumNumColumns (1)
                             .withStandardItemHeight (16);

    dialogs.showMenu (menu, options, [safe = juce::Component::SafePointer<PluginAudioProcessorEditor> (this)] (int result) {
        // A menu closed without a choice gives 0. A real choice notifies, and comboBoxChanged then
        // refills the presets as if the box itself had been used.
        if (safe != nullptr && result > 0)
            safe->categorySelector_k->setSelectedId (result, juce::sendNotificationAsync);
    });
}
