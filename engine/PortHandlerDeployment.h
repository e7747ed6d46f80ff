#pragma once

#include "MidiTransport.h"

#include <juce_data_structures/juce_data_structures.h>

#include <functional>

// The plug-in's side of the MIDI port handler: installing the handler executable in the data folder, choosing the
// transport from the preferences and starting the handler. The pipe itself is the engine's pipe transport.
namespace dizoda
{
class StartupLog;

// File name of the handler in the data folder (one 64-bit Linux build).
extern const char* const portHandlerExecutableName; // "Dizoda MidiPortHandler(x64)"

// Preference that chooses the transport, and its three values.
extern const char* const pluginMidiPortKey; // "pluginMIDIPort"
extern const char* const directAccessTransport; // "directAccess"
extern const char* const childProcessTransport; // "childProcess"
extern const char* const pipeConnectionTransport; // "pipeConnection"

enum TransportMode
{
    directTransportMode = 0,
    childProcessTransportMode = 1,
    pipeTransportMode = 2
};

//==============================================================================
enum class DeploymentResult
{
    alreadyInPlace, // the file held exactly the given bytes
    written,
    failed
};

// Makes "<dataFolder>/Dizoda MidiPortHandler(x64)" hold exactly the given bytes and be executable by its owner
// only. The file on disk is compared byte for byte with what the plug-in carries and rewritten (through a temporary
// file, so a running handler keeps its old file) whenever it differs. A failure is logged when a log is given.
DeploymentResult deployPortHandler (const juce::File& dataFolder, const void* data, size_t size, StartupLog* log = nullptr);

// deployPortHandler for bytes that stay in place as long as the program runs (the handler the plug-in carries), for
// the processors of one host that each install it: once the file was found to hold exactly those bytes, a later
// call takes it as still in place without reading it again, as long as it is the same file (device and inode) with
// the same size, mode 0700 and the same modification and change times, and its change time was at least a few
// seconds old when it was compared (so any later write, rename or chmod shows in the change time). Anything else
// is compared in full again. This only spares the installation's reading: starting the handler still compares
// the file it starts (launchPortHandler).
DeploymentResult deployCarriedPortHandler (const juce::File& dataFolder, const void* data, size_t size, StartupLog* log = nullptr);

// The transport from "pluginMIDIPort": "directAccess" 0; "childProcess" 1, or 2 under Ableton Live;
// "pipeConnection" 2; any other text 0. When the key is absent, "pipeConnection" is stored and 2 returned.
int chooseTransport (juce::PropertySet& preferences, bool hostIsAbletonLive);

// Starts the handler as a process of its own, detached from the host, with the pipe name as its one argument, but
// only when the file is a plain file of this user that nobody else may write and holds exactly the expected bytes.
// What is started is the file just compared (through its open descriptor): a file put in its place after the
// comparison is never run. No shell is involved. True when the executable was started; otherwise whyNot (when
// given) says why in the user's words. processId (when given) gets the started handler's process id (0 when none).
bool launchPortHandler (const juce::File& executable, const juce::String& pipeName, const void* expectedData, size_t expectedSize, juce::String* whyNot = nullptr, int* processId = nullptr);

// Runs between the comparison and the start (tests swap the file there).
void setLaunchHookForTesting (std::function<void()> hook);

// The warning shown when the handler cannot be reached, as title and text.
juce::String getUnreachableHandlerTitle();
juce::String getUnreachableHandlerMessage (const juce::File& executable);

// The warning's text when the handler was not started for a reason of its own (not installed, not the plug-in's).
juce::String getRefusedHandlerMessage (const juce::String& reason);

// The bytes the handler in the data folder must hold to be started; problem says why there is no handler to start
// (its installation failed), empty otherwise.
struct HandlerBytes
{
    const void* data = nullptr;
    size_t size = 0;
    juce::String problem;
};

//==============================================================================
// The pipe transport's start: start the handler from the data folder with a pipe name of its own (only when it
// holds the expected bytes, see launchPortHandler), then connect to that pipe and probe it with "init" through
// connectAndProbe (for at most about a second; the probe goes out as soon as the handler is there). When the
// handler could not be started (missing, not installed, not the plug-in's own), nothing is connected and nothing is
// waited for: connectAndProbe gets an empty name, and the warning says why. When the handler cannot be reached, the
// warning is shown unless "MidiPortWarnings" is false, without blocking the calling thread on a dialog: the default
// warning is an asynchronous native message box. True when the probe got through.
using WarningFunction = std::function<void (const juce::String& title, const juce::String& message)>;

bool startPortHandler (const juce::File& executable, const HandlerBytes& expected, const juce::PropertySet& preferences, const std::function<bool (const juce::String& pipeName)>& connectAndProbe, const WarningFunction& warn = {});

// The same in the plug-in's constructor, without waiting for the handler on the calling thread: connect starts the
// connection and returns at once (false when the pipe cannot be used); the connection's own thread then runs
// startHandler (the check and the start, see launchPortHandler; it returns the started handler's process id, 0 when
// none was started) unless it takes over a handler left running for it (PipeMidiTransport::leave) and, when the
// handler was not started or did not attach within the probe time, whenUnreachable, which gives the warning
// (saying why it was not started). A handler that could not be installed is warned about here, and connect gets an
// empty name and no functions. True when the connection was started.
using BackgroundConnectFunction = std::function<bool (const juce::String& pipeName, std::function<int()> startHandler, std::function<void()> whenUnreachable)>;

bool startPortHandlerInBackground (const juce::File& executable, const HandlerBytes& expected, const juce::PropertySet& preferences, const BackgroundConnectFunction& connect, const WarningFunction& warn = {});

// startPortHandler for a pipe transport of its own, probed before it returns.
bool startPipeTransport (PipeMidiTransport& transport, const juce::File& executable, const HandlerBytes& expected, const juce::PropertySet& preferences, const WarningFunction& warn = {});

// The executable the pipe transport starts: "<dataFolder>/Dizoda MidiPortHandler(x64)".
juce::File getPortHandlerExecutable (const juce::File& dataFolder);
} // namespace dizoda
