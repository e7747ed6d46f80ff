#include "HostChangeQueue.h"

#include <cerrno>

namespace dizoda
{
// One slot of the bounded multi-producer queue: its sequence number says whose turn it is (a producer when it
// equals the position, the consumer when it equals the position + 1).
struct HostChangeQueue::Cell
{
    std::atomic<size_t> sequence { 0 };
    Record record;
};

namespace
{
constexpr juce::uint8 pendingBit = 1, sendBit = 2;

// Not cleared: a byte is read only after it was written, and clearing would touch every page of it.
juce::uint8* unclearedBytes (int count)
{
    return new juce::uint8[(size_t) count];
}
} // namespace

HostChangeQueue::HostChangeQueue (int parameters, int cap, int bytes)
    : numParameters (juce::jmax (0, parameters)),
      capacity (juce::nextPowerOfTwo (juce::jmax (2, cap))),
      byteCapacity (juce::jmax (16, bytes)),
      cells (std::make_unique<Cell[]> ((size_t) capacity)),
      pending (std::make_unique<std::atomic<juce::uint8>[]> ((size_t) numParameters)),
      byteRing (unclearedBytes (byteCapacity))
{
    for (int i = 0; i < capacity; ++i)
        cells[(size_t) i].sequence.store ((size_t) i, std::memory_order_relaxed);

    for (int i = 0; i < numParameters; ++i)
        pending[(size_t) i].store (0, std::memory_order_relaxed);
}

HostChangeQueue::~HostChangeQueue() = default;

bool HostChangeQueue::tryPush (const Record& record) noexcept
{
    const auto mask = (size_t) capacity - 1;
    auto pos = enqueuePos.load (std::memory_order_relaxed);

    for (;;)
    {
        auto& cell = cells[pos & mask];
        const auto seq = cell.sequence.load (std::memory_order_acquire);
        const auto diff = (std::ptrdiff_t) seq - (std::ptrdiff_t) pos;

        if (diff == 0)
        {
            if (enqueuePos.compare_exchange_weak (pos, pos + 1, std::memory_order_relaxed))
            {
                cell.record = record;
                cell.sequence.store (pos + 1, std::memory_order_release);
                return true;
            }
        }
        else if (diff < 0)
        {
            return false; // full
        }
        else
        {
            pos = enqueuePos.load (std::memory_order_relaxed);
        }
    }
}

bool HostChangeQueue::tryPop (Record& record) noexcept
{
    const auto mask = (size_t) capacity - 1;
    const auto pos = dequeuePos.load (std::memory_order_relaxed);
    auto& cell = cells[pos & mask];
    const auto seq = cell.sequence.load (std::memory_order_acquire);

    if ((std::ptrdiff_t) seq - (std::ptrdiff_t) (pos + 1) < 0)
        return false; // empty (or the producer of this slot has not finished yet)

    record = cell.record;
    dequeuePos.store (pos + 1, std::memory_order_relaxed);
    cell.sequence.store (pos + (size_t) capacity, std::memory_order_release);
    return true;
}

void HostChangeQueue::pushParameter (int index, float value, bool send) noexcept
{
    if (! juce::isPositiveAndBelow (index, numParameters))
        return;

    Record r;
    r.kind = Kind::parameter;
    r.index = index;
    r.value = value;
    r.send = send;

    if (tryPush (r))
        return;

    // The bit is always set (it hands the stored value over); the flag only when clear, so a host that keeps the
    // queue full does not take its line from the engine thread on every change. Both in one total order with the
    // engine's exchange of the flag, so a bit set here is never missed.
    pending[(size_t) index].fetch_or ((juce::uint8) (pendingBit | (send ? sendBit : 0)), std::memory_order_seq_cst);

    if (! anyPending.load (std::memory_order_seq_cst))
        anyPending.store (true, std::memory_order_seq_cst);
    coalescedChanges.fetch_add (1, std::memory_order_relaxed);
}

bool HostChangeQueue::pushHostMidi (const juce::uint8* data, int size, bool handle, bool echo) noexcept
{
    if (data == nullptr || size <= 0)
        return true;

    Record r;
    r.kind = Kind::hostMidi;
    r.handle = handle;
    r.send = echo;
    r.size = size;

    if (size <= (int) sizeof (r.shortBytes))
    {
        std::copy (data, data + size, r.shortBytes);

        if (tryPush (r))
            return true;
    }
    else if (size <= byteCapacity)
    {
        const auto written = bytesWritten.load (std::memory_order_relaxed);

        if ((juce::int64) byteCapacity - (written - bytesRead.load (std::memory_order_acquire)) >= size)
        {
            // The bytes go in before their record, which says where they start; a record that finds no room
            // leaves them unclaimed, and the next message overwrites them.
            for (int i = 0; i < size; ++i)
                byteRing[(size_t) ((written + i) % byteCapacity)] = data[i];

            r.byteOffset = written;

            if (tryPush (r))
            {
                bytesWritten.store (written + size, std::memory_order_relaxed);
                return true;
            }
        }
    }

    droppedMidi.fetch_add (1, std::memory_order_relaxed);
    return false;
}

bool HostChangeQueue::pop (Record& record, juce::uint8* longBytes) noexcept
{
    return popQueued (record, longBytes) || popCoalesced (record);
}

bool HostChangeQueue::popQueued (Record& record, juce::uint8* longBytes) noexcept
{
    if (tryPop (record))
    {
        if (record.kind == Kind::hostMidi && record.size > (int) sizeof (record.shortBytes))
        {
            for (int i = 0; i < record.size; ++i)
                longBytes[i] = byteRing[(size_t) ((record.byteOffset + i) % byteCapacity)];

            bytesRead.store (record.byteOffset + record.size, std::memory_order_release);
        }

        return true;
    }

    return false;
}

bool HostChangeQueue::popCoalesced (Record& record) noexcept
{
    if (anyPending.exchange (false, std::memory_order_seq_cst))
    {
        for (int i = 0; i < numParameters; ++i)
        {
            const auto bits = pending[(size_t) i].exchange (0, std::memory_order_seq_cst);

            if ((bits & pendingBit) != 0)
            {
                // The rest are picked up by the next pop.
                anyPending.store (true, std::memory_order_release);
                record = {};
                record.kind = Kind::parameter;
                record.index = i;
                record.send = (bits & sendBit) != 0;
                record.coalesced = true;
                return true;
            }
        }
    }

    return false;
}

bool HostChangeQueue::isEmpty() const noexcept
{
    const auto pos = dequeuePos.load (std::memory_order_relaxed);
    const auto& cell = cells[pos & ((size_t) capacity - 1)];
    return (std::ptrdiff_t) cell.sequence.load (std::memory_order_acquire) - (std::ptrdiff_t) (pos + 1) < 0
           && ! anyPending.load (std::memory_order_acquire);
}

int HostChangeQueue::getNumQueued() const noexcept
{
    const auto out = dequeuePos.load (std::memory_order_acquire);
    const auto in = enqueuePos.load (std::memory_order_acquire);
    return in > out ? (int) juce::jmin ((size_t) capacity, in - out) : 0;
}

//==============================================================================
HostChangeWorker::HostChangeWorker (std::function<void()> d)
    : drain (std::move (d))
{
    sem_init (&wake, 0, 0);
}

HostChangeWorker::~HostChangeWorker()
{
    stop();
    sem_destroy (&wake);
}

void HostChangeWorker::start()
{
    if (thread.joinable())
        return;

    exitRequested.store (false, std::memory_order_release);
    thread = std::thread ([this] { run(); });
}

void HostChangeWorker::stop()
{
    if (! thread.joinable())
        return;

    exitRequested.store (true, std::memory_order_release);
    sem_post (&wake);
    thread.join();
}

void HostChangeWorker::notify() noexcept
{
    if (! notified.exchange (true, std::memory_order_acq_rel))
        sem_post (&wake);
}

void HostChangeWorker::run()
{
    juce::Thread::setCurrentThreadName ("Dizoda host changes");

    while (! exitRequested.load (std::memory_order_acquire))
    {
        while (sem_wait (&wake) != 0 && errno == EINTR)
        {
        }

        // A full barrier: the drain's first look at the queue must come after this store is seen, or a change
        // pushed meanwhile, whose notify still read "notified", would wait for the next one.
        notified.store (false, std::memory_order_seq_cst);

        if (exitRequested.load (std::memory_order_acquire))
            break;

        drain();
    }
}
} // namespace dizoda
