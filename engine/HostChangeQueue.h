#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "ReusableThread.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <semaphore.h>
#include <thread>

namespace dizoda
{
/** Large byte blocks (a queue's SysEx ring, the engine's scratch space for it) that go back to a small store of the
    process when their owner goes, and are handed to the next owner that asks for the same size. A host creates and
    destroys processors in a row (a project load, a plug-in scan): freeing half a megabyte each time makes the
    allocator give memory back to the system (which stops every core this process ran on to flush its mappings),
    and the next processor then takes it again page by page. The bytes are not cleared. Taken and given back on the
    message thread, never the audio thread. */
struct ReusedByteBlock
{
    struct GiveBack
    {
        size_t size = 0;
        void operator() (juce::uint8* bytes) const noexcept;
    };

    using Ptr = std::unique_ptr<juce::uint8[], GiveBack>;

    static Ptr take (size_t size);
};

/** What the host's threads hand to the engine's own thread: parameter changes and host MIDI, in the order given.
    Pushing neither locks nor allocates, so it is safe on the host's audio thread; several host threads may push at
    once (a bounded multi-producer queue of fixed-size records). One consumer at a time pops.

    A parameter change that finds the queue full is not lost and does not wait: it is marked on its parameter and
    popped after everything queued (coalesced: the engine then takes the parameter's latest stored value). Host MIDI
    that finds no room is dropped and counted.

    Host MIDI longer than a record (SysEx) keeps its bytes in a ring of its own; those are pushed from processBlock
    only, which hosts call on one thread at a time.
*/
class HostChangeQueue
{
public:
    enum class Kind : juce::uint8
    {
        parameter,
        hostMidi
    };

    struct Record
    {
        Kind kind = Kind::parameter;
        bool send = false; ///< parameter: may go to the instrument; hostMidi: echo to the instrument
        bool handle = false; ///< hostMidi: goes to the incoming handler
        bool coalesced = false; ///< parameter: came from a full queue, take the stored value
        int index = 0; ///< parameter index
        float value = 0.0f; ///< parameter: host value 0..1
        int size = 0; ///< hostMidi: message length
        juce::uint8 shortBytes[4] {}; ///< hostMidi of at most 4 bytes; longer ones live in the byte ring
        juce::int64 byteOffset = 0; ///< where a longer message's bytes start in the ring
    };

    HostChangeQueue (int numParameters, int capacity = 1024, int byteCapacity = 262144);
    ~HostChangeQueue();

    /** A parameter change; never blocks. */
    void pushParameter (int index, float value, bool send) noexcept;

    /** One host MIDI message; never blocks. False when there was no room (the message is dropped). */
    bool pushHostMidi (const juce::uint8* data, int size, bool handle, bool echo) noexcept;

    /** The next record, with a long message's bytes copied into longBytes (which must hold Record::size bytes, at
        most getByteCapacity()). Coalesced parameter changes come after the queued records. False when empty.
        One consumer at a time. */
    bool pop (Record& record, juce::uint8* longBytes) noexcept;

    /** pop() in two halves: the next queued record only, or the next coalesced change only. */
    bool popQueued (Record& record, juce::uint8* longBytes) noexcept;
    bool popCoalesced (Record& record) noexcept;

    bool isEmpty() const noexcept;

    /** Records pushed and not yet popped, some perhaps still being written (coalesced changes not counted). */
    int getNumQueued() const noexcept;
    int getByteCapacity() const noexcept { return byteCapacity; }
    juce::int64 getNumDroppedMidi() const noexcept { return droppedMidi.load(); }
    juce::int64 getNumCoalesced() const noexcept { return coalescedChanges.load(); }

private:
    struct Cell;
    bool tryPush (const Record& record) noexcept;
    bool tryPop (Record& record) noexcept;

    const int numParameters, capacity, byteCapacity;
    std::unique_ptr<Cell[]> cells;
    alignas (64) std::atomic<size_t> enqueuePos { 0 };
    alignas (64) std::atomic<size_t> dequeuePos { 0 };

    // Parameter changes that found the queue full: bit 1 pending, bit 2 may be sent.
    std::unique_ptr<std::atomic<juce::uint8>[]> pending;
    std::atomic<bool> anyPending { false };

    ReusedByteBlock::Ptr byteRing;
    std::atomic<juce::int64> bytesWritten { 0 }; // changed by the one producer of long messages only
    std::atomic<juce::int64> bytesRead { 0 };

    std::atomic<juce::int64> droppedMidi { 0 }, coalescedChanges { 0 };
};

/** The engine's own thread that empties a HostChangeQueue: it sleeps on a semaphore, which notify() posts without
    a lock or an allocation, and runs its drain function once per wake-up. Stopping wakes it and joins it, so a
    stop returns as soon as the thread has ended (a juce::Thread would be polled for that every 2 ms). The thread is
    a ReusableThread: the next processor's worker runs on it instead of starting one of its own. */
class HostChangeWorker
{
public:
    explicit HostChangeWorker (std::function<void()> drain);
    ~HostChangeWorker();

    void start();
    void stop();

    /** Any thread, the audio thread among them. */
    void notify() noexcept;

private:
    void run();

    std::function<void()> drain;
    sem_t wake;
    std::atomic<bool> notified { false }, exitRequested { false };
    ReusableThread thread;

    JUCE_DECLARE_NON_COPYABLE (HostChangeWorker)
};
} // namespace dizoda
