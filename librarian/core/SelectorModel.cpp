/*
 * Works out what the two selectors list and show, as plain functions that keep no state between
 * calls. The files from listFolder set the order of the presets, and categoryItems and presetItems
 * derive their ids from positions in that list. select decides the texts and filters of a refill,
 * and its result carries the filter the caller hands back next time.
 */
#include "SelectorModel.h"

#include "FileSorter.h"
#include "HardwareBankMirror.h"

namespace dizoda::selectors
{
juce::File folderFromPreference (const juce::String& value)
{
    // juce::File expects an absolute path, so an empty or relative value is turned away before one
    // is built from it.
    return juce::File::isAbsolutePath (value) ? juce::File (value) : juce::File();
}

juce::Array<juce::File> listFolder (const juce::File& folder, const juce::File& mirrorFolder)
{
    juce::Array<juce::File> files;

    if (folder == mirrorFolder)
    {
        for (const auto& slotFile : HardwareBankMirror::listSlotFiles (folder))
            if (! slotFile.damaged)
                files.add (slotFile.file);
    }
    else
        files = HardwareBankMirror::listFiles (folder);

    FileSorter sorter;
    files.sort (sorter);
    return files;
}

juce::String categoryName (const juce::StringArray& names, int category)
{
    return juce::isPositiveAndBelow (category, names.size()) ? names[category] : juce::String();
}

juce::String itemText (const juce::String& presetName)
{
    return presetName.isEmpty() ? juce::String ("(no name)") : presetName;
}

std::vector<Item> categoryItems (const juce::StringArray& names, const std::vector<Listed>& listed)
{
    juce::StringArray inUse;

    for (const auto& preset : listed)
        inUse.addIfNotAlreadyThere (categoryName (names, preset.category));

    std::vector<Item> items { { allCategoriesId, allCategories } };

    // With presets in the categories Bass, no name and Lead, the ids are ALL 1, Bass 2 and Lead 4:
    // the empty name uses up 3.
    for (int i = 0; i < inUse.size(); ++i)
        if (inUse[i].isNotEmpty())
            items.push_back ({ i + 2, inUse[i] });

    return items;
}

std::vector<Item> presetItems (const juce::StringArray& names, const std::vector<Listed>& listed, const juce::String& filter,
                               const juce::File& loadedFile)
{
    std::vector<Item> items;

    for (size_t i = 0; i < listed.size(); ++i)
    {
        const auto& preset = listed[i];

        // The id comes from the unfiltered place, so listed[id - 1] is the chosen preset under any
        // filter. Ids start at 1 because a JUCE ComboBox keeps 0 for no selection.
        if (filter == allCategories || categoryName (names, preset.category) == filter)
            items.push_back ({ (int) i + 1, itemText (preset.name), preset.file == loadedFile });
    }

    return items;
}

Selection select (const Refill& refill, const juce::StringArray& names)
{
    Selection s;
    s.filter = refill.filter;

    const auto show = [&s] (const juce::String& text, bool remember)
    {
        s.shown = text;
        if (remember)
            s.filter = text;
    };

    if (refill.listedAny)
    {
        if (refill.loadedCategory.has_value())
            s.filter = refill.shownBefore;
        else
            show (allCategories, true);
    }

    // Taken before the shown category can change below. With Bass shown, a loaded Lead preset and
    // no choice made, this refill lists Bass, while the selector shows Lead and Lead is
    // remembered.
    s.listFilter = s.filter;
    s.showCurrent = refill.folderListed || refill.updateAsked;

    if (! s.showCurrent)
        return s;

    if (refill.loadedCategory.has_value())
    {
        // A kept text is not remembered again, so the filter set above stands.
        const bool keep = refill.categoryChosen || refill.shownBefore == allCategories;
        show (keep ? refill.shownBefore : categoryName (names, *refill.loadedCategory), ! keep);
    }
    else if (! refill.categoryChosen && ! refill.listedAny)
    {
        // The selector was emptied and nothing was listed: it shows the current sound's category.
        show (categoryName (names, refill.currentCategory), true);
    }

    return s;
}

std::optional<juce::String> shownAfterLoad (const juce::String& shownNow, const juce::StringArray& names, int currentCategory,
                                            int loadedFileCategory)
{
    if (loadedFileCategory != currentCategory)
        return allCategories;

    if (shownNow != allCategories)
        return categoryName (names, currentCategory);

    return std::nullopt;
}

int steppedIndex (int selectedIndex, int step, int numItems)
{
    if (numItems <= 0)
        return -1;

    // With 5 items, a step of 1 from index 4 stays at 4; from no selection either arrow gives 0.
    return selectedIndex < 0 ? 0 : juce::jlimit (0, numItems - 1, selectedIndex + step);
}
} // namespace dizoda::selectors
