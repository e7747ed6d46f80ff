#include "PageSwitch.h"

#include <algorithm>

namespace dizoda::pages
{
bool PageSwitch::shows (Page page) const
{
    return std::find (shown.begin(), shown.end(), page) != shown.end();
}

const std::vector<PageSwitch>& pageSwitches()
{
    using S = PageStep;

    static const std::vector<PageSwitch> table {
        { PageButton::editor, "Editor", { Page::main, Page::extended }, 0,
          { S::showPages, S::markParametersChanged, S::rememberPage } },
        { PageButton::sequencer, "Sequencer", { Page::main, Page::sequencer }, 0,
          { S::styleOnFirstShowing, S::showPages, S::markParametersChanged, S::updateSequencer, S::rememberPage, S::unfold } },
        // The setup page shows the global settings: they are asked for again, and the page recalls its own
        // choices from the preferences on the next tick.
        { PageButton::setup, "Setup", { Page::main, Page::setup }, 1,
          { S::styleOnFirstShowing, S::showPages, S::requestGlobal, S::startRecall, S::rememberPage, S::unfold } },
        { PageButton::mapping, "Mapping", { Page::main, Page::mapping }, 10,
          { S::buildMappingGrid, S::requestGlobal, S::requestMapping, S::styleOnFirstShowing, S::showPages, S::startRecall,
            S::rememberPage, S::unfold } },
        { PageButton::librarian, "Librarian", { Page::main, Page::extended, Page::librarian }, 0,
          { S::showPages, S::bringLibrarianToFront, S::rememberPage, S::unfold } },
    };

    return table;
}
} // namespace dizoda::pages
