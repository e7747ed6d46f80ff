// The editor's category and preset selectors without the editor: the names they read from the category file, the
// presets a folder lists, the categories in use, the presets a category lists and which category is shown after a
// refill or a preset load.
#include "BinaryData.h"
#include "CategoryFile.h"
#include "LibrarianTestSupport.h"
#include "SelectorModel.h"

namespace dizoda::test
{
namespace
{
    namespace sel = selectors;

    // "id:text" for each item, a "*" after a ticked one, joined by blanks.
    std::string describe (const std::vector<sel::Item>& items)
    {
        // An empty list gives an empty string, which is how the cases below expect "no items".
        juce::StringArray parts;
        for (const auto& item : items)
            parts.add (juce::String (item.id) + ":" + item.text + (item.ticked ? "*" : ""));
        return parts.joinIntoString (" ").toStdString();
    }

    // The list's size before each push numbers the entry, so { 2, 0, 1 } gives P0 in category 2,
    // P1 in category 0 and P2 in category 1. The paths are made up; they serve to tell the entries
    // apart.
    std::vector<sel::Listed> presetsOfCategories (const std::vector<int>& categories)
    {
        std::vector<sel::Listed> listed;
        for (int category : categories)
            listed.push_back ({ juce::File ("/presets/" + juce::String ((int) listed.size()) + ".syx"),
                                "P" + juce::String ((int) listed.size()), category });
        return listed;
    }
} // namespace

//==============================================================================
TEST (SelectorCategoryNames, TheFilesNamesAsTheyStandOrTheDefaultsWithOneNotice)
{
    ScratchFolder t;
    const auto shortFile = t.folder.getChildFile ("short.xml");
    // The second entry has no Name attribute and must still hold its place as an empty name, or
    // THREE would move from category 2 to category 1.
    shortFile.replaceWithText ("<CATEGORY>\n  <1 Name=\"ONE\"/>\n  <2/>\n  <3 Name=\"THREE\"/>\n</CATEGORY>\n");
    const auto emptyList = t.folder.getChildFile ("empty.xml");
    emptyList.replaceWithText ("<CATEGORY></CATEGORY>");
    const auto broken = t.folder.getChildFile ("broken.xml");
    // The CATEGORY element is not closed, so the text does not parse as XML.
    broken.replaceWithText ("<CATEGORY><1 Name=\"MISC\"/>");
    const auto aFolder = t.folder.getChildFile ("folder.xml");
    ASSERT_TRUE (aFolder.createDirectory().wasOk());
    const auto full = t.folder.getChildFile ("PresetCategories.xml");
    full.replaceWithData (BinaryData::PresetCategories_xml, (size_t) BinaryData::PresetCategories_xmlSize);

    struct Case
    {
        const char* name;
        juce::File file;
        juce::StringArray expected;
        bool noticed; // the first reading tells the musician
    };

    const Case cases[] = {
        { "a short file: its names only, an entry without a name unnamed", shortFile, { "ONE", "", "THREE" }, false },
        { "an empty list: no names", emptyList, {}, false },
        { "the default file", full, categories::defaultNames(), false },
        { "a missing file: the defaults, nothing to tell", t.folder.getChildFile ("none.xml"), categories::defaultNames(), false },
        { "a broken file: the defaults, told", broken, categories::defaultNames(), true },
        { "a folder in its place: the defaults, told", aFolder, categories::defaultNames(), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The missing file and the folder both give an empty text here, so the comparison at the
        // end also catches a file with contents being written where there was none.
        const auto before = c.file.existsAsFile() ? c.file.loadFileAsString() : juce::String();
        // Starting with a text shows that the call empties the notice when it has nothing to tell;
        // a notice left as it was would fail the cases that expect none.
        juce::String notice = "stale";
        EXPECT_EQ (categories::namesOrDefaults (c.file, notice), c.expected);
        // The folder case follows the broken file's and still expects a notice, so having told of
        // one file must not silence another.
        EXPECT_EQ (notice.isNotEmpty(), c.noticed) << notice;

        if (c.noticed)
        {
            EXPECT_TRUE (notice.contains (c.file.getFullPathName())) << notice;
            EXPECT_TRUE (notice.contains ("could not be read")) << notice;
        }

        // Read again: the same names, and nothing new to tell.
        EXPECT_EQ (categories::namesOrDefaults (c.file, notice), c.expected);
        EXPECT_TRUE (notice.isEmpty()) << notice;
        EXPECT_EQ (c.file.existsAsFile() ? c.file.loadFileAsString() : juce::String(), before) << "reading writes nothing";
    }
}

TEST (SelectorCategoryNames, ABrokenFileMendedAndBrokenAgainIsToldAgain)
{
    ScratchFolder t;
    const auto file = t.folder.getChildFile ("c.xml");
    juce::String notice;

    file.replaceWithText ("<CATEGORY><1 Name=\"A\"/>");
    categories::namesOrDefaults (file, notice);
    EXPECT_TRUE (notice.isNotEmpty());

    file.replaceWithText ("<CATEGORY><1 Name=\"A\"/></CATEGORY>");
    EXPECT_EQ (categories::namesOrDefaults (file, notice), juce::StringArray ({ "A" }));
    EXPECT_TRUE (notice.isEmpty());

    // The text is the same as the first broken one. The notice must therefore come back because of
    // the good reading in between, not because the contents are new.
    file.replaceWithText ("<CATEGORY><1 Name=\"A\"/>");
    categories::namesOrDefaults (file, notice);
    EXPECT_TRUE (notice.isNotEmpty()) << "a problem met again after a good reading is new";
}

//==============================================================================
TEST (SelectorModel, CategoriesInUseInTheOrderThePresetsFirstUseThem)
{
    // Categories 0, 1 and 3 are named, 2 is not; the list has no name past category 3.
    const juce::StringArray names { "MISC", "BASS", "", "LEAD" };

    struct Case
    {
        const char* name;
        std::vector<int> categories; // of the listed presets, in listing order
        const char* expected;
    };

    // Id 1 is ALL, and the categories take ids from 2 in the order of first use. With { 3, 0, 3,
    // 1, 0 }, LEAD gets 2, MISC 3 and BASS 4, and the repeats add nothing. An unnamed category
    // leaves a gap: with { 2, 1, 2, 3 }, category 2 uses up id 2 without being shown, so BASS
    // starts at 3.
    const Case cases[] = {
        { "no preset: ALL only", {}, "1:ALL" },
        { "gaps, first use decides the order", { 3, 0, 3, 1, 0 }, "1:ALL 2:LEAD 3:MISC 4:BASS" },
        { "an unnamed category takes an id but is no item", { 2, 1, 2, 3 }, "1:ALL 3:BASS 4:LEAD" },
        { "a category past the names is unnamed too", { 7, 0, 21 }, "1:ALL 3:MISC" },
        { "a negative category is unnamed", { -1, 1 }, "1:ALL 3:BASS" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (describe (sel::categoryItems (names, presetsOfCategories (c.categories))), c.expected);
    }

    // Two categories of one name are one item, which lists the presets of both.
    const juce::StringArray twice { "MISC", "PADS", "PADS" };
    // P0 is in category 2 and P2 in category 1, both named PADS. The filter compares names, not
    // category numbers, so it finds both, while P1 of MISC is left out.
    const auto listed = presetsOfCategories ({ 2, 0, 1 });
    EXPECT_EQ (describe (sel::categoryItems (twice, listed)), "1:ALL 2:PADS 3:MISC");
    EXPECT_EQ (describe (sel::presetItems (twice, listed, "PADS", {})), "1:P0 3:P2");
}

TEST (SelectorModel, AShortCategoryFileLeavesTheSelectorsWithoutTheCategoriesItDoesNotName)
{
    // The library table names every category (the built-in name where the file has none); the selectors show
    // only what the file names. A preset of a category past the file's end is listed under ALL only.
    ScratchFolder t;
    const auto file = t.folder.getChildFile ("PresetCategories.xml");
    file.replaceWithText ("<CATEGORY>\n  <1 Name=\"ANY\"/>\n  <2 Name=\"LOW\"/>\n</CATEGORY>\n");
    juce::String notice;
    const auto names = categories::namesOrDefaults (file, notice);
    // P0 is in category 1 (LOW), P1 in category 6, which the file does not name, and P2 in
    // category 0 (ANY). Category 6 uses up id 3, hence the step from 2 to 4 in the items.
    const auto listed = presetsOfCategories ({ 1, 6, 0 });

    EXPECT_EQ (describe (sel::categoryItems (names, listed)), "1:ALL 2:LOW 4:ANY");
    // P1 is in category 6, whose built-in name is LEAD, but the filter must not find it by a name
    // the file does not give.
    EXPECT_EQ (describe (sel::presetItems (names, listed, "LEAD", {})), "");
    EXPECT_EQ (categories::namesInUse (file)[6], "LEAD") << "the library's reading stays as it is";

    // An unreadable file gives the default names in both readings.
    file.replaceWithText ("<CATEGORY>");
    // With the default names category 6 is named too, so the ids run without a gap: category 1 is
    // CLASSIC, 6 is LEAD and 0 is MISC.
    EXPECT_EQ (describe (sel::categoryItems (categories::namesOrDefaults (file, notice), listed)), "1:ALL 2:CLASSIC 3:LEAD 4:MISC");
    // The broken file is read again on each pass, so the defaults must keep coming after the first
    // reading has met the problem.
    for (int category = 0; category < 22; ++category)
        EXPECT_EQ (sel::categoryName (categories::namesOrDefaults (file, notice), category), categories::namesInUse (file)[category]);
}

TEST (SelectorModel, ACategoryListsItsPresetsUnderTheirUnfilteredIds)
{
    // Category 2 has an empty name and category 9 lies past the list. Both count as unnamed, so P3
    // and P4 share the empty filter.
    const juce::StringArray names { "MISC", "BASS", "" };
    auto listed = presetsOfCategories ({ 1, 0, 1, 2, 9 });
    // An empty preset name is replaced by a placeholder in the item's text; the preset still
    // belongs to MISC.
    listed[1].name = "";
    const auto loaded = listed[2].file;

    // The filter, the items listed.
    const std::pair<const char*, const char*> cases[] = {
        { "ALL", "1:P0 2:(no name) 3:P2* 4:P3 5:P4" },
        { "BASS", "1:P0 3:P2*" },
        { "MISC", "2:(no name)" },
        { "", "4:P3 5:P4" }, // the filter a loaded preset of an unnamed category leaves
        { "LEAD", "" },
        { "bass", "" },
    };

    for (const auto& [filter, expected] : cases)
        EXPECT_EQ (describe (sel::presetItems (names, listed, filter, loaded)), expected) << "filter \"" << filter << "\"";

    // This file shares the name 2.syx with P2 but lies in another folder, so the tick must depend
    // on the whole path.
    EXPECT_EQ (describe (sel::presetItems (names, listed, "ALL", juce::File ("/elsewhere/2.syx"))), "1:P0 2:(no name) 3:P2 4:P3 5:P4")
        << "only the loaded file itself is ticked";
}

//==============================================================================
TEST (SelectorModel, TheMirrorFolderListsItsSlotFilesAPlainFolderItsPresetFiles)
{
    ScratchFolder t;
    const auto folder = t.folder.getChildFile ("Hardware bank");
    ASSERT_TRUE (folder.createDirectory().wasOk());

    // Created out of order, so that the order expected below has to come from the listing itself.
    for (const auto* name : { "010.syx", "002.syx", "000.syx", "Pad 10.syx", "pad 2.syx" })
        ASSERT_TRUE (folder.getChildFile (name).replaceWithData (BinaryData::Init_Preset_syx, (size_t) BinaryData::Init_Preset_syxSize));
    // A slot name with contents of the wrong size: both ways of listing the folder leave it out.
    ASSERT_TRUE (folder.getChildFile ("001.syx").replaceWithText ("damaged"));
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("x"));

    const auto namesListed = [] (const juce::Array<juce::File>& files)
    {
        juce::StringArray names;
        for (const auto& f : files)
            names.add (f.getFileName());
        return names.joinIntoString (" ");
    };

    // The second argument is the mirror's folder. When it equals the folder listed, files without
    // a slot name, such as "Pad 10.syx", are left out.
    EXPECT_EQ (namesListed (sel::listFolder (folder, folder)), "000.syx 002.syx 010.syx") << "as the mirror";
    // The order ignores case and compares numbers by value, so "pad 2" comes before "Pad 10"; a
    // plain character comparison would put "Pad 10" first.
    EXPECT_EQ (namesListed (sel::listFolder (folder, t.folder.getChildFile ("other"))), "000.syx 002.syx 010.syx pad 2.syx Pad 10.syx")
        << "as a plain folder";
    EXPECT_EQ (namesListed (sel::listFolder (t.folder.getChildFile ("gone"), folder)), "");
}

TEST (SelectorModel, TheFolderPreferenceCountsOnlyAsAnAbsolutePath)
{
    EXPECT_EQ (sel::folderFromPreference ("/some/where"), juce::File ("/some/where"));
    // juce::File expects an absolute path, so a relative preference must give the empty File
    // rather than a folder that depends on where the program runs.
    EXPECT_EQ (sel::folderFromPreference ("some/where"), juce::File());
    EXPECT_EQ (sel::folderFromPreference (""), juce::File());
}

//==============================================================================
TEST (SelectorModel, ARefillKeepsOrResetsTheCategoryShown)
{
    const juce::StringArray names { "MISC", "BASS", "LEAD" };
    // Kept apart from 0, which is a real category, here MISC.
    const std::optional<int> none; // no loaded file

    struct Case
    {
        const char* name;
        sel::Refill refill; // shown before, filter before, chosen, asked, folder, presets, loaded file's category, current
        // The filter the preset list is filled with. It can differ from the one left afterwards:
        // with BASS shown and a loaded file of category 2, the list is filled for BASS, then
        // filter and selector go to LEAD.
        const char* listFilter;
        const char* filterAfter;
        const char* shown; // "-": the selector keeps its text
        bool showCurrent;
    };

    // The last two numbers of a refill are the loaded file's category and the current sound's.
    // Where both are given and no category was chosen, the file's decides: 2 and 1 show LEAD, not
    // BASS. With no folder the list filter is the one held before, even if a category was chosen.
    const Case cases[] = {
        { "presets, no loaded file: all of them", { "", "", false, false, true, true, none, 1 }, "ALL", "ALL", "ALL", true },
        { "presets, a loaded file: the list keeps the category shown, the selector shows the file's",
          { "BASS", "ALL", false, false, true, true, 2, 1 }, "BASS", "LEAD", "LEAD", true },
        { "presets, a loaded file, ALL shown: ALL stays", { "ALL", "BASS", false, false, true, true, 2, 2 }, "ALL", "ALL", "ALL", true },
        { "a category chosen, a loaded file: the choice stays", { "LEAD", "ALL", true, false, true, true, 0, 0 }, "LEAD", "LEAD", "LEAD", true },
        { "a category chosen, no loaded file: back to ALL", { "LEAD", "ALL", true, false, true, true, none, 2 }, "ALL", "ALL", "ALL", true },
        { "an empty folder, no loaded file: the current sound's category", { "ALL", "ALL", false, false, true, false, none, 0 }, "ALL", "MISC",
          "MISC", true },
        { "an empty folder, a loaded file: its category", { "BASS", "BASS", false, false, true, false, 2, 0 }, "BASS", "LEAD", "LEAD", true },
        { "no folder, nothing asked: nothing changes", { "BASS", "BASS", false, false, false, false, none, 2 }, "BASS", "BASS", "-", false },
        { "no folder, asked: the current sound's category", { "", "ALL", false, true, false, false, none, 2 }, "ALL", "LEAD", "LEAD", true },
        { "no folder, asked, a category chosen: it stays", { "BASS", "ALL", true, true, false, false, none, 2 }, "ALL", "ALL", "-", true },
        { "a loaded file of an unnamed category", { "BASS", "ALL", false, false, true, true, 7, 0 }, "BASS", "", "", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto s = sel::select (c.refill, names);
        EXPECT_EQ (s.listFilter, c.listFilter);
        EXPECT_EQ (s.filter, c.filterAfter);
        // An empty optional means the selector's text is left alone, while an empty string blanks
        // it, as for category 7, which has no name. The "-" keeps the two apart.
        EXPECT_EQ (s.shown.value_or ("-"), c.shown);
        EXPECT_EQ (s.showCurrent, c.showCurrent);
    }
}

TEST (SelectorModel, APresetLoadShowsItsCategoryOrAll)
{
    const juce::StringArray names { "MISC", "BASS", "LEAD" };

    struct Case
    {
        const char* name;
        const char* shownNow;
        int current, loadedFile;
        const char* shown; // "-": the selector keeps its text
    };

    // Differing categories give ALL whatever is shown, so with ALL already up the result is "ALL"
    // and not the empty optional. ALL is left alone only when the two agree.
    const Case cases[] = {
        { "a category shown: the sound's", "BASS", 2, 2, "LEAD" },
        { "ALL shown: it stays", "ALL", 2, 2, "-" },
        { "the sound is not the loaded file's category: ALL", "BASS", 2, 1, "ALL" },
        { "ALL shown, categories differ: ALL", "ALL", 0, 1, "ALL" },
        { "an unnamed category: no name", "BASS", 9, 9, "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        EXPECT_EQ (sel::shownAfterLoad (c.shownNow, names, c.current, c.loadedFile).value_or ("-"), c.shown);
    }
}

TEST (SelectorModel, TheArrowsStepOneItemAndStopAtTheEnds)
{
    struct Case
    {
        int selected, step, numItems, expected;
    };

    // The sum is held between 0 and the last index: 2 + 1 of 3 items stays at 2, and 0 - 1 stays
    // at 0. With no items the result is -1 even if an index of 0 is passed in.
    const Case cases[] = {
        { 0, 1, 3, 1 },  { 1, -1, 3, 0 }, { 2, 1, 3, 2 }, { 0, -1, 3, 0 },
        { -1, 1, 3, 0 }, { -1, -1, 3, 0 }, // none selected: the first
        { 0, 1, 0, -1 }, { -1, 1, 0, -1 }, // no item: nothing to select
    };

    for (const auto& c : cases)
        EXPECT_EQ (sel::steppedIndex (c.selected, c.step, c.numItems), c.expected)
            << c.selected << " " << c.step << " of " << c.numItems;
}
} // namespace dizoda::test
