#include "MidiTransport.h"

#include "PipeConnection.h"
#include "PipeProtocol.h"
#include "OutsideInput.h"
#include "SequencerOutput.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace dizoda
{
namespace
{
    // The other side got the message and its port sends it at the cable's pace: it has left once its bytes have
    // had the time to cross the cable.
    void reportAfterWireTime (const juce::MidiMessage& message, MidiPortLayer::SendDone done)
    {
        if (! done)
            return;

        const auto size = (juce::int64) message.getRawDataSize();

        if (! message.isSysEx() || size <= (juce::int64) seq::maxSysexEventBytes)
        {
            done (true, {});
            return;
        }

        const auto ms = (int) ((size * 1000 + seq::dinBytesPerSecond - 1) / seq::dinBytesPerSecond);
        juce::Timer::callAfterDelay (ms, [d = std::move (done)]
                                     { d (true, {}); });
    }
} // namespace

void MidiTransport::sendAndReport (const juce::MidiMessage& message, MidiPortLayer::SendDone done)
{
    send (message);
    reportAfterWireTime (message, std::move (done));
}

bool makeMidiMessageFromRawBytes (const void* data, size_t size, juce::MidiMessage& result)
{
    const auto* bytes = static_cast<const juce::uint8*> (data);

    if (size == 0 || size > (size_t) std::numeric_limits<int>::max() || (bytes[0] & 0x80) == 0)
        return false;

    if (bytes[0] == 0xf0)
    {
        result = juce::MidiMessage (bytes, (int) size);
        return true;
    }

    // A channel or system message must be exactly as long as its status byte says; a meta event never comes
    // from a port.
    if (bytes[0] == 0xff || (size_t) juce::MidiMessage::getMessageLengthFromFirstByte (bytes[0]) != size)
        return false;

    result = juce::MidiMessage (bytes, (int) size);
    return true;
}

//==============================================================================
DirectMidiTransport::DirectMidiTransport (MidiPortLayer& l, Receiver& r)
    : layer (l), receiver (r)
{
}

DirectMidiTransport::~DirectMidiTransport()
{
    closeInput (1);
    closeInput (2);
    closeOutput();
}

MidiTransport::OpenResult DirectMidiTransport::openInput (const juce::MidiDeviceInfo& device, int slot, OpenAnswer)
{
    if (slot != 1 && slot != 2)
        return OpenResult::failed;

    const auto index = (size_t) (slot - 1);
    closeInput (slot);

    if (device.identifier.isEmpty())
        return OpenResult::failed;

    auto port = layer.openInput (device.identifier, *this);

    if (port == nullptr)
        return OpenResult::failed;

    {
        std::lock_guard<std::mutex> g (inputLock);
        inputNames[index] = device.name;
        inputs[index] = std::move (port);
        inputs[index]->start();
    }

    return OpenResult::opened;
}

void DirectMidiTransport::closeInput (int slot)
{
    if (slot != 1 && slot != 2)
        return;

    std::unique_ptr<MidiPortLayer::InputPort> old;
    {
        std::lock_guard<std::mutex> g (inputLock);
        old = std::move (inputs[(size_t) (slot - 1)]);
        inputNames[(size_t) (slot - 1)].clear();
    }

    // Stopped and destroyed outside the lock: the device's thread may be inside our callback, which takes it.
    if (old != nullptr)
        old->stop();
}

void DirectMidiTransport::stopMainInput()
{
    std::lock_guard<std::mutex> g (inputLock);

    if (inputs[0] != nullptr)
        inputs[0]->stop();
}

MidiTransport::OpenResult DirectMidiTransport::openOutput (const juce::MidiDeviceInfo& device, OpenAnswer)
{
    auto port = device.identifier.isNotEmpty() ? layer.openOutput (device.identifier) : nullptr;
    const bool opened = port != nullptr;

    std::unique_ptr<MidiPortLayer::OutputPort> old;
    {
        std::lock_guard<std::mutex> g (outputLock);
        old = std::move (output);
        output = std::move (port);
    }

    return opened ? OpenResult::opened : OpenResult::failed;
}

void DirectMidiTransport::closeOutput()
{
    std::unique_ptr<MidiPortLayer::OutputPort> old;
    std::lock_guard<std::mutex> g (outputLock);
    old = std::move (output);
}

bool DirectMidiTransport::isInputOpen (int slot) const
{
    const std::lock_guard<std::mutex> g (inputLock);
    return (slot == 1 || slot == 2) && inputs[slot - 1] != nullptr;
}

bool DirectMidiTransport::isOutputOpen() const
{
    std::lock_guard<std::mutex> g (outputLock);
    return output != nullptr;
}

void DirectMidiTransport::send (const juce::MidiMessage& message)
{
    std::lock_guard<std::mutex> g (outputLock);

    if (output != nullptr)
        output->sendMessageNow (message);
}

void DirectMidiTransport::sendAndReport (const juce::MidiMessage& message, MidiPortLayer::SendDone done)
{
    {
        std::lock_guard<std::mutex> g (outputLock);

        if (output != nullptr)
        {
            output->send (message, std::move (done));
            return;
        }
    }

    if (done)
        done (false, "no MIDI output is open");
}

juce::String DirectMidiTransport::nameOf (MidiPortLayer::InputPort* source) const
{
    std::lock_guard<std::mutex> g (inputLock);

    for (size_t i = 0; i < 2; ++i)
        if (inputs[i].get() == source)
            return inputNames[i];

    return {};
}

void DirectMidiTransport::handleIncomingMidi (MidiPortLayer::InputPort* source, const juce::MidiMessage& message)
{
    receiver.transportMessageReceived (message, nameOf (source));
}

void DirectMidiTransport::handlePartialSysex (MidiPortLayer::InputPort*, const juce::uint8*, int numBytesSoFar, double)
{
    receiver.transportPartialSysex (numBytesSoFar);
}

//==============================================================================
PendingOpens::PendingOpens (int timeoutMs)
    : timeout (timeoutMs)
{
}

PendingOpens::~PendingOpens()
{
    {
        const std::lock_guard<std::mutex> g (lock);
        stopping = true;
    }

    changed.notify_all();

    if (clock.joinable())
        clock.join();
}

PendingOpens::Ticket PendingOpens::add (const juce::String& okText, const juce::String& failText, MidiTransport::OpenAnswer answer)
{
    const std::lock_guard<std::mutex> g (lock);

    // The clock's thread is started by the first command: a transport whose ports are never opened has none.
    if (! clock.joinable())
        clock.start ([this] { runClock(); });

    commands.push_back ({ nextTicket++, okText, failText, std::move (answer), {}, false, false, false });
    return commands.back().ticket;
}

void PendingOpens::sent (Ticket ticket)
{
    const std::lock_guard<std::mutex> g (lock);

    for (auto& command : commands)
        if (command.ticket == ticket)
            command.sent = true;

    startNextClock();
    changed.notify_all();
}

void PendingOpens::drop (Ticket ticket)
{
    MidiTransport::OpenAnswer answer;

    {
        const std::lock_guard<std::mutex> g (lock);

        for (auto i = commands.begin(); i != commands.end(); ++i)
        {
            if (i->ticket == ticket)
            {
                if (! i->timedOut)
                    answer = std::move (i->answer);

                commands.erase (i);
                startNextClock();
                changed.notify_all();
                break;
            }
        }
    }

    if (answer)
        answer (false);
}

bool PendingOpens::withdraw (Ticket ticket)
{
    const std::lock_guard<std::mutex> g (lock);

    for (auto i = commands.begin(); i != commands.end(); ++i)
    {
        if (i->ticket == ticket)
        {
            const bool answered = i->timedOut;
            commands.erase (i);
            startNextClock();
            changed.notify_all();
            return ! answered;
        }
    }

    return false;
}

bool PendingOpens::offer (const juce::String& text)
{
    MidiTransport::OpenAnswer answer;
    bool opened = false;

    {
        const std::lock_guard<std::mutex> g (lock);

        if (commands.empty())
            return false;

        auto& oldest = commands.front();

        if (oldest.timedOut)
        {
            // Its late answer: dropped, so the next command waits for its own.
            if (! (text.endsWith ("-OK") || text.endsWith ("-FAIL")))
                return false;
        }
        else if (text == oldest.ok || text == oldest.fail)
        {
            opened = text == oldest.ok;
            answer = std::move (oldest.answer);
        }
        else
        {
            return false;
        }

        commands.pop_front();
        startNextClock();
        changed.notify_all();
    }

    if (answer)
        answer (opened);

    return true;
}

bool PendingOpens::isEmpty()
{
    const std::lock_guard<std::mutex> g (lock);
    return commands.empty();
}

PendingOpens::Command* PendingOpens::oldestWaiting()
{
    for (auto& command : commands)
        if (! command.timedOut)
            return &command;

    return nullptr;
}

void PendingOpens::startNextClock()
{
    if (auto* next = oldestWaiting(); next != nullptr && next->sent && ! next->timing)
    {
        next->timing = true;
        next->due = std::chrono::steady_clock::now() + timeout;
    }
}

void PendingOpens::runClock()
{
    std::unique_lock<std::mutex> g (lock);

    while (! stopping)
    {
        auto* waiting = oldestWaiting();

        if (waiting == nullptr || ! waiting->timing)
        {
            changed.wait (g);
            continue;
        }

        // A copy: the command may be answered, and gone, while the lock is let go during the wait.
        const auto due = waiting->due;

        if (std::chrono::steady_clock::now() < due)
        {
            changed.wait_until (g, due);
            continue;
        }

        // No answer in time: the command failed; it stays in the queue until its late answer comes.
        waiting->timedOut = true;
        auto answer = std::move (waiting->answer);
        startNextClock();

        g.unlock();
        if (answer)
            answer (false);
        g.lock();
    }
}

//==============================================================================
void OrderedWriter::start (const char* threadName, Write write, std::function<void()> first)
{
    {
        const std::lock_guard<std::mutex> g (lock);
        running = true;
        stopping = false;
    }

    thread.start ([this, threadName, write = std::move (write), first = std::move (first)]
                  {
        juce::Thread::setCurrentThreadName (threadName);

        if (first)
            first();

        run (write); });
}

std::deque<OrderedWriter::Frame> OrderedWriter::takeAll()
{
    std::deque<Frame> taken;
    const std::lock_guard<std::mutex> g (lock);
    taken.swap (frames);
    return taken;
}

void OrderedWriter::run (const Write& write)
{
    std::unique_lock<std::mutex> g (lock);

    for (;;)
    {
        changed.wait (g, [this]
                      { return stopping || ! frames.empty(); });

        // Told to stop: what was given before goes out first.
        if (frames.empty())
            return;

        auto frame = std::move (frames.front());
        frames.pop_front();
        const bool closing = stopping;
        g.unlock();

        finish (frame, write (frame, closing));
        frame = {};

        g.lock();
    }
}

bool OrderedWriter::give (Frame frame)
{
    frame.given = std::chrono::steady_clock::now();

    {
        const std::lock_guard<std::mutex> g (lock);

        if (! running || stopping)
            return false;

        frames.push_back (std::move (frame));
    }

    changed.notify_all();
    return true;
}

void OrderedWriter::stop()
{
    stopAndTake ({});
}

std::deque<OrderedWriter::Frame> OrderedWriter::stopAndTake (const std::function<void()>& wake)
{
    std::deque<Frame> taken;

    {
        const std::lock_guard<std::mutex> g (lock);
        stopping = true;

        if (wake)
            taken.swap (frames);
    }

    changed.notify_all();

    if (thread.joinable())
    {
        if (wake)
            wake();

        thread.join();
    }

    const std::lock_guard<std::mutex> g (lock);
    running = false;
    return taken;
}

void OrderedWriter::finish (Frame& frame, bool sent)
{
    if (frame.open != 0)
    {
        if (sent)
            replies.sent (frame.open); // its time-out runs from now
        else
            replies.drop (frame.open); // no answer will come: it fails now
    }

    if (frame.done)
        frame.done (sent);
}

//==============================================================================
namespace
{
    // A text as the body of a kind-0 payload: its UTF-8 bytes without a terminating zero.
    juce::MemoryBlock textBody (const juce::String& text) { return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()); }
} // namespace

