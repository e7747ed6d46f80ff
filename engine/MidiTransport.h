#pragma once

#include "MidiPortLayer.h"
#include "ReusableThread.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

/** The three ways the processor reaches the instrument's ports: directly (0), through a child process (1) or
    through the MIDI port handler over a named pipe (2). Each transport opens the main input (slot 1), the
    keyboard-controller input (slot 2) and the output, sends what the processor gives it and hands what arrives to
    its receiver. An open counts as done only when it really happened: for the child process and the port handler,
    when the other side answered that it opened the port. Their opens never wait for that answer: the command is
    sent and the call returns, and the answer is handed over when it comes.
*/
namespace dizoda
{
/** One MIDI message from raw bytes as a pipe or child process delivers them: false for bytes that are no whole
    message (a data byte first, a channel message of the wrong length, a meta event). SysEx is taken as it is. */
bool makeMidiMessageFromRawBytes (const void* data, size_t size, juce::MidiMessage& result);

class MidiTransport
{
public:
    enum Mode
    {
        direct = 0,
        childProcess = 1,
        namedPipe = 2
    };

    /** Gets what arrives, on the transport's own thread (MIDI input, pipe reader or child connection). */
    struct Receiver
    {
        virtual ~Receiver() = default;

        /** One whole message. sourceName is the scanned name of the input it came from, empty when unknown
            (the pipe and the child process never say). */
        virtual void transportMessageReceived (const juce::MidiMessage& message, const juce::String& sourceName) = 0;

        /** Progress of a SysEx message that is still arriving. */
        virtual void transportPartialSysex (juce::int64 numBytesSoFar) = 0;
    };

    /** What an open came to when the call returns. */
    enum class OpenResult
    {
        opened,
        failed,
        answerPending // the command went out; the other side's answer decides
    };

    /** Gets the outcome of an open whose result was answerPending: true when the other side opened the port,
        false when it refused or did not answer within the time-out. Called once, on the transport's own thread
        (the pipe's reader, the child connection's or the time-out's); never when the transport is destroyed first. */
    using OpenAnswer = std::function<void (bool opened)>;

    virtual ~MidiTransport() = default;

    virtual Mode getMode() const noexcept = 0;

    /** Opens an input by the device taken from the last scan (name as listed, identifier of that scan).
        Slot 1 is the main input, slot 2 the keyboard-controller input. */
    virtual OpenResult openInput (const juce::MidiDeviceInfo& device, int slot, OpenAnswer answer) = 0;
    virtual OpenResult openOutput (const juce::MidiDeviceInfo& device, OpenAnswer answer) = 0;

    /** Closes what this process holds (the direct transport's devices); the others keep their ports until quit. */
    virtual void closeInput (int slot) { juce::ignoreUnused (slot); }
    virtual void closeOutput() {}
    virtual bool isOutputOpen() const { return true; }
    /** True when this process holds the input of that slot open (only the direct transport holds ports). */
    virtual bool isInputOpen (int slot) const { juce::ignoreUnused (slot); return false; }

    /** Sends one message to the instrument. Any thread; failures are silent. */
    virtual void send (const juce::MidiMessage& message) = 0;

    /** Sends one message and tells `done` when it has left, or why it could not (on a thread of the transport's
        own, or at once). The pipe and the child process say only whether the other side got it: their port sends
        it at the cable's pace, so a long SysEx counts as gone once its bytes have had the time to cross a cable. */
    virtual void sendAndReport (const juce::MidiMessage& message, MidiPortLayer::SendDone done);

    /** Tells the other side the port lists were scanned again (the pipe carries it; nobody acts on it). */
    virtual void sendRescanNotice() {}

    /** Leave-taking: the other side lets its ports go and ends. */
    virtual void quit() {}
};

//==============================================================================
/** Ports of this process, through the engine's port layer. The output is replaced and used under a lock, so a
    send on any thread never reaches a device that is being closed. */
class DirectMidiTransport final : public MidiTransport, private MidiPortLayer::InputListener
{
public:
    DirectMidiTransport (MidiPortLayer& layer, Receiver& receiver);
    ~DirectMidiTransport() override;

