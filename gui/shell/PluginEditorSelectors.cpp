// The main editor's preset and category selectors: they show what the selector model gives (SelectorModel.h) and
// forward a choice.
#include "PluginEditor.h"

#include "BankFile.h"
#include "CategoryFile.h"
#include "DataFolder.h"
#include "HardwareBank.h"
#include "OutsideInput.h"
#include "PanelEditor.h"
#include "PanelExtended.h"
#include "PanelLibrarian.h"
#include "PanelMapping.h"
#include "PanelSequencer.h"
#include "PluginProcessor.h"
#include "PresetsDisplay.h"
#include "SelectorModel.h"

namespace
{
namespace sel = dizoda::selectors;

// With no properties file the empty string goes to folderFromPreference, so the unset case is
// decided in that one place.
juce::File selectorFolder (const PluginAudioProcessor& p)
{
    const auto* prefs = p.getPropertiesFile();
    return sel::folderFromPreference (prefs != nullptr ? prefs->getValue ("PresetSelectorFolder") : juce::String());
}

// Reads every preset the folder lists into the processor's selector presets, which a choice's id points into.
std::vector<sel::Listed> listPresets (PluginAudioProcessor& p, const juce::File& folder)
{
    std::vector<sel::Listed> listed;
    // Clearing deletes the readers of the previous listing, so no pointer into selectorPresets may
    // be kept across a refill.
    p.selectorPresets.clear();

    for (const auto& file : sel::listFolder (folder, p.getDataFolderPaths().hardwareBankFolder))
    {
        // Each listed file gets an entry in both lists, in the same order. That keeps positions in
        // step with the ids: the reader at position 4 is found by id 5.
        const auto* reader = p.selectorPresets.add (new SysexReader (file));
        listed.push_back ({ reader->getFile(), reader->getPresetName(), reader->getPresetCategory() });
    }

    return listed;
}
} // namespace

juce::StringArray PluginAudioProcessorEditor::readCategoryNames() const
{
    // The category file is outside input: it is read through the checks. One that cannot be read is left as it is
    // and the default categories are shown; the musician is told once.
    juce::String notice;
    auto names = dizoda::categories::namesOrDefaults (processor->categoriesFile, notice);

    if (notice.isNotEmpty())
    {
        // Shown later, on the message thread, by this editor if it still exists (reading changes nothing of it).
        juce::Component::SafePointer<PluginAudioProcessorEditor> self (const_cast<PluginAudioProcessorEditor*> (this));
        juce::MessageManager::callAsync ([self, notice]
                                         {
                                             if (self != nullptr && self->dialogs.showMessage)
                                                 self->dialogs.showMessage (dizoda::dataFolderNoticeTitle, notice, {}); });
    }

    return names;
}

// Gathers what is shown, loaded and chosen into one Refill, lets sel::select decide, then fills
// both boxes from the result. It runs from the startup schedule, from selectorTimer and from a
// category choice.
void PluginAudioProcessorEditor::updateCategoryAndPresetSelectorsV1()
{
    const auto names = readCategoryNames();
    const auto presetFile = panelLibrarian->getLoadedPresetFile();
    const auto current = copyOfCurrentPreset();

    sel::Refill refill;
    // Has to be read before the box is cleared further down, which would lose the text.
    refill.shownBefore = categorySelector_k->getText();
    refill.filter = selectedCategory;
    refill.categoryChosen = categoryChangeInProgress;
    refill.updateAsked = panelLibrarian->selectorsNeedUpdate;
    refill.currentCategory = current.getPresetCategory();
    if (presetFile.existsAsFile())
        refill.loadedCategory = SysexReader (presetFile).getPresetCategory();

    processor->presetSelectorFolder = selectorFolder (*processor);
    refill.folderListed = processor->presetSelectorFolder.isDirectory();
    const auto listed = refill.folderListed ? listPresets (*processor, processor->presetSelectorFolder) : std::vector<sel::Listed>();
    refill.listedAny = ! listed.empty();
    const auto selection = sel::select (refill, names);

    presetSelector_k->clear();
    for (const auto& item : sel::presetItems (names, listed, selection.listFilter, presetFile))
        presetSelector_k->addItem (item.text, item.id, item.ticked);

    // While a category choice is being handled the category box keeps its items, as clearing it
    // would drop the very choice that led here.
    if (! categoryChangeInProgress)
    {
        categorySelector_k->clear (juce::dontSendNotification);
        for (const auto& item : refill.folderListed ? sel::categoryItems (names, listed) : std::vector<sel::Item>())
            categorySelector_k->addItem (item.text, item.id);
    }

    if (selection.showCurrent)
        presetSelector_k->setText (sel::itemText (current.getPresetName()), juce::dontSendNotification);
    // Set without notification, otherwise the change would come back through comboBoxChanged and
    // start another refill.
    if (selection.shown.has_value())
        categorySelector_k->setText (*selection.shown, juce::dontSendNotification);

    // The filter is kept for the next refill, and lowering the flag stops selectorTimer from
    // repeating this one on its next tick.
    selectedCategory = selection.filter;
    panelLibrarian->selectorsNeedUpdate = false;
}

void PluginAudioProcessorEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box != categorySelector_k.get())
        return;

    // The flag is up only for this direct call, so refills from the timers rebuild the category
    // items as well.
    categoryChangeInProgress = true;
    updateCategoryAndPresetSelectorsV1();
    categoryChangeInProgress = false;
}

void PluginAudioProcessorEditor::stepCategory (int step)
{
    const int index = sel::steppedIndex (categorySelector_k->getSelectedItemIndex(), step, categorySelector_k->getNumItems());

    // A negative index means there is nothing to step to. Otherwise the notification leads to
    // comboBoxChanged, just like a choice made by hand.
    if (index >= 0)
        categorySelector_k->setSelectedItemIndex (index, juce::sendNotificationAsync);
}

void PluginAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == presetSelector_k.get())
        presetChosen (presetSelector_k->currentId);
    else if (source == processor)
        presetAnnounced();
}

void PluginAudioProcessorEditor::presetChosen (int id)
{
    // Ids start at 1, positions at 0. An id outside the list, such as 0, gives a null pointer
    // here, which both branches test before using it.
    const auto* listed = processor->selectorPresets[id - 1];

    if (isHardwareBankMode())
    {
        if (presetSelector_k->positionToId.size() == 0 || listed == nullptr)
            return;

        // The slot is the one the mirror file is named after, never the item's position: a missing slot file
        // must not shift every later choice onto the wrong slot.
        const int slot = dizoda::bank::slotFromFileName (listed->getFile().getFileName());

        if (slot < 0)
            return;

        auto& bank = *panelLibrarian->hardwareBank;
        // In this mode the instrument is switched by a program change to its own slot; the preset
        // itself is not sent, as it is for a folder below.
        bank.loadHardwarePreset (slot);
        processor->programChangeSettled = false;
        processor->startTimer (PluginAudioProcessor::programChangeGuardTimer, 1000);
        bank.sendProgramChange (slot);
        return;
    }

    const auto& shownFolder = panelLibrarian->presetsDisplay->currentFolder;

    // id - 1 is a row of the librarian's list only if that list shows the selector's folder: id 5
    // then highlights row 4. For another folder the highlight is cleared.
    if (shownFolder.isDirectory() && shownFolder == selectorFolder (*processor))
        panelLibrarian->setRowActive (-1, id - 1);
    else
        panelLibrarian->setRowActive (-1, -1);

    if (listed == nullptr)
        return;

    // The file is copied out of the listing, and the preset is read from it again, so what is sent
    // is what the file holds now, not what it held when the list was filled.
    const auto file = listed->getFile();
    processor->sendToPanelSound (SysexReader (file));
    processor->programChangeSettled = false;
    processor->startTimer (PluginAudioProcessor::programChangeGuardTimer, 1000);
    processor->loadPreset (file, false);
    panelLibrarian->presetsDisplay->reload();
}

void PluginAudioProcessorEditor::presetAnnounced()
{
    if (saveAwaitingDump)
    {
        // Lowered before the write, because writeSavedPreset loads the slot's file and an
        // announcement that follows from it must not start a second save.
        saveAwaitingDump = false;
        stopTimer (saveTimer);
        writeSavedPreset();
    }

    const auto names = readCategoryNames();
    const auto current = copyOfCurrentPreset();
    const SysexReader loaded (panelLibrarian->getLoadedPresetFile());

    if (const auto shown = sel::shownAfterLoad (categorySelector_k->getText(), names, current.getPresetCategory(), loaded.getPresetCategory()))
        categorySelector_k->setText (*shown, juce::dontSendNotification);

    // Only the shown category is corrected here. The full refill, which reads every listed file,
    // is left to the next tick of selectorTimer.
    panelLibrarian->selectorsNeedUpdate = true;
    panelLibrarian->repaintRowActive();
    panelLibrarian->startTimer (PanelLibrarian::rowRepaintTimer, 1000);

    panelSequencer->updateSequencer();
    // The flag is cleared before the pages read their values, so a change that arrives during the
    // refresh raises it again and is picked up by a later startup tick.
    processor->parametersChanged = false;
    refreshPagesFromParameters();
}