namespace
{
std::atomic<int> pipeProbeTime { 1000 };
}

int pipeProbeMs() noexcept { return pipeProbeTime.load(); }
void setPipeProbeMsForTesting (int ms) noexcept { pipeProbeTime = ms; }

namespace
{
std::atomic<int> leftHandlerTakeOverTime { 2000 };

// The port handlers that transports of this program left running (leave), newest last. Plain data: no thread or
// timer looks after them, since each handler ends by itself when its grace period passes; an entry is only ever
// taken or dropped by a transport that starts or leaves. Each copy of the plug-in in a host (its VST3 and its LV2
// each have one) keeps a list of its own, so a handler is only ever taken over by the copy that started it.
struct LeftHandler
{
    PipeMidiTransport::HandlerIdentity identity;
    juce::String pipeName;
    int processId = 0;
    std::chrono::steady_clock::time_point leftAt;
};

struct LeftHandlers
{
    std::mutex lock;
    std::vector<LeftHandler> handlers;

    static LeftHandlers& get()
    {
        // Never destroyed, so a transport that leaves while the program ends still finds it.
        static auto* left = new LeftHandlers();
        return *left;
    }

    // Entries past the take-over time are dropped: their handlers end by themselves.
    void dropStale (std::chrono::steady_clock::time_point now)
    {
        const auto window = std::chrono::milliseconds (leftHandlerTakeOverMs());
        handlers.erase (std::remove_if (handlers.begin(), handlers.end(), [&] (const LeftHandler& h) { return now - h.leftAt >= window; }),
                        handlers.end());
    }