    Mode getMode() const noexcept override { return direct; }
    /** Opened or failed before returning: the answer is never used. */
    OpenResult openInput (const juce::MidiDeviceInfo& device, int slot, OpenAnswer answer = {}) override;
    OpenResult openOutput (const juce::MidiDeviceInfo& device, OpenAnswer answer = {}) override;
    void closeInput (int slot) override;
    void closeOutput() override;
    bool isOutputOpen() const override;
    bool isInputOpen (int slot) const override;
    void send (const juce::MidiMessage& message) override;
    void sendAndReport (const juce::MidiMessage& message, MidiPortLayer::SendDone done) override;

    /** Stops the main input so nothing more arrives from it (first step of the processor's shutdown). */
    void stopMainInput();

private:
    void handleIncomingMidi (MidiPortLayer::InputPort* source, const juce::MidiMessage& message) override;
    void handlePartialSysex (MidiPortLayer::InputPort* source, const juce::uint8* data, int numBytesSoFar, double timestamp) override;
    juce::String nameOf (MidiPortLayer::InputPort* source) const;

    MidiPortLayer& layer;
    Receiver& receiver;

    mutable std::mutex inputLock;
    std::unique_ptr<MidiPortLayer::InputPort> inputs[2];
    juce::String inputNames[2];

    mutable std::mutex outputLock;
    std::unique_ptr<MidiPortLayer::OutputPort> output;
};

//==============================================================================
/** The open commands sent to the other side and not answered yet, oldest first. The other side answers every
    command once and in order, so an answer ("...-OK" or "...-FAIL") belongs to the oldest command still owed one.
    Only the oldest command that is still waiting is timed: its clock starts once it is sent and the command before
    it is done (answered or timed out), as the other side takes the commands one after the other. A command whose time-out
    passes counts as failed; its answer, when it comes later, is dropped rather than taken for the next command's.
    Answers are handed over with no lock held, on the thread that offered the answer or on the time-out's thread. */
class PendingOpens
{
public:
    explicit PendingOpens (int timeoutMs);

    /** Stops the time-out's thread; what is still owed is dropped unanswered. */
    ~PendingOpens();

    using Ticket = juce::uint64;

    /** Call before sending the command, so that an answer arriving at once finds it. */
    Ticket add (const juce::String& okText, const juce::String& failText, MidiTransport::OpenAnswer answer);

    /** The command went out: its time-out may run from now (a send may wait for the other side to attach). */
    void sent (Ticket ticket);

    /** The command could not be sent, so no answer will come: forgets it without answering. False when it was
        already answered. */
    bool withdraw (Ticket ticket);

    /** The command was held back and will never go out (the other side never attached, or the connection was
        closed first): it fails now, its answer given as not opened. */
    void drop (Ticket ticket);

    /** Offers a received text; true when it answered a command (or was the late answer of one that timed out). */
    bool offer (const juce::String& text);

    /** True when no command is owed an answer, not even a late one. */
    bool isEmpty();

private:
    struct Command
    {
        Ticket ticket;
        juce::String ok, fail;
        MidiTransport::OpenAnswer answer;
        std::chrono::steady_clock::time_point due;
        bool sent = false, timing = false, timedOut = false;
    };

    Command* oldestWaiting();
    void startNextClock();
    void runClock();

    const std::chrono::milliseconds timeout;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Command> commands;
    Ticket nextTicket = 1;
    bool stopping = false;
    ReusableThread clock;
};

//==============================================================================
/** A thread that writes frames in the order they are given, so the sender (often the message thread) never waits
    for the other side. A frame that carries a port open marks it sent (its reply time-out starts) once written,
    and fails it with no answer owed when it could not be. `done`, when given, is told on the writer whether the
    frame went out. The pipe and the child-process transports each have one; the write is the owner's. */
class OrderedWriter
{
public:
    struct Frame
    {
        juce::MemoryBlock payload;
        PendingOpens::Ticket open = 0; // the port open this frame carries, if any
        std::function<void (bool sent)> done {}; // told on the writer whether it went out
        std::chrono::steady_clock::time_point given {}; // when it was given
    };

