/*
 * Sends MIDI to one destination of the ALSA sequencer as events addressed straight to it.
 * AlsaOutputClient::open checks the identifier, opens a client with a port of its own and makes
 * sure the destination exists; the client then passes its writes to an AlsaEventPort. Both hold
 * the same sequencer handle, but only AlsaOutputClient closes it. SysEx bytes go out raw, while
 * short messages pass through an ALSA encoder first, and both end in output(), which turns ALSA's
 * result into done, full or refused. After full, the caller is expected to call waitForRoom and
 * write again.
 */
#include "AlsaSequencerPort.h"

#include <alsa/asoundlib.h>
#include <poll.h>

namespace dizoda::seq
{
namespace
{
    void quietAlsaErrors (const char*, int, const char*, int, const char*, ...) {}

    juce::String describe (int error) { return "the MIDI output refused the message (" + juce::String (snd_strerror (error)) + ")"; }
} // namespace

AlsaEventPort::AlsaEventPort (snd_seq_t* s, int source, int client, int port)
    : seq (s), sourcePort (source), destinationClient (client), destinationPort (port)
{
}

AlsaEventPort::~AlsaEventPort()
{
    // Null when no short message was ever written, since the encoder is made on first use. The
    // sequencer handle stays open here: it belongs to the owner.
    if (encoder != nullptr)
        snd_midi_event_free (encoder);
}

EventPort::Write AlsaEventPort::output (void* e, juce::String& problem)
{
    auto* event = static_cast<snd_seq_event_t*> (e);
    snd_seq_ev_set_source (event, sourcePort);
    snd_seq_ev_set_dest (event, destinationClient, destinationPort);
    snd_seq_ev_set_direct (event); // at once, not through a queue

    // Bypasses the library's output buffer, so no drain is needed and the result concerns this
    // very event.
    const auto result = snd_seq_event_output_direct (seq, event);

    if (result >= 0)
        return Write::done;

    // A non-blocking client gets -EAGAIN when there is no room. That is worth a retry, so
    // `problem` stays untouched; other errors are final.
    if (result == -EAGAIN || result == -EWOULDBLOCK)
        return Write::full;

    problem = describe (result);
    return Write::refused;
}

EventPort::Write AlsaEventPort::writeSysexEvent (const std::uint8_t* bytes, size_t size, juce::String& problem)
{
    // A variable-length event carries the bytes as they are: a piece of a long message without its F0, or its
    // last piece with only the F7, goes out unchanged.
    snd_seq_event_t event;
    snd_seq_ev_clear (&event);
    event.type = SND_SEQ_EVENT_SYSEX;
    // Replaces only the length bits of the flags; without the variable-length mark ALSA would not
    // follow the pointer in data.ext.
    event.flags = (unsigned char) ((event.flags & ~(unsigned) SND_SEQ_EVENT_LENGTH_MASK) | SND_SEQ_EVENT_LENGTH_VARIABLE);
    event.data.ext.len = (unsigned int) size;
    // ALSA's field is not const, but sending only reads the bytes. They must stay valid until
    // output() returns.
    event.data.ext.ptr = const_cast<std::uint8_t*> (bytes);
    return output (&event, problem);
}

EventPort::Write AlsaEventPort::writeShortEvent (const std::uint8_t* bytes, size_t size, juce::String& problem)
{
    // A failed creation leaves null, so the next short message tries again.
    if (encoder == nullptr && snd_midi_event_new (16, &encoder) < 0)
        encoder = nullptr;

    if (encoder == nullptr)
    {
        problem = "the MIDI output has no event encoder";
        return Write::refused;
    }

    snd_seq_event_t event;
    snd_seq_ev_clear (&event);
    // Drops what an earlier call left half encoded; otherwise a lone 90 3C would be completed by
    // the first byte of the next message.
    snd_midi_event_reset_encode (encoder);
    const auto used = snd_midi_event_encode (encoder, bytes, (long) size, &event);

    // The type stays SND_SEQ_EVENT_NONE while a message is incomplete, as with 90 3C alone.
    // Answering done keeps the caller from retrying bytes that can never form an event.
    if (used <= 0 || event.type == SND_SEQ_EVENT_NONE)
        return Write::done; // no whole message: nothing to send

    return output (&event, problem);
}

void AlsaEventPort::waitForRoom (int milliseconds)
{
    const auto count = snd_seq_poll_descriptors_count (seq, POLLOUT);

    if (count <= 0)
    {
        // With no descriptors poll is a plain sleep, which keeps the caller's retry loop from
        // spinning.
        poll (nullptr, 0, milliseconds);
        return;
    }

    std::vector<pollfd> fds ((size_t) count);
    snd_seq_poll_descriptors (seq, fds.data(), (unsigned int) count, POLLOUT);
    // The result is not needed: after room, a timeout or an interruption the caller simply tries
    // its write again.
    poll (fds.data(), (nfds_t) fds.size(), milliseconds);
}

//==============================================================================
std::unique_ptr<AlsaOutputClient> AlsaOutputClient::open (const juce::String& identifier, const juce::String& clientName, juce::String& problem)
{
    // "128-0" gives client "128" and port "0". Without a dash the port is empty, and with a second
    // dash it contains one; both are turned down below.
    const auto client = identifier.upToFirstOccurrenceOf ("-", false, false);
    const auto port = identifier.fromFirstOccurrenceOf ("-", false, false);

    // The tests for empty are needed because containsOnly is true for an empty string.
    if (! client.containsOnly ("0123456789") || ! port.containsOnly ("0123456789") || client.isEmpty() || port.isEmpty())
    {
        problem = "\"" + identifier + "\" is not a MIDI output of the ALSA sequencer";
        return nullptr;
    }

    snd_seq_t* seq = nullptr;
    // Silences the library's own error printing just for the open, whose failure is reported
    // through `problem`; passing null afterwards restores the default handler.
    snd_lib_error_set_handler (quietAlsaErrors);
    // Non-blocking mode is what makes a full output return -EAGAIN instead of holding up the
    // writing thread.
    const auto opened = snd_seq_open (&seq, "default", SND_SEQ_OPEN_OUTPUT, SND_SEQ_NONBLOCK);
    snd_lib_error_set_handler (nullptr);

    if (opened < 0)
    {
        problem = "the ALSA sequencer cannot be opened (" + juce::String (snd_strerror (opened)) + ")";
        return nullptr;
    }

    snd_seq_set_client_name (seq, clientName.toRawUTF8());

    // Not exported: other programs do not list it as a source.
    const auto ownPort = snd_seq_create_simple_port (seq, "Output", SND_SEQ_PORT_CAP_READ | SND_SEQ_PORT_CAP_NO_EXPORT,
                                                     SND_SEQ_PORT_TYPE_MIDI_GENERIC | SND_SEQ_PORT_TYPE_APPLICATION);
    const int destinationClient = client.getIntValue(), destinationPort = port.getIntValue();
    snd_seq_port_info_t* info = nullptr;
    snd_seq_port_info_alloca (&info);

    // The port info is fetched only to learn whether the destination exists; its contents are not
    // used. No object owns the handle yet, so this path closes it itself.
    if (ownPort < 0 || snd_seq_get_any_port_info (seq, destinationClient, destinationPort, info) < 0)
    {
        problem = ownPort < 0 ? "the ALSA sequencer refused the output port" : "the MIDI output " + identifier + " is gone";
        snd_seq_close (seq);
        return nullptr;
    }

    return std::unique_ptr<AlsaOutputClient> (new AlsaOutputClient (seq, ownPort, destinationClient, destinationPort));
}

AlsaOutputClient::AlsaOutputClient (snd_seq_t* s, int port, int destinationClient, int destinationPort)
    : seq (s), events (std::make_unique<AlsaEventPort> (s, port, destinationClient, destinationPort))
{
}

AlsaOutputClient::~AlsaOutputClient()
{
    // Members are otherwise destroyed after this body, which would leave the event port alive with
    // a closed handle.
    events.reset();
    snd_seq_close (seq);
}

EventPort::Write AlsaOutputClient::writeSysexEvent (const std::uint8_t* bytes, size_t size, juce::String& problem)
{
    return events->writeSysexEvent (bytes, size, problem);
}

EventPort::Write AlsaOutputClient::writeShortEvent (const std::uint8_t* bytes, size_t size, juce::String& problem)
{
    return events->writeShortEvent (bytes, size, problem);
}

void AlsaOutputClient::waitForRoom (int milliseconds) { events->waitForRoom (milliseconds); }
} // namespace dizoda::seq