    void add (LeftHandler handler)
    {
        constexpr size_t mostKept = 16;
        const std::lock_guard<std::mutex> g (lock);
        dropStale (handler.leftAt);

        if (handlers.size() < mostKept)
            handlers.push_back (std::move (handler));
    }

    std::optional<LeftHandler> take (const PipeMidiTransport::HandlerIdentity& identity)
    {
        const std::lock_guard<std::mutex> g (lock);
        dropStale (std::chrono::steady_clock::now());

        for (auto i = handlers.size(); i > 0; --i)
        {
            if (handlers[i - 1].identity == identity)
            {
                auto taken = std::move (handlers[i - 1]);
                handlers.erase (handlers.begin() + (std::ptrdiff_t) (i - 1));
                return taken;
            }
        }

        return {};
    }
};
} // namespace

int leftHandlerTakeOverMs() noexcept { return leftHandlerTakeOverTime.load(); }
void setLeftHandlerTakeOverMsForTesting (int ms) noexcept { leftHandlerTakeOverTime = ms; }

void PipeMidiTransport::forgetLeftHandlers()
{
    auto& left = LeftHandlers::get();
    const std::lock_guard<std::mutex> g (left.lock);
    left.handlers.clear();
}

class PipeMidiTransport::Connection final : public pipe::PipeConnection
{
public:
    explicit Connection (PipeMidiTransport& t)
        : pipe::PipeConnection (CallbackThread::readerThread), transport (t)
    {
    }