    /** Writes one frame, on the writer; `closing` once the writer was told to stop. True when it went out. */
    using Write = std::function<bool (const Frame& frame, bool closing)>;

    explicit OrderedWriter (PendingOpens& opens) : replies (opens) {}

    /** Stops the writer as stop() does. */
    ~OrderedWriter() { stop(); }

    /** Starts the thread: it runs `first` (when given), then writes. What is given meanwhile waits behind it. */
    void start (const char* threadName, Write write, std::function<void()> first = {});

    /** Takes what waits to be written, unwritten (the caller finishes it or lets it go). */
    std::deque<Frame> takeAll();

    /** Queues the frame and returns: false when the writer is not running or is stopping. */
    bool give (Frame frame);

    /** Ends the writer once it has written what was given before (with `closing` set). */
    void stop();

    /** Ends the writer, but what waits to be written is taken unwritten (in the same step that refuses what is
        given after) and returned; `wake` runs before the thread is joined, to end what its first step waits for. */
    std::deque<Frame> stopAndTake (const std::function<void()>& wake);

    /** Tells the frame's open and `done` whether it went out. */
    void finish (Frame& frame, bool sent);

private:
    void run (const Write& write);

    PendingOpens& replies;
    std::mutex lock;
    std::condition_variable changed;
    std::deque<Frame> frames;
    bool running = false, stopping = false;
    ReusableThread thread;
};

//==============================================================================
/** How long the plug-in gives its port handler to attach to the pipe before it warns: a second. Tests that start a
    sanitizer-built handler on a loaded machine give it longer. */
int pipeProbeMs() noexcept;
void setPipeProbeMsForTesting (int ms) noexcept;

/** How long after a processor went away the next processor of this program may take over the port handler it
    left (see PipeMidiTransport::leave): two seconds, half the handler's own grace period (one keep-alive period,
    four seconds), so a handler taken over is never one about to end. 0: a processor that goes away always says
    "quit". Tests set other times. */
int leftHandlerTakeOverMs() noexcept;
void setLeftHandlerTakeOverMsForTesting (int ms) noexcept;

/** The port handler's pipe: frames with a kind byte (0 text, 1 one MIDI message). Every send returns at once: a
    thread of the transport's own, the writer, writes what it is given in the order given, so the caller (often the
    message thread) never waits for the handler to attach nor for room in the pipe. A frame waits for the handler
    at most the pipe's time-out from when it was given, as a send on the caller's thread would; what is given while
    the probe is pending is held until it ends. Open commands count as sent (their reply time-out starts) when the
    writer has written them, and fail with no answer owed when it could not. */
class PipeMidiTransport final : public MidiTransport
{
public:
    explicit PipeMidiTransport (Receiver& receiver, int replyTimeoutMs = 3000);
    ~PipeMidiTransport() override;

    /** The handler a plug-in starts: the file and the bytes it is compared with just before each start. */
    struct HandlerIdentity
    {
        juce::String executable;
        const void* data = nullptr;
        size_t size = 0;

        bool isSet() const noexcept { return executable.isNotEmpty() && data != nullptr && size > 0; }
        bool operator== (const HandlerIdentity& other) const noexcept
        {
            return executable == other.executable && data == other.data && size == other.size;
        }
    };

    /** The plug-in's start, like connectInBackground, for a handler of that identity. The writer, as it probes, first
        looks for a handler of that identity that a transport of this program left less than leftHandlerTakeOverMs()
        ago (leave) and connects to its pipe; it takes that handler only when the process listening there is the
        one that was started from the compared file (see the comment in the source). Such a handler is probed and
        used with nothing compared or started. Otherwise it connects to pipeName and runs startHandler, which checks
        and starts a handler there and returns its process id (0 when it started none). */
    bool connectInBackground (const juce::String& pipeName, int probeMs, const HandlerIdentity& identity,
                              std::function<int()> startHandler, std::function<void()> whenUnreachable);

