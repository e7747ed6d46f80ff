#pragma once

#include "PipeConnection.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>

#include <deque>

// The plug-in's side of the MIDI port handler: installing the handler executable in the data folder, choosing the
// transport from the preferences, starting the handler and talking to it over its pipe.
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

// The transport from "pluginMIDIPort": "directAccess" 0; "childProcess" 1, or 2 under Ableton Live;
// "pipeConnection" 2; any other text 0. When the key is absent, "pipeConnection" is stored and 2 returned.
int chooseTransport (juce::PropertySet& preferences, bool hostIsAbletonLive);

// Starts the handler as a process of its own, detached from the host, with the pipe name as its one argument.
// No shell is involved. True when the executable was started.
bool launchPortHandler (const juce::File& executable, const juce::String& pipeName);

// The warning shown when the handler cannot be reached, as title and text.
juce::String getUnreachableHandlerTitle();
juce::String getUnreachableHandlerMessage (const juce::File& executable);

//==============================================================================
// The processor's connection to its own handler. MIDI and SysEx progress from the handler arrive on the
// connection's reader thread.
class PortHandlerConnection : private pipe::PipeConnection
{
public:
    class Receiver
    {
    public:
        virtual ~Receiver() = default;
        virtual void handlePortHandlerMidi (const juce::MidiMessage& message) = 0;
        virtual void handlePortHandlerProgress (juce::int64 numBytesSoFar) = 0;
    };

    explicit PortHandlerConnection (Receiver& receiver);
    ~PortHandlerConnection() override;

    // Starts the executable with a pipe name of its own and connects to that pipe (the connection attaches as soon
    // as the handler is up). False when the executable is missing or could not be started: nothing is connected.
    bool start (const juce::File& executable);

    // Connects to a handler that is already running under the given pipe name.
    bool connectTo (const juce::String& pipeName);

    // Sends "init" until a send succeeds, waiting 10 ms after each failure, at most 101 times.
    bool probe();

    // Port commands. True only when the handler answers "-OK"; false on "-FAIL", on a failed send, or when no
    // answer comes within the time-out (a handler tries a port for about a second before it gives up).
    bool openMidiIn (const juce::String& portName, int slot);
    bool openMidiOut (const juce::String& portName);

    bool sendMidi (const juce::MidiMessage& message);
    bool sendText (const juce::String& text);
    bool sendRescanNotice();

    // Sends "quit" and closes the connection.
    void quit();

    bool isAttached() const { return isPeerAttached(); }
    juce::String getPipeName() const { return pipe::PipeConnection::getPipeName(); }

    void setReplyTimeoutMs (int ms) { replyTimeoutMs = ms; }

private:
    void connectionMade() override {}
    void connectionLost() override;
    void messageReceived (const juce::MemoryBlock& message) override;

    bool sendCommandAndWait (const juce::String& command, const char* okReply, const char* failReply);

    Receiver& receiver;
    std::mutex commandLock; // one command at a time
    std::mutex replyLock;
    std::condition_variable replyArrived;
    std::deque<juce::String> replies;
    std::map<juce::String, int> lateRepliesToDrop; // answers to commands that timed out, by reply prefix
    bool lost = false;
    int replyTimeoutMs = 3000;

    JUCE_DECLARE_NON_COPYABLE (PortHandlerConnection)
};

//==============================================================================
// The pipe transport's start in the plug-in's constructor: start the handler from the data folder, connect and
// probe it. When it cannot be reached, the warning is shown unless "MidiPortWarnings" is false, without blocking
// the calling thread on a dialog. The default warning is an asynchronous native message box.
using WarningFunction = std::function<void (const juce::String& title, const juce::String& message)>;

bool startPipeTransport (PortHandlerConnection& client, const juce::File& executable, const juce::PropertySet& preferences, const WarningFunction& warn = {});
} // namespace dizoda