    ~Connection() override { disconnect(); }

    void connectionMade() override {}
    void connectionLost() override {}
    void messageReceived (const juce::MemoryBlock& message) override { transport.handlePayload (message); }

private:
    PipeMidiTransport& transport;
};

PipeMidiTransport::PipeMidiTransport (Receiver& r, int replyTimeoutMs)
    : receiver (r), replies (replyTimeoutMs)
{
}

PipeMidiTransport::~PipeMidiTransport()
{
    stopWriter (false); // what was held is dropped unanswered: nobody is left to tell

    if (connection != nullptr)
        connection->disconnect();
}

void PipeMidiTransport::startWriter (std::function<void()> probeFirst)
{
    writer.start ("Dizoda pipe writer", [this] (const Outgoing& frame, bool closing)
                  {
        // As a send on the caller's thread would have: the handler may attach up to the time-out after the frame
        // was given; a frame held for the probe finds it attached. While the transport closes, what is left goes
        // to an attached handler only: one that never came is not waited for.
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - frame.given).count();
        const auto peerWaitMs = closing ? 0 : (int) juce::jmax<juce::int64> (0, pipe::pipeTimeoutMs - waited);
        return connection->sendMessageWithin (frame.payload, peerWaitMs); },
                  std::move (probeFirst));
}

void PipeMidiTransport::stopWriter (bool failDropped)
{
    bool cancelled = false;

    {
        const std::lock_guard<std::mutex> g (probeLock);

        if (probe == Probe::pending)
        {
            probe = Probe::cancelled;
            cancelled = true;
        }
    }

    probeEnded.notify_all();
    std::deque<Outgoing> dropped;

    if (cancelled)
    {
        // Held for a probe that never ended: never written, taken as the writer is told to stop, so nothing given
        // meanwhile slips behind. The probe waits for the handler on the connection: closing it wakes the probe at
        // once. Under the link lock, so it never runs while the probe (re)connects; a probe that then finds itself
        // cancelled connects nothing.
        dropped = writer.stopAndTake ([this]
                                      {
            if (connection != nullptr)
            {
                const std::lock_guard<std::mutex> l (linkLock);
                connection->disconnect();
            } });
    }
    else
    {
        writer.stop();
    }

    // Their frames never went out, so no answer will come: the opens fail now instead of waiting for ever.
    if (failDropped)
        for (auto& frame : dropped)
            writer.finish (frame, false);
}

bool PipeMidiTransport::openConnection (const juce::String& pipeName, bool connectNow)
{
    stopWriter (true);
    connection = std::make_unique<Connection> (*this);

    {
        const std::lock_guard<std::mutex> g (probeLock);
        probe = Probe::none;
    }

    handlerPipe = pipeName;
    return ! connectNow || connection->connectToPipe (pipeName, pipe::pipeTimeoutMs);
}

bool PipeMidiTransport::connect (const juce::String& pipeName, int probeMs)
{
    if (! openConnection (pipeName))
        return false;

    // The probe goes out the moment the handler attaches, not at the next of a series of fixed tries.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, probeMs);
    bool reached = false;

    for (;;)
    {
        const auto now = juce::Time::getMillisecondCounter();
        const bool attached = connection->waitForPeer (now < end ? (int) (end - now) : 0);

        if (attached && connection->sendMessage (withKind (pipe::textKind, textBody (pipe::text::init))))
        {
            reached = true;
            break;
        }

        // Not attached within the probe time, or the link closed: the connection stays, it may attach later.
        if (! attached || ! connection->isConnected() || juce::Time::getMillisecondCounter() >= end)
            break;
    }

    {
        const std::lock_guard<std::mutex> g (probeLock);

        if (reached)
            probe = Probe::reached;
    }

    startWriter ({});
    return reached;
}

bool PipeMidiTransport::connectInBackground (const juce::String& pipeName, int probeMs, std::function<bool()> startHandler, std::function<void()> whenUnreachable)
{
    if (! openConnection (pipeName))
        return false;

    startProber (probeMs, std::move (startHandler), std::move (whenUnreachable));
    return true;
}

