// Which MIDI inputs the editor opens itself as it starts, apart from any component. Under Pro Tools the engine
// opens no input when the processor is made; the editor opens the remembered ones and, when the preferences do not
// say where the instrument is, looks for the instrument's own ports by their names.
#pragma once

#include "HostKind.h"
#include "InstrumentPortNames.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace dizoda::startup
{
// What the preferences remember: "DefaultMidiInput", "KbControllerInput" and "DefaultMidiOutput".
struct RememberedPorts
{
    juce::String input, keyboardInput, output;
};

// One input the editor opens, by its listed name, as the main input (1) or the keyboard controller's (2). An input
// found by its name (not remembered) opens to reconnect, and the setup page shows it once it is open.
struct InputOpening
{
    juce::String name;
    int inputNumber = 1;
    bool foundByName = false;
};

struct StartupInputs
{
    std::vector<InputOpening> openings; // in the order they open
    bool searchedByName = false;        // the listed ports were searched for the instrument's
};

// Whether a listed port is the instrument's, by its name: the engine's own rule.
using dizoda::isInstrumentPortName;

/** What the editor opens under `host`, with the preferences remembering `remembered` (nothing when there are no
    preferences), among the listed inputs and outputs. The search takes the last matching input, and only when an
    output matches too. */
StartupInputs startupInputs (HostKind host, const std::optional<RememberedPorts>& remembered, const juce::StringArray& inputNames,
                             const juce::StringArray& outputNames);
} // namespace dizoda::startup
