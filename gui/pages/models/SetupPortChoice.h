// What the setup page does when a port is chosen in one of its three lists, apart from any component: which port
// opens and how, and what happens when the keyboard controller and the main input would share a port.
#pragma once

#include <juce_core/juce_core.h>

namespace dizoda::setup_ports
{
enum class PortList
{
    midiInput,
    midiOutput,
    kbController
};

struct PortChoice
{
    bool opensInput = false;     // the port opens as an input, on `inputNumber` (1 main, 2 keyboard controller)
    int inputNumber = 0;
    bool opensOutput = false;    // the port opens as the output
    bool releasesKbController = false; // the keyboard controller's input closes and its list is reset, with `warning`
    juce::String warning;
    bool failureShows = false;   // a port that does not open marks its list
};

/** The choice of `name` in `list`, while the main input list shows `inputShown` and the keyboard controller's
    `kbShown`. `isNone` is the keyboard controller's "None" item; an inactive instance marks no failure. */
PortChoice choosePort (PortList list, const juce::String& name, const juce::String& inputShown, const juce::String& kbShown,
                       bool isNone, bool instanceActive);
} // namespace dizoda::setup_ports