    /** The processor's leave-taking. A handler of known identity and process that took the probe and owes this
        transport no answer is left running, told nothing: it keeps its ports for its grace period, and the next
        transport of this program to start (connectInBackground with that identity) takes it over, or it ends by
        itself when its grace period passes. Any other handler is told "quit" (as quit does). Either way what was
        given before goes out first, to an attached handler, and the writer ends before the choice is made: nothing
        is given to it or written once leave has begun, and nothing of this transport stays behind (its connection
        and threads end here). */
    void leave();

    /** True when this transport's handler was one left by a transport before it. */
    bool tookOverHandler() const noexcept { return tookOver.load(); }

    /** Forgets the handlers left for the next transports (they end by themselves): for tests that change the
        bytes a handler is compared with. */
    static void forgetLeftHandlers();

    /** Connects to the handler's pipe and probes it with "init" until a send succeeds (at most probeMs); this one
        waits, on the calling thread. */
    bool connect (const juce::String& pipeName, int probeMs = pipeProbeMs());

    /** Connects to the handler's pipe without waiting for the handler: the writer first runs startHandler (when
        given; false when the handler was not started), then sends the probe ("init") the moment the handler
        attaches, then everything sent meanwhile, in the order given (those sends return at once). When the handler
        was not started or has not attached within probeMs, what was held is dropped and whenUnreachable runs, on
        that thread. Closing the transport ends the wait at once. False, and nothing started, when the pipe name
        cannot be used. */
    bool connectInBackground (const juce::String& pipeName, int probeMs, std::function<bool()> startHandler, std::function<void()> whenUnreachable);

    /** Waits until the probe has ended: true when it got through. */
    bool waitUntilProbed (int timeoutMs);

    bool isConnected() const;

    Mode getMode() const noexcept override { return namedPipe; }
    /** Gives the command to the writer and returns: answerPending, or failed when the link is closed. */
    OpenResult openInput (const juce::MidiDeviceInfo& device, int slot, OpenAnswer answer) override;
    OpenResult openOutput (const juce::MidiDeviceInfo& device, OpenAnswer answer) override;
    void send (const juce::MidiMessage& message) override;
    /** `done` is told on the writer once the frame is written (then after the wire time) or could not be. */
    void sendAndReport (const juce::MidiMessage& message, MidiPortLayer::SendDone done) override;
    void sendRescanNotice() override;
    /** The quit goes out behind everything given before it; this waits until the writer has written them to an
        attached handler (it waits for no handler to attach, only for room in the pipe while a handler reads). */
    void quit() override;

    /** kind + body as one frame, given to the writer: false when the link is closed. */
    bool sendMessageToPipe (juce::uint8 kind, const juce::MemoryBlock& body);

    /** What the processor does with one received payload (public so it can be driven without a pipe). */
    void handlePayload (const juce::MemoryBlock& payload);

private:
    class Connection;

    using Outgoing = OrderedWriter::Frame;

    OpenResult sendCommand (const juce::String& command, const char* ok, const char* fail, OpenAnswer answer);
    bool openConnection (const juce::String& pipeName, bool connectNow = true);
    // Starts the writer with the probe: reachHandler (false when no handler was reached or started), then "init".
    void startProber (int probeMs, std::function<bool()> reachHandler, std::function<void()> whenUnreachable);
    static juce::MemoryBlock withKind (juce::uint8 kind, const juce::MemoryBlock& body);
    bool give (Outgoing frame); // false when the link is closed or the writer stopping
    void startWriter (std::function<void()> probeFirst);
    // Ends the writer once it has written what was given; what is still held for a pending probe is dropped
    // (and its opens failed when failDropped).
    void stopWriter (bool failDropped);

    enum class Probe
    {
        none,
        pending,
        reached,
        failed,
        cancelled
    };

