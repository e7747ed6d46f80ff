#include "PortHandlerClient.h"

// Until the port handler is installed by the plug-ins, every build opens the MIDI ports directly.
void PortHandlerClient::installExecutables (PluginAudioProcessor&) {}

int PortHandlerClient::chooseAndStartTransport (PluginAudioProcessor&) { return 0; }
