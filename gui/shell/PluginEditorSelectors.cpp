// The main editor's preset and category selectors: the refill from the selector folder and what a choice does.
#include "PluginEditor.h"

#include "BankFile.h"
#include "CategoryFile.h"
#include "DataFolder.h"
#include "FileSorter.h"
#include "HardwareBank.h"
#include "HardwareBankMirror.h"
#include "OutsideInput.h"
#include "PanelEditor.h"
#include "PanelExtended.h"
#include "PanelLibrarian.h"
#include "PanelMapping.h"
#include "PanelSequencer.h"
#include "PluginProcessor.h"
#include "PresetsDisplay.h"

namespace
{
constexpr int allCategoriesId = 1;
const juce::String allCategories ("ALL");

juce::String itemText (const SysexReader& listed)
{
    const auto name = listed.getPresetName();
    return name.isEmpty() ? juce::String ("(no name)") : name;
}
} // namespace

juce::StringArray PluginAudioProcessorEditor::readCategoryNames() const
{
    const auto file = processor->categoriesFile;

    // The category file is outside input: it is read through the checks. One that cannot be read is left as it is
    // and the default categories are shown; the musician is told once.
    const auto document = dizoda::categories::read (file);

    if (document.ok())
    {
        juce::StringArray names;

        for (const auto& entry : document.entries)
            names.add (entry.name());

        return names;
    }

    if (file.exists() && dizoda::categories::isNewProblem (file, document.error))
    {
        // Shown later, on the message thread, by this editor if it still exists (reading changes nothing of it).
        juce::Component::SafePointer<PluginAudioProcessorEditor> self (const_cast<PluginAudioProcessorEditor*> (this));
        const auto text = dizoda::categories::describeUnreadable (file, document.error);
        juce::MessageManager::callAsync ([self, text]
                                         {
                                             if (self != nullptr && self->dialogs.showMessage)
                                                 self->dialogs.showMessage (dizoda::dataFolderNoticeTitle, text, {}); });
    }

    return dizoda::categories::defaultNames();
}

juce::String PluginAudioProcessorEditor::categoryName (const juce::StringArray& names, int category)
{
    return juce::isPositiveAndBelow (category, names.size()) ? names[category] : juce::String();
}

void PluginAudioProcessorEditor::updateCategoryAndPresetSelectorsV1()
{
    const auto previousCategory = categorySelector_k->getText();
    auto names = readCategoryNames();
    const auto presetFile = panelLibrarian->getLoadedPresetFile();

    presetSelector_k->clear();
    if (! categoryChangeInProgress)
        categorySelector_k->clear (juce::dontSendNotification);

    const auto* prefs = processor->getPropertiesFile();
    const auto folderPath = prefs != nullptr ? prefs->getValue ("PresetSelectorFolder") : juce::String();
    processor->presetSelectorFolder = juce::File::isAbsolutePath (folderPath) ? juce::File (folderPath) : juce::File();
    const auto folder = processor->presetSelectorFolder;

    if (folder != juce::File() && folder.isDirectory())
    {
        // Plain 756-byte ".syx" files directly in the folder, in natural order: the mirror's own listing rule.
        // In the mirror folder only the slot files count, as in the bank table (a damaged one is not listed).
        auto files = HardwareBankMirror::listFiles (folder);

        if (folder == processor->getDataFolderPaths().hardwareBankFolder)
        {
            files.clearQuick();

            for (const auto& slotFile : HardwareBankMirror::listSlotFiles (folder))
                if (! slotFile.damaged)
                    files.add (slotFile.file);
        }

        FileSorter sorter;
        files.sort (sorter);

        juce::StringArray inUse;
        processor->selectorPresets.clear();

        for (const auto& file : files)
        {
            auto* listed = processor->selectorPresets.add (new SysexReader (file));
            inUse.addIfNotAlreadyThere (categoryName (names, listed->getPresetCategory()));
        }

        if (! categoryChangeInProgress)
        {
            categorySelector_k->addItem (allCategories, allCategoriesId);
            for (int i = 0; i < inUse.size(); ++i)
                if (inUse[i].isNotEmpty())
                    categorySelector_k->addItem (inUse[i], i + 2);
        }

        if (! files.isEmpty())
        {
            if (presetFile.existsAsFile())
                selectedCategory = previousCategory;
            else
            {
                categorySelector_k->setText (allCategories, juce::dontSendNotification);
                selectedCategory = categorySelector_k->getText();
            }
        }

        for (int i = 0; i < processor->selectorPresets.size(); ++i)
        {
            const auto* listed = processor->selectorPresets[i];

            if (selectedCategory == allCategories || categoryName (names, listed->getPresetCategory()) == selectedCategory)
                presetSelector_k->addItem (itemText (*listed), i + 1, listed->getFile() == presetFile);
        }

        panelLibrarian->selectorsNeedUpdate = true;
    }

    if (! panelLibrarian->selectorsNeedUpdate)
        return;

    names = readCategoryNames();
    const auto current = copyOfCurrentPreset();
    presetSelector_k->setText (itemText (current), juce::dontSendNotification);

    if (presetFile.existsAsFile())
    {
        const SysexReader loaded (presetFile);

        if (categoryChangeInProgress || previousCategory == allCategories)
            categorySelector_k->setText (previousCategory, juce::dontSendNotification);
        else
        {
            categorySelector_k->setText (categoryName (names, loaded.getPresetCategory()), juce::dontSendNotification);
            selectedCategory = categorySelector_k->getText();
        }
    }
    else if (! categoryChangeInProgress && categorySelector_k->getText() != allCategories)
    {
        categorySelector_k->setText (categoryName (names, current.getPresetCategory()), juce::dontSendNotification);
        selectedCategory = categorySelector_k->getText();
    }

    panelLibrarian->selectorsNeedUpdate = false;
}