bool PipeMidiTransport::connectInBackground (const juce::String& pipeName, int probeMs, const HandlerIdentity& identity,
                                             std::function<int()> startHandler, std::function<void()> whenUnreachable)
{
    if (! pipe::isUsablePipeName (pipeName) || pipe::getPrivatePipeFolder() == juce::File() || ! openConnection (pipeName, false))
        return false;

    handlerIdentity = identity;

    // On the writer, while it probes: connects (false, and nothing connected, when the transport is closing
    // meanwhile).
    const auto connectUnlessClosing = [this] (const std::function<void()>& connectIt)
    {
        const std::lock_guard<std::mutex> g (linkLock);

        {
            const std::lock_guard<std::mutex> p (probeLock);

            if (probe != Probe::pending)
                return false;
        }

        connectIt();
        return true;
    };

    auto reachHandler = [this, pipeName, probeMs, connectUnlessClosing, startHandler = std::move (startHandler)]
    {
        // A handler left by a transport before this one is taken over only when it is certainly the process that
        // transport's processor started: the list of left handlers lives in this program's memory and holds only
        // handlers that were started here from a file compared byte for byte with the carried bytes just before,
        // and that then attached and took the probe; its pipe is in this user's private pipe folder (mode 0700,
        // refused when it is a link or another user's); and the connection is kept only when the kernel's record
        // of the socket's listening end names that very process (its process id, and this user), so a handler that
        // has ended and anything else that took its name are never spoken to. What remains of "is it ours" is then
        // the protocol itself: the probe goes out to it like to any handler, and every open gets its answer.
        if (handlerIdentity.isSet())
        {
            if (auto left = LeftHandlers::get().take (handlerIdentity))
            {
                if (! connectUnlessClosing ([&] { connection->connectToRunningPipe (left->pipeName, pipe::pipeTimeoutMs, left->processId); }))
                    return false;

                if (connection->waitForPeer (probeMs))
                {
                    handlerPipe = left->pipeName;
                    handlerProcess = left->processId;
                    tookOver = true;
                    return true;
                }
            }
        }

        // None to take over: this transport's own, compared and started now.
        if (! connectUnlessClosing ([&] { connection->connectToPipe (pipeName, pipe::pipeTimeoutMs); }))
            return false;

        handlerPipe = pipeName;
        handlerProcess = startHandler != nullptr ? startHandler() : 0;
        return handlerProcess > 0;
    };

    startProber (probeMs, std::move (reachHandler), std::move (whenUnreachable));
    return true;
}

void PipeMidiTransport::startProber (int probeMs, std::function<bool()> startHandler, std::function<void()> whenUnreachable)
{
    {
        const std::lock_guard<std::mutex> g (probeLock);
        probe = Probe::pending;
    }

    // The writer probes first: until the probe ends, what is given is held in its queue.
    startWriter ([this, probeMs, startHandler = std::move (startHandler), whenUnreachable = std::move (whenUnreachable)]
                 {
        const auto closing = [this]
        {
            const std::lock_guard<std::mutex> g (probeLock);
            return probe != Probe::pending;
        };

        // A transport closed before its handler was started starts none.
        if (closing())
            return;

        const bool started = startHandler == nullptr || startHandler();
        const bool attached = started && connection->waitForPeer (probeMs);
        const bool sent = attached && ! closing() && connection->sendMessage (withKind (pipe::textKind, textBody (pipe::text::init)));
        std::deque<Outgoing> dropped;

        {
            const std::lock_guard<std::mutex> g (probeLock);

            if (probe != Probe::pending)
                return; // the transport is closing: nothing to send, nothing to say

            // Reached: what was held goes out behind the probe, in order, once this returns. Not reached: what was
            // held is taken in the same step (frames are given under the probe lock), so what is given after the
            // probe failed is written as any other.
            probe = sent ? Probe::reached : Probe::failed;

            if (! sent)
                dropped = writer.takeAll();
        }

        probeEnded.notify_all();

        // The held frames that never go out: their opens fail at once.
        for (auto& frame : dropped)
            writer.finish (frame, false);

        if (! sent && whenUnreachable)
            whenUnreachable(); });
}

bool PipeMidiTransport::waitUntilProbed (int timeoutMs)
{
    std::unique_lock<std::mutex> g (probeLock);
    probeEnded.wait_for (g, std::chrono::milliseconds (juce::jmax (0, timeoutMs)), [this]
                         { return probe != Probe::pending; });
    return probe == Probe::reached;
}

bool PipeMidiTransport::isConnected() const
{
    return connection != nullptr && connection->isConnected();
}

bool PipeMidiTransport::sendMessageToPipe (juce::uint8 kind, const juce::MemoryBlock& body)
{
    return give ({ withKind (kind, body) });
}

juce::MemoryBlock PipeMidiTransport::withKind (juce::uint8 kind, const juce::MemoryBlock& body)
{
    juce::MemoryBlock payload;
    payload.append (&kind, 1);
    payload.append (body.getData(), body.getSize());
    return payload;
}

