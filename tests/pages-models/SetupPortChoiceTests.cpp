#include "SetupPortChoice.h"

#include <gtest/gtest.h>

namespace ports = dizoda::setup_ports;
using ports::PortList;

// A choice in each list, with and without a clash: which port opens and as what, and when the keyboard
// controller lets its port go with which warning. The main input wins a clash; the keyboard controller gives way.
TEST (SetupPortChoice, EachListOpensItsPortAndAClashReleasesTheKeyboardController)
{
    const juce::String takenByKb = juce::String ("MIDI port was already selected as KB Controller.") + "\n"
                                   + "This will replace the KB Controller input.";
    const juce::String takenByInput = "MIDI port already selected as MIDI input.";

    struct Case
    {
        const char* what;
        PortList list;
        const char* name;
        bool opensInput;
        int inputNumber;
        bool opensOutput;
        bool releasesKb;
        juce::String warning;
    };
    const Case cases[] = {
        { "input, free port", PortList::midiInput, "Port B", true, 1, false, false, {} },
        { "input takes the keyboard's port", PortList::midiInput, "Port K", true, 1, false, true, takenByKb },
        { "output, even on the input's port", PortList::midiOutput, "Port A", false, 0, true, false, {} },
        { "output, even on the keyboard's port", PortList::midiOutput, "Port K", false, 0, true, false, {} },
        { "keyboard, free port", PortList::kbController, "Port B", true, 2, false, false, {} },
        { "keyboard on the input's port", PortList::kbController, "Port A", false, 0, false, true, takenByInput },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto choice = ports::choosePort (c.list, c.name, "Port A", "Port K", false, true);
        EXPECT_EQ (choice.opensInput, c.opensInput);
        if (c.opensInput)
            EXPECT_EQ (choice.inputNumber, c.inputNumber);
        EXPECT_EQ (choice.opensOutput, c.opensOutput);
        EXPECT_EQ (choice.releasesKbController, c.releasesKb);
        EXPECT_EQ (choice.warning, c.warning);
    }
}

// A port that does not open marks its list, except on an inactive instance (it opens nothing) and for the
// keyboard controller's "None" (switching it off is no failure). "None" on the main input is an ordinary name.
TEST (SetupPortChoice, AFailureShowsOnlyOnAnActiveInstanceAndNotForNone)
{
    struct Case
    {
        PortList list;
        bool isNone;
        bool active;
        bool failureShows;
    };
    const Case cases[] = {
        { PortList::midiInput, false, true, true },      { PortList::midiOutput, false, true, true },
        { PortList::kbController, false, true, true },   { PortList::kbController, true, true, false },
        { PortList::midiInput, true, true, true },       { PortList::midiInput, false, false, false },
        { PortList::midiOutput, false, false, false },   { PortList::kbController, false, false, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ports::choosePort (c.list, "Port B", "Port A", "Port K", c.isNone, c.active).failureShows, c.failureShows)
            << (int) c.list << " none " << c.isNone << " active " << c.active;
}
