#pragma once

#include "PipeProtocol.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "ReusableThread.h"

namespace dizoda::pipe
{
// The folder that holds this user's pipes: $XDG_RUNTIME_DIR/dizoda when that runtime folder is usable, else
// /tmp/dizoda-<uid>. It is created with mode 0700 and refused (an empty File) when it is a link, is not a
// folder or belongs to another user.
juce::File getPrivatePipeFolder();

// A pipe name of its own for one processor/handler pair: the base name, a blank and 16 random hex digits.
juce::String makeUniquePipeName();

// True for a name that can stand for a pipe in the private folder (no path separators, not empty, not "."
// or "..", short enough for a socket address).
bool isUsablePipeName (const juce::String& name);

//==============================================================================
// One end of a handler pipe, on Linux a local stream socket in the private pipe folder.
//
// The server (createPipe) counts as connected from the moment its pipe exists; it serves one client at a time,
// and when that client goes away it waits for the next one without reporting anything. The client
// (connectToPipe) opens the pipe lazily: its reader thread keeps trying until the server is there (or, for a pipe
// whose server must already be there, tries once: connectToRunningPipe). A send waits at most the time-out for a
// peer to be attached and then fails; trySendMessage never waits. Neither end's set-up waits for the other: a live
// server is told from a stale socket, and a client reaches its server, without a connect that could block. An idle
// link never times out. Frames of the
// wrong magic or of unreasonable length are dropped without ending the link. Peers of another user are refused.
class PipeConnection
{
public:
    enum class CallbackThread
    {
        messageThread,
        readerThread
    };

    explicit PipeConnection (CallbackThread callbackThread, std::uint32_t magic = frameMagic);

    // Subclasses call disconnect() in their own destructor, before their callbacks become unusable.
    virtual ~PipeConnection();

    // Server end: creates the pipe. Fails when the folder is unusable, the name is not, or a live server already
    // owns the name; a stale socket left by a dead server is replaced.
    bool createPipe (const juce::String& pipeName, int timeoutMs);

    // Client end: starts trying to reach the named pipe; true unless the name or the folder is unusable.
    bool connectToPipe (const juce::String& pipeName, int timeoutMs);

    // Client end for a server that is already running: its reader thread tries once, and takes the link only when
    // the server's end was made by that process (the kernel's record of who listens on it); otherwise the link
    // closes at once (isConnected() false, waitForPeer() returns false), with no connectionLost().
    bool connectToRunningPipe (const juce::String& pipeName, int timeoutMs, int serverProcessId);

    // Ends either end; the server's socket file is removed. Safe to call more than once.
    void disconnect();

    // True from createPipe/connectToPipe until disconnect or a lost link.
    bool isConnected() const noexcept { return open.load(); }

    // True while a peer is attached to this end.
    bool isPeerAttached() const;

    // Waits until a peer is attached (true), the link is closed or the time-out passes (false); it returns as
    // soon as the peer attaches.
    bool waitForPeer (int timeoutMs);

    // Writes one whole frame holding the payload, under the connection's lock. False when no peer was attached
    // within the time-out or the write failed. While the pipe is full it waits for room (a link that makes no
    // progress for two seconds is given up).
    bool sendMessage (const juce::MemoryBlock& payload);

    // The same, waiting at most peerWaitMs for a peer to be attached (0: not at all).
    bool sendMessageWithin (const juce::MemoryBlock& payload, int peerWaitMs);

    // Never waits for a peer nor for room: false when no peer is attached or the pipe cannot take any of the
    // frame at once. Only a frame the pipe has taken in part is finished as sendMessage does, so the stream is
    // never torn (a frame of a few bytes is taken whole or not at all).
    bool trySendMessage (const juce::MemoryBlock& payload);

    juce::String getPipeName() const;
    juce::File getPipeFile() const;

    int getNumDroppedFrames() const noexcept { return numDroppedFrames.load(); }

    // Server end: how many clients have gone away so far. Counted on the reader thread the moment one goes, before
    // peerLeft() is called.
    int getNumPeersLeft() const noexcept { return numPeersLeft.load(); }

    virtual void connectionMade() = 0;
    virtual void connectionLost() = 0;
    virtual void messageReceived (const juce::MemoryBlock& message) = 0;

    // Server end: a client went away (the pipe waits for the next one).
    virtual void peerLeft() {}

private:
    struct Callbacks;

    void runServer();
    void runClient();
    bool readFromPeer (int fd, FrameReader& reader); // false when the peer went away or failed
    void serveServer (int fd, FrameReader& reader); // a client's connected link, read until it ends
    void attachPeer (int fd);
    void detachPeer();
    void markClosed();
    bool waitForWake (int fd, short events, int timeoutMs); // false when woken to stop
    bool send (const juce::MemoryBlock& payload, int peerWaitMs, bool mayWaitForRoom);

    void postEvent (void (PipeConnection::*event)()); // on the reader thread, or handed to the message thread
    void postConnectionMade();
    void postConnectionLost();
    void postMessage (juce::MemoryBlock&& message);
    void postPeerLeft();

    const CallbackThread callbackThread;
    const std::uint32_t magic;
    std::shared_ptr<Callbacks> callbacks;

    mutable std::mutex stateLock;
    std::condition_variable peerAttached;
    std::mutex writeLock;
    int listenFd = -1, peerFd = -1, wakeFd = -1;
    int timeout = pipeTimeoutMs;
    int expectedServerProcess = 0; // connectToRunningPipe: the process that must have made the server's end
    bool isServer = false;
    juce::String currentPipeName;
    juce::File socketFile;
    std::atomic<bool> open { false }, stopping { false };
    std::atomic<int> numDroppedFrames { 0 }, numPeersLeft { 0 };
    ReusableThread reader;

    JUCE_DECLARE_NON_COPYABLE (PipeConnection)
};
} // namespace dizoda::pipe