bool PipeMidiTransport::give (Outgoing frame)
{
    if (connection == nullptr)
        return false;

    // Under the probe lock (then the writer's), so the probe's end and leave's start fall wholly before or after
    // the frame is given. Nothing is given once the transport has left its handler running. While the probe is
    // pending the frame is held behind it even when the link is not made yet (the handler of a plug-in's start is
    // connected to on the writer, once it knows which one it is); otherwise a closed link takes nothing. The
    // writer refuses it once it is stopping.
    const std::lock_guard<std::mutex> g (probeLock);

    if (hasLeft.load() || (probe != Probe::pending && ! connection->isConnected()))
        return false;

    return writer.give (std::move (frame));
}

MidiTransport::OpenResult PipeMidiTransport::sendCommand (const juce::String& command, const char* ok, const char* fail, OpenAnswer answer)
{
    const std::lock_guard<std::mutex> g (commandLock);
    const auto ticket = replies.add (ok, fail, std::move (answer));

    // The writer marks it sent when it goes out (its time-out runs from then), or fails it when it cannot.
    if (! give ({ withKind (pipe::textKind, textBody (command)), ticket }) && replies.withdraw (ticket))
        return OpenResult::failed; // owed no answer (unless one came for it all the same, which then stands)

    return OpenResult::answerPending;
}

MidiTransport::OpenResult PipeMidiTransport::openInput (const juce::MidiDeviceInfo& device, int slot, OpenAnswer answer)
{
    return sendCommand (pipe::makeOpenMidiInCommand (device.name, slot), pipe::text::openMidiInOK, pipe::text::openMidiInFail, std::move (answer));
}

MidiTransport::OpenResult PipeMidiTransport::openOutput (const juce::MidiDeviceInfo& device, OpenAnswer answer)
{
    return sendCommand (pipe::makeOpenMidiOutCommand (device.name), pipe::text::openMidiOutOK, pipe::text::openMidiOutFail, std::move (answer));
}

void PipeMidiTransport::send (const juce::MidiMessage& message)
{
    sendMessageToPipe (pipe::midiKind, juce::MemoryBlock (message.getRawData(), (size_t) message.getRawDataSize()));
}

void PipeMidiTransport::sendAndReport (const juce::MidiMessage& message, MidiPortLayer::SendDone done)
{
    const auto shared = std::make_shared<MidiPortLayer::SendDone> (std::move (done));
    const auto tell = [message, shared] (bool sent)
    {
        if (sent)
            reportAfterWireTime (message, std::move (*shared));
        else if (*shared)
            (*shared) (false, "the MIDI port handler could not be reached");
    };

    Outgoing frame { withKind (pipe::midiKind, juce::MemoryBlock (message.getRawData(), (size_t) message.getRawDataSize())) };
    frame.done = tell;

    if (! give (std::move (frame)))
        tell (false);
}

void PipeMidiTransport::sendRescanNotice()
{
    give ({ pipe::makeRescanNoticePayload() });
}

void PipeMidiTransport::quit()
{
    bool attached = false;

    {
        const std::lock_guard<std::mutex> g (probeLock);
        attached = probe != Probe::pending;
    }

    // A handler that has not attached yet is not waited for: it ends by itself when its keep-alive finds no one.
    // Otherwise the quit goes out behind everything given before it, and the writer ends once it has.
    if (attached)
        sendMessageToPipe (pipe::textKind, textBody (pipe::text::quit));

    stopWriter (true);

    if (connection != nullptr)
        connection->disconnect();
}

void PipeMidiTransport::leave()
{
    // From here nothing more is given to the writer. What was given before goes out first (to an attached handler
    // only; a probe still pending is cancelled and what it held dropped, its opens failed), and the writer ends:
    // no thread of this transport stays behind, and nothing is written once the choice below is made.
    {
        const std::lock_guard<std::mutex> g (probeLock);
        hasLeft.store (true);
    }

    stopWriter (true);

    bool keep = false;

    // Under the command lock, so the queue of unanswered opens is looked at with no command between being added
    // and being refused: an answer the handler still owed would be taken by the next transport for its own.
    {
        const std::lock_guard<std::mutex> commands (commandLock);
        bool reached = false;

        {
            const std::lock_guard<std::mutex> g (probeLock);
            reached = probe == Probe::reached;
        }

        keep = leftHandlerTakeOverMs() > 0 && reached && handlerIdentity.isSet() && handlerProcess > 0 && connection != nullptr
               && connection->isPeerAttached() && replies.isEmpty();
    }

    if (connection == nullptr)
        return;

    if (keep)
    {
        // Nothing is said: the handler sees its client go, and keeps its ports for its grace period.
        connection->disconnect();
        LeftHandlers::get().add ({ handlerIdentity, handlerPipe, handlerProcess, std::chrono::steady_clock::now() });
        return;
    }

    // As quit: said behind everything written before, to an attached handler only (one that never came, or a probe
    // cancelled just now, is not waited for: it ends by itself when its keep-alive finds no one). The writer has
    // ended, so it is written here.
    connection->sendMessageWithin (withKind (pipe::textKind, textBody (pipe::text::quit)), 0);
    connection->disconnect();
}

