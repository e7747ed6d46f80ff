#include "SetupPortChoice.h"

namespace dizoda::setup_ports
{
PortChoice choosePort (PortList list, const juce::String& name, const juce::String& inputShown, const juce::String& kbShown,
                       bool isNone, bool instanceActive)
{
    PortChoice choice;
    // An inactive instance opens nothing, and switching the keyboard controller off is no failure: neither marks
    // the list.
    choice.failureShows = instanceActive && ! (list == PortList::kbController && isNone);

    switch (list)
    {
        case PortList::midiInput:
            // The main input takes the port: the keyboard controller lets it go before the input opens.
            if (name == kbShown)
            {
                choice.releasesKbController = true;
                choice.warning = TRANS ("MIDI port was already selected as KB Controller.") + "\n" + TRANS ("This will replace the KB Controller input.");
            }
            choice.opensInput = true;
            choice.inputNumber = 1;
            break;

        case PortList::midiOutput:
            choice.opensOutput = true;
            break;

        case PortList::kbController:
            // The keyboard controller cannot have the main input's port: it is let go instead.
            if (name == inputShown)
            {
                choice.releasesKbController = true;
                choice.warning = TRANS ("MIDI port already selected as MIDI input.");
                break;
            }
            choice.opensInput = true;
            choice.inputNumber = 2;
            break;
    }

    return choice;
}
} // namespace dizoda::setup_ports
