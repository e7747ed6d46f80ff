/*
 * Connects the tool to the ALSA sequencer and moves MIDI in both directions on two threads. The
 * worker thread, started on construction, runs the timed steps of the base class, which send SysEx
 * through writeToWire. The input thread starts with the first setup that succeeds, polls the
 * sequencer and passes packets to the callback. setup must come before connecting or sending,
 * since it opens the handle, makes the ports and scans for the endpoints that source and
 * destination indices refer to. One lock guards the handle's output and the lists, another the
 * callback, and a third the worker's flags.
 */
#include "AlsaMidiService.h"

#include "AlsaSequencerPort.h"
#include "OutsideInput.h"

#include <alsa/asoundlib.h>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace dizoda::transfer
{
namespace
{
    void quietAlsaErrors (const char*, int, const char*, int, const char*, ...) {}

    // Client and port names come from other programs: bytes that are not UTF-8 show as replacement characters.
    juce::String decodeName (const char* name)
    {
        return name == nullptr ? juce::String() : dizoda::outside::decodeWithReplacement (name, std::strlen (name));
    }

    // A sequencer client and port; -1 means none.
    struct Address
    {
        int client = -1, port = -1;
    };
} // namespace

struct AlsaMidiService::Impl
{
    mutable std::mutex seqLock; // guards the handle's output side, the ports and the lists
    snd_seq_t* seq = nullptr;
    snd_midi_event_t* decoder = nullptr;
    int ownClient = -1, inPort = -1, outPort = -1, privatePort = -1;
    juce::String problem { "MIDI has not been set up" };

    // Endpoint and address lists run in parallel: index i of sources belongs to index i of
    // sourceAddresses, and likewise for destinations. They must be filled and cleared together, as
    // callers pass indices of the visible lists.
    std::vector<MidiEndpoint> sources, destinations;
    std::vector<Address> sourceAddresses, destinationAddresses;
    Address connected;

    std::mutex inputLock;
    // Held by shared pointer so the input thread can keep a callback alive while setup swaps in
    // another.
    std::shared_ptr<InputCallback> input;
    // Writing to end 1 wakes the input thread out of its endless poll when the service is
    // destroyed.
    int wakePipe[2] { -1, -1 };

    // Opens the handle once and keeps it for later setups, so the descriptors that the input
    // thread polls stay the same.
    bool open()
    {
        if (seq != nullptr)
            return true;

        // libasound prints errors to stderr by default. The silent handler is in place only during
        // the open, whose failure is reported through problem instead; passing null restores the
        // default.
        snd_lib_error_set_handler (quietAlsaErrors);
        const auto result = snd_seq_open (&seq, "default", SND_SEQ_OPEN_DUPLEX, SND_SEQ_NONBLOCK);
        snd_lib_error_set_handler (nullptr);

        if (result < 0)
        {
            seq = nullptr;
            problem = "the ALSA sequencer cannot be opened (" + juce::String (snd_strerror (result)) + ")";
            return false;
        }

        ownClient = snd_seq_client_id (seq);
        snd_midi_event_new (1024, &decoder);
        // Turns running status off, so a decoded message carries its status byte and can be
        // understood on its own.
        if (decoder != nullptr)
            snd_midi_event_no_status (decoder, 1);
        problem = {};
        return true;
    }

    // Rebuilds the four lists from the sequencer's present clients and ports. The caller holds
    // seqLock and has opened seq. Indices handed out before this call no longer count.
    void scan()
    {
        sources.clear();
        destinations.clear();
        sourceAddresses.clear();
        destinationAddresses.clear();

        snd_seq_client_info_t* clientInfo = nullptr;
        snd_seq_port_info_t* portInfo = nullptr;
        snd_seq_client_info_malloc (&clientInfo);
        snd_seq_port_info_malloc (&portInfo);

        // The queries return the next number above the one set, so -1 makes the walk begin at
        // client 0, and below at port 0.
        snd_seq_client_info_set_client (clientInfo, -1);
        while (snd_seq_query_next_client (seq, clientInfo) >= 0)
        {
            const auto client = snd_seq_client_info_get_client (clientInfo);
            if (client == SND_SEQ_CLIENT_SYSTEM || client == ownClient)
                continue;

            // Ports of a kernel client belong to a device; those of a program are virtual endpoints.
            const juce::String deviceName = snd_seq_client_info_get_type (clientInfo) == SND_SEQ_KERNEL_CLIENT
                                                ? decodeName (snd_seq_client_info_get_name (clientInfo))
                                                : juce::String();

            snd_seq_port_info_set_client (portInfo, client);
            snd_seq_port_info_set_port (portInfo, -1);
            while (snd_seq_query_next_port (seq, portInfo) >= 0)
            {
                const auto caps = snd_seq_port_info_get_capability (portInfo);
                if ((caps & SND_SEQ_PORT_CAP_NO_EXPORT) != 0)
                    continue;

                const MidiEndpoint endpoint { decodeName (snd_seq_port_info_get_name (portInfo)), deviceName };
                const Address address { client, snd_seq_port_info_get_port (portInfo) };
                // A port must allow both the direct access and the subscription. One with only the
                // write bits pair becomes a destination, one with both pairs appears in both
                // lists.
                const auto readable = SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_SUBS_READ;
                const auto writable = SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_SUBS_WRITE;

                if ((caps & readable) == readable && (int) sources.size() < maxEndpoints)
                {
                    sources.push_back (endpoint);
                    sourceAddresses.push_back (address);
                }
                if ((caps & writable) == writable && (int) destinations.size() < maxEndpoints)
                {
                    destinations.push_back (endpoint);
                    destinationAddresses.push_back (address);
                }
            }
        }

        snd_seq_port_info_free (portInfo);
        snd_seq_client_info_free (clientInfo);
    }
};

AlsaMidiService::AlsaMidiService()
    : impl (std::make_unique<Impl>())
{
    // Both ends are set to -1 on failure, so later code can test for a usable pipe.
    if (pipe (impl->wakePipe) != 0)
        impl->wakePipe[0] = impl->wakePipe[1] = -1;
    worker = std::thread ([this]
                          { runWorker(); });
}

AlsaMidiService::~AlsaMidiService()
{
    {
        const std::scoped_lock sl (workerLock);
        workerShouldStop = true;
    }
    // The flag was set under workerLock, so the worker either sees it before sleeping or is
    // already waiting and gets this notification.
    workerWake.notify_all();
    if (impl->wakePipe[1] >= 0)
    {
        const char stop = 1;
        [[maybe_unused]] const auto written = write (impl->wakePipe[1], &stop, 1);
    }

    // Both threads use the handle and the decoder, so they must have ended before anything below
    // is released. dropEverything then completes the requests still queued, on the thread that
    // destroys the service.
    if (worker.joinable())
        worker.join();
    if (inputThread.joinable())
        inputThread.join();

    dropEverything();

    if (impl->decoder != nullptr)
        snd_midi_event_free (impl->decoder);
    if (impl->seq != nullptr)
        snd_seq_close (impl->seq);
    for (auto fd : impl->wakePipe)
        if (fd >= 0)
            close (fd);
}

bool AlsaMidiService::setup (const juce::String& clientName, InputCallback onInput)
{
    {
        // The callback is removed first, so packets read while the ports are rebuilt are dropped.
        // A call that the input thread has already begun may still be running.
        const std::scoped_lock sl (impl->inputLock);
        impl->input.reset();
    }

    {
        const std::scoped_lock sl (impl->seqLock);
        if (! impl->open())
        {
            impl->sources.clear();
            impl->destinations.clear();
            return false;
        }

        // A new client: the ports are made anew (the private destination stays) and nothing is connected.
        if (impl->inPort >= 0)
            snd_seq_delete_simple_port (impl->seq, impl->inPort);
        if (impl->outPort >= 0)
            snd_seq_delete_simple_port (impl->seq, impl->outPort);
        impl->connected = {};

        snd_seq_set_client_name (impl->seq, clientName.toRawUTF8());
        impl->inPort = snd_seq_create_simple_port (impl->seq, "Input port", SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT, SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        impl->outPort = snd_seq_create_simple_port (impl->seq, "Output port", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_NO_EXPORT, SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
        if (impl->inPort < 0 || impl->outPort < 0)
        {
            impl->problem = "the ALSA sequencer refused the tool's ports";
            impl->sources.clear();
            impl->destinations.clear();
            return false;
        }

        impl->scan();
    }

    // Speeds are stored by destination index, and the scan may have given an index to another
    // port. The private destination returns to the normal speed too.
    resetSpeeds();

    {
        // Installed only after the ports exist, so a setup that fails leaves no callback in place.
        const std::scoped_lock sl (impl->inputLock);
        impl->input = std::make_shared<InputCallback> (std::move (onInput));
    }

    // A repeated setup keeps the running thread, which polls the same handle. It cannot start
    // earlier, because runInput needs seq to be open.
    if (! inputThread.joinable())
        inputThread = std::thread ([this]
                                   { runInput(); });

    return true;
}

bool AlsaMidiService::isAvailable() const
{
    const std::scoped_lock sl (impl->seqLock);
    return impl->seq != nullptr && impl->inPort >= 0;
}

juce::String AlsaMidiService::getProblem() const
{
    const std::scoped_lock sl (impl->seqLock);
    return impl->problem;
}

std::vector<MidiEndpoint> AlsaMidiService::getSources() const
{
    const std::scoped_lock sl (impl->seqLock);
    return impl->sources;
}

std::vector<MidiEndpoint> AlsaMidiService::getDestinations() const
{
    const std::scoped_lock sl (impl->seqLock);
    return impl->destinations;
}

bool AlsaMidiService::connectSource (int sourceIndex)
{
    const std::scoped_lock sl (impl->seqLock);
    if (impl->seq == nullptr || impl->inPort < 0)
        return false;

    // The old source is released before the index is checked, so a call that returns false for a
    // bad index also leaves nothing connected.
    if (impl->connected.client >= 0)
        snd_seq_disconnect_from (impl->seq, impl->inPort, impl->connected.client, impl->connected.port);
    impl->connected = {};

    if (sourceIndex == -1)
        return true;
    if (sourceIndex < 0 || sourceIndex >= (int) impl->sourceAddresses.size())
        return false;

    const auto address = impl->sourceAddresses[(size_t) sourceIndex];
    if (snd_seq_connect_from (impl->seq, impl->inPort, address.client, address.port) < 0)
        return false;

    impl->connected = address;
    return true;
}

bool AlsaMidiService::createPrivateDestination (const juce::String& name)
{
    const std::scoped_lock sl (impl->seqLock);
    // A second call keeps the existing port and its first name, and still reports success.
    if (impl->privatePort >= 0)
        return true;
    if (impl->seq == nullptr)
        return false;

    // Not exported: other programs do not list it, and the input thread drops what reaches it.
    impl->privatePort = snd_seq_create_simple_port (impl->seq, name.toRawUTF8(), SND_SEQ_PORT_CAP_WRITE | SND_SEQ_PORT_CAP_NO_EXPORT, SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    return impl->privatePort >= 0;
}

int64_t AlsaMidiService::getMillisecondCounter() const
{
    using namespace std::chrono;
    // The steady clock does not jump when the system time is changed, so due times computed from
    // it stay valid.
    return duration_cast<milliseconds> (steady_clock::now().time_since_epoch()).count();
}

bool AlsaMidiService::isValidDestination (int destination) const
{
    const std::scoped_lock sl (impl->seqLock);
    if (impl->seq == nullptr || impl->outPort < 0)
        return false;
    if (destination == privateDestination)
        return impl->privatePort >= 0;
    return destination >= 0 && destination < (int) impl->destinationAddresses.size();
}

bool AlsaMidiService::writeToWire (int destination, const uint8_t* bytes, size_t size)
{
    const std::scoped_lock sl (impl->seqLock);
    if (impl->seq == nullptr || impl->outPort < 0)
        return false;

    // Stays at -1 for an index outside the list, and the private port is -1 until created; the
    // check below refuses both.
    Address target;
    if (destination == privateDestination)
        target = { impl->ownClient, impl->privatePort };
    else if (destination >= 0 && destination < (int) impl->destinationAddresses.size())
        target = impl->destinationAddresses[(size_t) destination];
    if (target.client < 0 || target.port < 0)
        return false;

    // The engine's and the port handler's sender: SysEx events as the bytes are, waiting while the output is full.
    dizoda::seq::AlsaEventPort port (impl->seq, impl->outPort, target.client, target.port);
    return dizoda::seq::writeSysex (port, bytes, size, nullptr).sent;
}

void AlsaMidiService::scheduleChanged()
{
    {
        const std::scoped_lock sl (workerLock);
        scheduleDirty = true;
    }
    workerWake.notify_all();
}

// Alternates between running due steps and sleeping until the next one. workerLock is released
// around runDueSteps because a step may queue more work, and scheduleChanged then takes the same
// lock.
void AlsaMidiService::runWorker()
{
    std::unique_lock<std::mutex> sl (workerLock);
    while (! workerShouldStop)
    {
        // Cleared before the steps run, not after: a change that arrives meanwhile sets it again,
        // and the loop looks at the schedule once more instead of sleeping on an outdated time.
        scheduleDirty = false;
        sl.unlock();
        const auto next = runDueSteps();
        sl.lock();

        if (workerShouldStop || scheduleDirty)
            continue;

        const auto wake = [this]
        { return workerShouldStop || scheduleDirty; };
        // A negative result means nothing is scheduled, so only a notification ends the sleep.
        // Otherwise, with next at 1500 and the clock at 1200, the wait lasts at most 300 ms; a
        // time already past gives 0.
        if (next < 0)
            workerWake.wait (sl, wake);
        else
            workerWake.wait_for (sl, std::chrono::milliseconds (juce::jmax<int64_t> (0, next - getMillisecondCounter())), wake);
    }
}

void AlsaMidiService::runInput()
{
    std::vector<pollfd> fds;
    {
        const std::scoped_lock sl (impl->seqLock);
        const auto count = snd_seq_poll_descriptors_count (impl->seq, POLLIN);
        // One slot more than the sequencer needs; the last holds the read end of the wake pipe.
        fds.resize ((size_t) juce::jmax (0, count) + 1);
        snd_seq_poll_descriptors (impl->seq, fds.data(), (unsigned int) count, POLLIN);
        fds.back() = { impl->wakePipe[0], POLLIN, 0 };
    }

    std::vector<uint8_t> decoded (1024);

    for (;;)
    {
        if (poll (fds.data(), (nfds_t) fds.size(), -1) < 0 && errno != EINTR)
            return;
        if ((fds.back().revents & POLLIN) != 0 || fds.back().fd < 0)
            return;

        // Empties the sequencer's queue before polling again. The handle is non-blocking, so the
        // read returns an error when no event is left, which ends this loop.
        for (;;)
        {
            snd_seq_event_t* event = nullptr;
            if (snd_seq_event_input (impl->seq, &event) < 0 || event == nullptr)
                break;

            if (event->dest.port != impl->inPort)
                continue; // the private destination ignores what it receives

            const uint8_t* bytes = nullptr;
            long size = 0;
            // SysEx is passed on directly from the event's own data, in the pieces in which it
            // arrives, so a callback may get part of a message. The pointer is good only until the
            // next event is read.
            if (event->type == SND_SEQ_EVENT_SYSEX)
            {
                bytes = static_cast<const uint8_t*> (event->data.ext.ptr);
                size = (long) event->data.ext.len;
            }
            else if (impl->decoder != nullptr)
            {
                // Other events become plain MIDI bytes. Events with no MIDI form give a negative
                // size and are skipped below.
                size = snd_midi_event_decode (impl->decoder, decoded.data(), (long) decoded.size(), event);
                bytes = decoded.data();
            }

            if (bytes == nullptr || size <= 0)
                continue;

            std::shared_ptr<InputCallback> callback;
            {
                const std::scoped_lock sl (impl->inputLock);
                // The copy is taken under the lock but called outside it, so the callback may take
                // its time or call setup without blocking on inputLock.
                callback = impl->input;
            }
            if (callback != nullptr && *callback)
                (*callback) (bytes, (int) size);
        }
    }
}
} // namespace dizoda::transfer
