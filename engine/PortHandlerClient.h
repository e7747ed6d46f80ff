#pragma once

class PluginAudioProcessor;

// The plug-ins' side of the MIDI port handler: installing its executable into the data folder and choosing the
// transport. The processor calls both at their places in its construction; the port-handler client fills them in.
struct PortHandlerClient
{
    // Right after the data folder's path is known (plug-in builds only).
    static void installExecutables (PluginAudioProcessor& processor);

    // At the transport step of the plug-in builds: reads the preference "pluginMIDIPort", starts the chosen
    // transport and returns its mode (0 direct ports, 1 child process, 2 named pipe).
    static int chooseAndStartTransport (PluginAudioProcessor& processor);
};