void PipeMidiTransport::handlePayload (const juce::MemoryBlock& payload)
{
    if (payload.isEmpty())
        return;

    const auto kind = (juce::uint8) payload[0];
    const auto* body = static_cast<const juce::uint8*> (payload.getData()) + 1;
    const auto bodySize = payload.getSize() - 1;

    if (kind == pipe::textKind)
    {
        const auto decoded = outside::text (body, bodySize, outside::Kind::pipeText);
        if (! decoded.ok())
            return; // no reply and no progress report: dropped like any other text that is neither

        const auto& text = decoded.text;
        juce::int64 count = 0;

        if (pipe::parseNumBytesSoFar (text, count))
            receiver.transportPartialSysex (count);
        else
            replies.offer (text);

        return;
    }

    if (kind == pipe::midiKind && bodySize > 0)
    {
        juce::MidiMessage message;

        if (makeMidiMessageFromRawBytes (body, bodySize, message))
            receiver.transportMessageReceived (message, {});
    }
}

//==============================================================================
// The coordinating side of JUCE's child-process link (the child runs juce::ChildProcessWorker), speaking its
// protocol: the same connection header, start, kill and ping messages, a ping a second, the link counted as lost
// after the time-out without a message. Unlike juce::ChildProcessCoordinator, whose pipes are FIFOs in /tmp, the
// pipes live in the private per-user pipe folder: the child gets their full path. Everything it sends, the pings
// too, goes through the transport's writer, so frames never interleave and no sender waits for the child.
class ChildProcessMidiTransport::Coordinator final : public juce::InterprocessConnection, private juce::Thread
{
public:
    explicit Coordinator (ChildProcessMidiTransport& t)
        : juce::InterprocessConnection (false, 0x712baf04), juce::Thread ("Dizoda child ping"), transport (t)
    {
    }

    ~Coordinator() override
    {
        stopPinging();
        disconnect();
    }

    // Starts the child and makes the link's pipes; neither waits for the child to open its end.
    bool launch (const juce::File& executable, const juce::String& uniqueId, int timeoutMs)
    {
        const auto folder = pipe::getPrivatePipeFolder();

        if (folder == juce::File() || ! executable.existsAsFile())
            return false;

        pipePath = folder.getChildFile ("c" + juce::String::toHexString (juce::Random().nextInt64())).getFullPathName();
        timeout = timeoutMs <= 0 ? 8000 : timeoutMs;

        if (! child.start (juce::StringArray { executable.getFullPathName(), "--" + uniqueId + ":" + pipePath }))
            return false;

        return createPipe (pipePath, timeout, true);
    }

    void startPinging()
    {
        countdown = timeout / 1000 + 1;
        startThread();
    }

    void stopPinging()
    {
        signalThreadShouldExit();
        notify();
        stopThread (-1);
    }

    juce::String getPipePath() const { return pipePath; }

    static juce::MemoryBlock startFrame() { return special (startMessage); }
    static juce::MemoryBlock killFrame() { return special (killMessage); }

private:
    static constexpr const char* startMessage = "__ipc_st";
    static constexpr const char* killMessage = "__ipc_k_";
    static constexpr const char* pingMessage = "__ipc_p_";
    static constexpr size_t specialMessageSize = 8;

    static juce::MemoryBlock special (const char* text) { return { text, specialMessageSize }; }

    void connectionMade() override {}
    void connectionLost() override {}

    void messageReceived (const juce::MemoryBlock& message) override
    {
        countdown = timeout / 1000 + 1;

        if (! (message.getSize() == specialMessageSize && message.matches (pingMessage, specialMessageSize)))
            transport.handleMessageFromChild (message);
    }

    void run() override
    {
        while (! threadShouldExit())
        {
            if (--countdown <= 0 || transport.linkLost || ! transport.writer.give ({ special (pingMessage) }))
                break; // the child is gone: later sends fail

            wait (1000);
        }
    }

    ChildProcessMidiTransport& transport;
    juce::ChildProcess child;
    juce::String pipePath;
    int timeout = 8000;
    std::atomic<int> countdown { 9 };
};

ChildProcessMidiTransport::ChildProcessMidiTransport (Receiver& r, int replyTimeoutMs)
    : receiver (r), replies (replyTimeoutMs)
{
}

ChildProcessMidiTransport::~ChildProcessMidiTransport()
{
    close();
}

void ChildProcessMidiTransport::close()
{
    if (coordinator == nullptr)
        return;

    coordinator->stopPinging();

    // A child that opened its end gets the kill behind everything given before it. One that never did is not
    // waited for: closing the link wakes a write still waiting for it, and what is left fails.
    if (childReached)
        writer.give ({ Coordinator::killFrame() });
    else
        coordinator->disconnect();

    writer.stop();
    coordinator.reset();
}

