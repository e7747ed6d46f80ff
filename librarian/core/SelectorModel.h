// The main editor's category and preset selectors apart from any component: which presets the selector folder
// lists, the categories in use among them, the presets a category lists, and which category the selector shows
// after a refill or a preset load. The editor's selectors only show what this gives and forward the choices.
#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace dizoda::selectors
{
// The category selector's first item: every listed preset.
inline const juce::String allCategories { "ALL" };
constexpr int allCategoriesId = 1;

// One item of a selector.
struct Item
{
    int id = 0;
    juce::String text;
    bool ticked = false;

    bool operator== (const Item& other) const { return id == other.id && text == other.text && ticked == other.ticked; }
};

// A preset the selector folder lists.
struct Listed
{
    juce::File file;
    juce::String name;
    int category = 0;
};

// The folder named by the preference "PresetSelectorFolder": juce::File() unless the value is an absolute path.
juce::File folderFromPreference (const juce::String& value);

// The preset files the selector lists from `folder`, in natural order. In the hardware bank's mirror folder these
// are its slot files that are not damaged (as in the bank table); in any other folder the plain preset files the
// mirror's listing takes (756 bytes, ".syx", directly inside).
juce::Array<juce::File> listFolder (const juce::File& folder, const juce::File& mirrorFolder);

// The name `category` has among `names` (see categories::namesOrDefaults); empty when it has none.
juce::String categoryName (const juce::StringArray& names, int category);

// What the preset selector shows for a preset of this name.
juce::String itemText (const juce::String& presetName);

// The category selector's items: ALL, then each category name in use among `listed`, in the order the presets
// first use it. A name's id is 2 + its place among the names in use; the empty name (a category without a name)
// takes a place but is not an item, so its presets are listed under ALL only.
std::vector<Item> categoryItems (const juce::StringArray& names, const std::vector<Listed>& listed);

// The preset selector's items for the category `filter` (ALL: every preset): each preset whose category has that
// name, with its place in `listed` + 1 as id whatever the filter; the loaded file's item is ticked.
std::vector<Item> presetItems (const juce::StringArray& names, const std::vector<Listed>& listed, const juce::String& filter,
                               const juce::File& loadedFile);

// What a refill of the selectors starts from.
struct Refill
{
    juce::String shownBefore;          // the category selector's text
    juce::String filter;               // the category the preset list was filtered by last time
    bool categoryChosen = false;       // the refill answers a choice in the category selector, whose items stay
    bool updateAsked = false;          // the librarian asked for the selectors to show the current preset again
    bool folderListed = false;         // the selector folder is a folder and was listed (perhaps with no preset)
    bool listedAny = false;            // the listing holds at least one preset
    std::optional<int> loadedCategory; // the loaded preset file's category, when that file exists
    int currentCategory = 0;           // the category of the sound being edited
};

// What the refill ends with.
struct Selection
{
    juce::String listFilter;           // the category whose presets the preset selector lists now
    juce::String filter;               // the category remembered for the next refill
    std::optional<juce::String> shown; // the category selector's new text; none: it keeps what it shows
    bool showCurrent = false;          // the preset selector shows the current preset's name
};

// The selection rule of a refill. Presets listed: with a loaded file the list keeps the category shown, without
// one it lists every preset and the selector shows ALL. Then, when the selectors show the current preset again
// (the folder was listed or the librarian asked): with a loaded file the selector keeps a category just chosen or
// ALL, else it shows the loaded file's category; without one and with nothing listed it shows the current
// sound's category (unless the refill answers a choice).
Selection select (const Refill& refill, const juce::StringArray& names);

// What the category selector shows once a preset load is announced, from what it shows now: the current sound's
// category unless it shows ALL; ALL when the sound's category is not the loaded file's. None: it keeps its text.
std::optional<juce::String> shownAfterLoad (const juce::String& shownNow, const juce::StringArray& names, int currentCategory,
                                            int loadedFileCategory);

// The item an arrow beside the category selector selects: one step from the selected one, stopping at the ends;
// the first when none is selected. -1 when the selector has no item.
int steppedIndex (int selectedIndex, int step, int numItems);
} // namespace dizoda::selectors