void PluginAudioProcessorEditor::comboBoxChanged (juce::ComboBox* box)
{
    if (box != categorySelector_k.get())
        return;

    categoryChangeInProgress = true;
    updateCategoryAndPresetSelectorsV1();
    categoryChangeInProgress = false;
}

void PluginAudioProcessorEditor::stepCategory (int step)
{
    const int numItems = categorySelector_k->getNumItems();

    if (numItems == 0)
        return;

    const int selected = categorySelector_k->getSelectedItemIndex();
    const int index = selected < 0 ? 0 : juce::jlimit (0, numItems - 1, selected + step);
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
        bank.loadHardwarePreset (slot);
        processor->programChangeSettled = false;
        processor->startTimer (PluginAudioProcessor::programChangeGuardTimer, 1000);
        bank.sendProgramChange (slot);
        return;
    }

    const auto* prefs = processor->getPropertiesFile();
    const juce::File selectorFolder (prefs != nullptr && juce::File::isAbsolutePath (prefs->getValue ("PresetSelectorFolder"))
                                         ? prefs->getValue ("PresetSelectorFolder")
                                         : juce::String());
    const auto& shownFolder = panelLibrarian->presetsDisplay->currentFolder;

    if (shownFolder.isDirectory() && shownFolder == selectorFolder)
        panelLibrarian->setRowActive (-1, id - 1);
    else
        panelLibrarian->setRowActive (-1, -1);

    if (listed == nullptr)
        return;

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
        saveAwaitingDump = false;
        stopTimer (saveTimer);
        writeSavedPreset();
    }

    const auto names = readCategoryNames();
    const auto current = copyOfCurrentPreset();

    if (categorySelector_k->getText() != allCategories)
        categorySelector_k->setText (categoryName (names, current.getPresetCategory()), juce::dontSendNotification);

    const SysexReader loaded (panelLibrarian->getLoadedPresetFile());
    if (loaded.getPresetCategory() != current.getPresetCategory())
        categorySelector_k->setText (allCategories, juce::dontSendNotification);

    panelLibrarian->selectorsNeedUpdate = true;
    panelLibrarian->repaintRowActive();
    panelLibrarian->startTimer (PanelLibrarian::rowRepaintTimer, 1000);

    panelSequencer->updateSequencer();
    processor->parametersChanged = false;
    refreshPagesFromParameters();
}