    Receiver& receiver;
    std::mutex commandLock; // commands go out in the order they are added to `replies`
    PendingOpens replies;
    std::unique_ptr<Connection> connection;

    // The probe runs first on the writer: until it ends, what is given waits behind it. Frames are given to the
    // writer with the probe lock held, and a failed probe takes what was held under it too: the probe lock, then
    // the writer's, never the other way round.
    std::mutex probeLock;
    std::condition_variable probeEnded;
    Probe probe = Probe::none;
    OrderedWriter writer { replies };

    // The writer's probe (re)connects under this lock, and closing the connection to wake that probe takes it too,
    // so the two never run at once; a probe that finds itself no longer pending connects nothing. Taken before the
    // probe lock, never while a sender holds that one.
    std::mutex linkLock;
    HandlerIdentity handlerIdentity;
    juce::String handlerPipe;
    int handlerProcess = 0; // set by the writer's probe before the probe ends
    std::atomic<bool> tookOver { false };
    std::atomic<bool> hasLeft { false }; // nothing is given to the writer once leave has begun
};

//==============================================================================
/** A child process that owns the ports; messages are value trees in binary form, over JUCE's child-process link
    whose pipes live in the private per-user pipe folder. Every send returns at once: a writer thread of the
    transport's own (OrderedWriter) writes the start message, then what it is given in that order, so no caller
    waits for the child to open its end of the link (up to the link's time-out) nor for room in the pipe. Open
    commands count as sent when written; one that could not be written fails as not opened. Once a write fails
    (the child never opened its end in time, or is gone), everything after it fails at once. */
class ChildProcessMidiTransport final : public MidiTransport
{
public:
    /** The command-line id the child is started with. */
    static constexpr const char* commandLineId = "DizodaEditorUID";

    explicit ChildProcessMidiTransport (Receiver& receiver, int replyTimeoutMs = 3000);
    ~ChildProcessMidiTransport() override;

    /** Starts the child and makes the link's pipes, and returns: the start message goes out on the writer once
        the child opens its end, within timeoutMs (0: 8 s). False when the child or the pipes could not be made. */
    bool launch (const juce::File& executable, int timeoutMs = 0);

    /** Where the link's pipes are: a path in the private per-user pipe folder (empty before launch). */
    juce::String getPipePath() const;

    Mode getMode() const noexcept override { return childProcess; }
    /** Gives the command to the writer and returns: answerPending, or failed when the link is closed or lost. */
    OpenResult openInput (const juce::MidiDeviceInfo& device, int slot, OpenAnswer answer) override;
    OpenResult openOutput (const juce::MidiDeviceInfo& device, OpenAnswer answer) override;
    void send (const juce::MidiMessage& message) override;
    void quit() override;

    /** Serialises the tree and gives it to the writer: false when the link is closed or lost. */
    bool sendTree (const juce::ValueTree& tree);

    /** What the processor does with one message from the child. */
    void handleMessageFromChild (const juce::MemoryBlock& message);

    static juce::MemoryBlock valueTreeToMemoryBlock (const juce::ValueTree& tree);
    static juce::ValueTree memoryBlockToValueTree (const juce::MemoryBlock& block);

    /** A "MidiMessage" tree: base64 of the raw bytes and the channel. */
    static juce::ValueTree makeMidiMessageTree (const juce::MidiMessage& message);

private:
    class Coordinator;
    OpenResult sendCommand (const juce::ValueTree& command, const char* ok, const char* fail, OpenAnswer answer);
    bool writeToChild (const OrderedWriter::Frame& frame, bool closing); // on the writer
    void close(); // ends the pings, the writer and the link; waits for no child to open its end

    Receiver& receiver;
    std::mutex commandLock; // commands go out in the order they are added to `replies`
    PendingOpens replies;
    OrderedWriter writer { replies };
    std::atomic<bool> childReached { false }; // a write got through: the child has opened its end
    std::atomic<bool> linkLost { false }; // a write failed: the child never opened its end, or is gone
    std::unique_ptr<Coordinator> coordinator;
};
} // namespace dizoda
