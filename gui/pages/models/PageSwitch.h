// What a click on one of the editor's page buttons does, apart from any component: the pages it shows, what it
// readies before and after they show, the page remembered in the preferences and whether the window unfolds.
#pragma once

#include <vector>

namespace dizoda::pages
{
/** The editor's page buttons. */
enum class PageButton
{
    editor,
    sequencer,
    setup,
    mapping,
    librarian
};

/** The pages the editor shows and hides. */
enum class Page
{
    main,
    extended,
    sequencer,
    setup,
    mapping,
    librarian
};

constexpr Page allPages[] = { Page::main, Page::extended, Page::sequencer, Page::setup, Page::mapping, Page::librarian };

/** One thing a page switch does; a switch does its steps in the order its row lists them. */
enum class PageStep
{
    buildMappingGrid,        // the mapping page builds its grid (once)
    requestGlobal,           // the instrument is asked for its global settings
    requestMapping,          // the instrument is asked for its CC mapping
    styleOnFirstShowing,     // the page being opened gets its look the first time it shows
    showPages,               // the row's pages show, every other page hides
    markParametersChanged,   // the next poll refreshes the sound pages from the parameters
    updateSequencer,         // the sequencer page redraws its steps
    startRecall,             // the page's settings are recalled from the preferences after the row's delay
    bringLibrarianToFront,   // the librarian page comes to the front and shows its lists
    rememberPage,            // the row's preference value is written to "currentPanel" and saved
    unfold                   // the window unfolds to its full height
};

struct PageSwitch
{
    PageButton button;
    const char* preferenceValue; // what "currentPanel" holds while the page is shown
    std::vector<Page> shown;
    int recallDelayMs;           // for startRecall
    std::vector<PageStep> steps;

    bool shows (Page page) const;
};

/** Every page button's switch, in the order of the buttons. */
const std::vector<PageSwitch>& pageSwitches();
} // namespace dizoda::pages
