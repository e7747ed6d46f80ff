// The editor's twin: the same size, built from the same layout tables as the editor's shell and its six pages,
// with plain JUCE widgets of the same kinds at the same rectangles and the same background images, and no engine
// behind it (no parameters, ports, files or timers). What a JUCE editor of this size and complexity costs to open,
// paint and close; editor_bench measures the real editor next to it.
#pragma once

#include "TwinPage.h"

class TwinEditor : public TwinPage
{
public:
    TwinEditor();

    // The pages, as the editor shows them at first: the main panel and the extended page; the others hidden.
    TwinPage* upper = nullptr;
    TwinPage* extended = nullptr;
    TwinPage* sequencer = nullptr;
    TwinPage* setup = nullptr;
    TwinPage* mapping = nullptr;
    TwinPage* librarian = nullptr;

    // Shows one lower page (extended, sequencer, setup or mapping) and hides the others, as a page button does.
    void showLowerPage (TwinPage* page);

    // How many widgets the twin holds (all pages, the grid and the step editors), for the benchmark's check.
    int countWidgets() const;
};