bool ChildProcessMidiTransport::writeToChild (const OrderedWriter::Frame& frame, bool closing)
{
    if (linkLost || (closing && ! childReached))
        return false;

    // Waits (on the writer) up to the link's time-out for the child to open its end, and for room in the pipe.
    if (coordinator->sendMessage (frame.payload))
    {
        childReached = true;
        return true;
    }

    linkLost = true; // the child never opened its end, or is gone: what follows fails at once
    return false;
}

bool ChildProcessMidiTransport::launch (const juce::File& executable, int timeoutMs)
{
    close();
    linkLost = false;
    childReached = false;
    coordinator = std::make_unique<Coordinator> (*this);

    if (! coordinator->launch (executable, commandLineId, timeoutMs))
        return false;

    writer.start ("Dizoda child writer", [this] (const OrderedWriter::Frame& frame, bool closing)
                  { return writeToChild (frame, closing); });

    // The start message is the first frame: it goes out once the child has opened its end.
    writer.give ({ Coordinator::startFrame() });
    coordinator->startPinging();
    return true;
}

juce::String ChildProcessMidiTransport::getPipePath() const
{
    return coordinator != nullptr ? coordinator->getPipePath() : juce::String();
}

juce::MemoryBlock ChildProcessMidiTransport::valueTreeToMemoryBlock (const juce::ValueTree& tree)
{
    juce::MemoryOutputStream out;
    tree.writeToStream (out);
    return out.getMemoryBlock();
}

juce::ValueTree ChildProcessMidiTransport::memoryBlockToValueTree (const juce::MemoryBlock& block)
{
    return juce::ValueTree::readFromData (block.getData(), block.getSize());
}

juce::ValueTree ChildProcessMidiTransport::makeMidiMessageTree (const juce::MidiMessage& message)
{
    juce::ValueTree tree ("MidiMessage");
    tree.setProperty ("MidiData", juce::MemoryBlock (message.getRawData(), (size_t) message.getRawDataSize()).toBase64Encoding(), nullptr);
    tree.setProperty ("Channel", message.getChannel(), nullptr);
    return tree;
}

bool ChildProcessMidiTransport::sendTree (const juce::ValueTree& tree)
{
    return ! linkLost && writer.give ({ valueTreeToMemoryBlock (tree) });
}

MidiTransport::OpenResult ChildProcessMidiTransport::sendCommand (const juce::ValueTree& command, const char* ok, const char* fail, OpenAnswer answer)
{
    const std::lock_guard<std::mutex> g (commandLock);
    const auto ticket = replies.add (ok, fail, std::move (answer));

    // The writer marks it sent when it goes out (its time-out runs from then), or fails it when it cannot.
    if ((linkLost || ! writer.give ({ valueTreeToMemoryBlock (command), ticket })) && replies.withdraw (ticket))
        return OpenResult::failed; // owed no answer (unless one came for it all the same, which then stands)

    return OpenResult::answerPending;
}

MidiTransport::OpenResult ChildProcessMidiTransport::openInput (const juce::MidiDeviceInfo& device, int slot, OpenAnswer answer)
{
    juce::ValueTree command ("openMidiIn::" + device.name);
    command.setProperty ("whichInput", slot, nullptr);
    return sendCommand (command, pipe::text::openMidiInOK, pipe::text::openMidiInFail, std::move (answer));
}

MidiTransport::OpenResult ChildProcessMidiTransport::openOutput (const juce::MidiDeviceInfo& device, OpenAnswer answer)
{
    return sendCommand (juce::ValueTree ("openMidiOut::" + device.name), pipe::text::openMidiOutOK, pipe::text::openMidiOutFail, std::move (answer));
}

void ChildProcessMidiTransport::send (const juce::MidiMessage& message)
{
    sendTree (makeMidiMessageTree (message));
}

void ChildProcessMidiTransport::quit()
{
    sendTree (juce::ValueTree ("quit"));
}

void ChildProcessMidiTransport::handleMessageFromChild (const juce::MemoryBlock& message)
{
    const auto tree = memoryBlockToValueTree (message);

    if (! tree.isValid())
        return;

    if (tree.hasType ("MidiMessage"))
    {
        juce::MemoryBlock data;

        if (! data.fromBase64Encoding (tree["MidiData"].toString()) || data.isEmpty())
            return;

        juce::MidiMessage midi;

        if (makeMidiMessageFromRawBytes (data.getData(), data.getSize(), midi))
            receiver.transportMessageReceived (midi, {});
    }
    else if (tree.hasType ("MidiMessagePartial"))
    {
        receiver.transportPartialSysex ((juce::int64) tree["numBytesSoFar"]);
    }
    else
    {
        replies.offer (tree.getType().toString());
    }
}
} // namespace dizoda
