#include "PageSwitch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <utility>

namespace pg = dizoda::pages;
using pg::Page;
using pg::PageButton;
using S = pg::PageStep;

namespace
{
const pg::PageSwitch* find (PageButton button)
{
    const auto& table = pg::pageSwitches();
    const auto row = std::find_if (table.begin(), table.end(), [button] (const auto& r) { return r.button == button; });
    return row == table.end() ? nullptr : &*row;
}

std::size_t indexOf (const std::vector<pg::PageStep>& steps, pg::PageStep step)
{
    return (std::size_t) (std::find (steps.begin(), steps.end(), step) - steps.begin());
}

// A switch told in words, step by step, with the pages it shows, the recall's delay and the remembered value.
std::string script (const pg::PageSwitch& row)
{
    const char* const pageNames[] = { "main", "extended", "sequencer", "setup", "mapping", "librarian" };
    std::string text;

    for (const auto step : row.steps)
    {
        text += text.empty() ? "" : ", ";

        switch (step)
        {
            case S::buildMappingGrid: text += "build grid"; break;
            case S::requestGlobal: text += "ask global"; break;
            case S::requestMapping: text += "ask mapping"; break;
            case S::styleOnFirstShowing: text += "style"; break;
            case S::markParametersChanged: text += "mark changed"; break;
            case S::updateSequencer: text += "redraw steps"; break;
            case S::startRecall: text += "recall after " + std::to_string (row.recallDelayMs) + " ms"; break;
            case S::bringLibrarianToFront: text += "librarian to front"; break;
            case S::rememberPage: text += std::string ("remember ") + row.preferenceValue; break;
            case S::unfold: text += "unfold"; break;
            case S::showPages:
                text += "show";
                for (const auto page : pg::allPages)
                    if (row.shows (page))
                        text += std::string (" ") + pageNames[(int) page];
                break;
        }
    }

    return text;
}
} // namespace

// What each page button does, step by step: the order matters (the mapping page's grid is built before its look is
// applied and before it shows; the setup page asks for the global settings only once it shows), the pages shown are
// the ones the musician expects, and the preference value is the one start-up reads back.
TEST (PageSwitch, EveryButtonShowsItsPagesInItsOrder)
{
    const std::pair<PageButton, const char*> cases[] = {
        { PageButton::editor, "show main extended, mark changed, remember Editor" },
        { PageButton::sequencer, "style, show main sequencer, mark changed, redraw steps, remember Sequencer, unfold" },
        { PageButton::setup, "style, show main setup, ask global, recall after 1 ms, remember Setup, unfold" },
        { PageButton::mapping,
          "build grid, ask global, ask mapping, style, show main mapping, recall after 10 ms, remember Mapping, unfold" },
        { PageButton::librarian, "show main extended librarian, librarian to front, remember Librarian, unfold" },
    };

    for (const auto& [button, expected] : cases)
    {
        const auto* row = find (button);
        ASSERT_NE (row, nullptr) << expected;
        EXPECT_EQ (script (*row), expected);
    }
}

// Rules every switch keeps whatever its page: one row per button, preference values start-up can tell apart, the
// main panel always on screen, each step done once, the pages shown before anything that works on a shown page,
// and the page remembered once it is shown.
TEST (PageSwitch, EverySwitchKeepsTheCommonRules)
{
    const auto& table = pg::pageSwitches();
    std::set<PageButton> buttons;
    std::set<std::string> preferences;

    for (const auto& row : table)
    {
        SCOPED_TRACE (row.preferenceValue);
        buttons.insert (row.button);
        preferences.insert (row.preferenceValue);

        EXPECT_TRUE (row.shows (Page::main));
        EXPECT_EQ (std::set<pg::PageStep> (row.steps.begin(), row.steps.end()).size(), row.steps.size());

        const auto shown = indexOf (row.steps, S::showPages);
        ASSERT_LT (shown, row.steps.size());
        for (const auto after : { S::markParametersChanged, S::updateSequencer, S::startRecall, S::bringLibrarianToFront,
                                  S::rememberPage, S::unfold })
            if (indexOf (row.steps, after) < row.steps.size())
                EXPECT_GT (indexOf (row.steps, after), shown) << (int) after;

        EXPECT_LT (indexOf (row.steps, S::rememberPage), row.steps.size());
        if (indexOf (row.steps, S::unfold) < row.steps.size())
            EXPECT_GT (indexOf (row.steps, S::unfold), indexOf (row.steps, S::rememberPage));
    }

    EXPECT_EQ (buttons.size(), table.size());
    EXPECT_EQ (buttons.size(), 5u);
    EXPECT_EQ (preferences.size(), table.size());
}
