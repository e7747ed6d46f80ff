#pragma once

#include <functional>

#include <juce_core/juce_core.h>

#include "PortHandlerDeployment.h"

class PluginAudioProcessor;

// The plug-ins' side of the MIDI port handler: installing its executable into the data folder and choosing the
// transport. The processor calls both at their places in its construction.
struct PortHandlerClient
{
    // Right after the data folder's path is known (plug-in builds only): writes the handler the plug-in carries
    // when the file in the data folder is missing or differs from it in any byte. Returns the bytes the handler
    // must hold to be started, and why it cannot be when its installation failed.
    static dizoda::HandlerBytes installExecutables (PluginAudioProcessor& processor);

    // At the transport step of the plug-in builds: reads the preference "pluginMIDIPort", starts the chosen
    // transport and returns its mode (0 direct ports, 1 child process, 2 named pipe). The pipe transport starts
    // the handler only when the file in the data folder holds exactly the installed bytes.
    static int chooseAndStartTransport (PluginAudioProcessor& processor, const dizoda::HandlerBytes& handler);

    // Test hooks. Direct transport: plug-in processors open their ports themselves, nothing is installed or
    // started (tests written for the direct ports). Handler bytes: what the plug-in carries, instead of the
    // embedded handler (empty: the embedded one). Warning: where the unreachable-handler warning goes (empty: the
    // asynchronous native message box).
    static void setDirectTransportForTesting (bool direct);
    static void setHandlerBytesForTesting (const juce::MemoryBlock& bytes);
    static void setWarningFunctionForTesting (std::function<void (const juce::String&, const juce::String&)> warn);
};
