/*
 * Builds sample dump messages and WAV images for the tests, and plays the sampler at the other end
 * of the cable. As a receiver, the peer reassembles incoming chunks into messages and answers each
 * one as the test has scripted. As a sender, it keeps a queue whose front message stays until it
 * is acknowledged or a timer gives up waiting. Replies and timers run through the service's clock,
 * so nothing moves until a test advances it.
 */
#include "TransferFixture.h"

namespace dizoda::transfer::test
{
namespace
{
    // Writes three 7-bit bytes, lowest first: 400 = 3 * 128 + 16 becomes 10 03 00 in hex. Bits
    // above the 21st are lost.
    void put21 (Bytes& b, uint32_t v)
    {
        for (int i = 0; i < 3; ++i)
            b.push_back ((uint8_t) ((v >> (7 * i)) & 0x7f));
    }
} // namespace

Bytes SdsDump::header() const
{
    Bytes b { 0xf0, 0x7e, (uint8_t) device, 0x01, (uint8_t) (sampleNumber & 0x7f), (uint8_t) ((sampleNumber >> 7) & 0x7f), (uint8_t) bits };
    put21 (b, period);
    put21 (b, (uint32_t) samples.size());
    put21 (b, loopStart);
    put21 (b, loopEnd);
    b.push_back ((uint8_t) loopType);
    b.push_back (0xf7);
    return b;
}

// Rounds up so that a part-filled last packet counts: with 40 words a packet, 400 samples give 10
// packets and 401 give 11.
int SdsDump::numPackets() const
{
    return ((int) samples.size() + wordsPerPacket() - 1) / wordsPerPacket();
}

// XORs everything between the F0 and the checksum's own place at index 125. The packet must
// already hold its 125 leading bytes; the checksum itself need not be there yet.
uint8_t sdsChecksum (const Bytes& packet)
{
    uint8_t sum = 0;
    for (size_t i = 1; i < 125; ++i)
        sum ^= packet[i];
    return sum & 0x7f;
}

Bytes SdsDump::packet (int index) const
{
    // The packet number has only 7 bits, so packet 128 is numbered 0 again.
    Bytes b { 0xf0, 0x7e, (uint8_t) device, 0x02, (uint8_t) (index % 128) };
    const auto k = wordBytes();
    for (int w = 0; w < wordsPerPacket(); ++w)
    {
        const auto at = (size_t) (index * wordsPerPacket() + w);
        // Words past the last sample are filled with zero samples, so a short last packet still
        // has its full length.
        const auto s = at < samples.size() ? samples[at] : 0;
        // Shifts the signed sample to unsigned and then to the top of its 7 * k bits. For 16 bits
        // in 3 bytes, sample 0 becomes 32768 << 5 = 0x100000, sent highest byte first as 40 00 00.
        const auto u = (uint32_t) (s + (1 << (bits - 1))) << (7 * k - bits);
        for (int i = k - 1; i >= 0; --i)
            b.push_back ((uint8_t) ((u >> (7 * i)) & 0x7f));
    }
    b.push_back (sdsChecksum (b));
    b.push_back (0xf7);
    return b;
}

// The inverse of SdsDump::packet. It doesn't verify the checksum, and it returns the filler words
// of a short last packet too, so callers must cut to the length they expect.
std::vector<int32_t> decodePacket (const Bytes& packet, int bits)
{
    const auto k = bits <= 14 ? 2 : bits <= 21 ? 3
                                               : 4;
    std::vector<int32_t> out;
    // The data lies at indexes 5 to 124. Its 120 bytes divide evenly by 2, 3 and 4, giving 60, 40
    // or 30 words.
    for (size_t at = 5; at + (size_t) k <= 125; at += (size_t) k)
    {
        uint32_t u = 0;
        for (int i = 0; i < k; ++i)
            u = (u << 7) | packet[at + (size_t) i];
        out.push_back ((int32_t) (u >> (7 * k - bits)) - (1 << (bits - 1)));
    }
    return out;
}

Bytes makeNameMessage (int sampleNumber, const char name[4])
{
    return { 0xf0, 0x00, 0x20, 0x3c, 0x02, 0x00, 0x73, (uint8_t) sampleNumber, (uint8_t) name[0], (uint8_t) name[1], (uint8_t) name[2], (uint8_t) name[3], 0xf7 };
}

// samples holds the channels interleaved, so the data size is taken from its length without
// multiplying by channels again.
Bytes makeWav (const std::vector<int32_t>& samples, int bits, int channels, int rate)
{
    const auto bytesPerSample = bits / 8;
    juce::MemoryOutputStream out;
    const auto dataBytes = (uint32_t) (samples.size() * (size_t) bytesPerSample);
    out.write ("RIFF", 4);
    // The size after this field is 36 plus the data: 4 for "WAVE", 24 for the format chunk and 8
    // for the data chunk's header.
    out.writeInt ((int) (36 + dataBytes));
    out.write ("WAVEfmt ", 8);
    out.writeInt (16);
    out.writeShort (1);
    out.writeShort ((short) channels);
    out.writeInt (rate);
    out.writeInt (rate * channels * bytesPerSample);
    out.writeShort ((short) (channels * bytesPerSample));
    out.writeShort ((short) bits);
    out.write ("data", 4);
    out.writeInt ((int) dataBytes);
    for (auto s : samples)
    {
        // WAV stores 8-bit samples unsigned, so -128 becomes 0; wider ones stay signed. Bytes go
        // out lowest first.
        const auto v = bits == 8 ? (uint32_t) (s + 128) : (uint32_t) s;
        for (int i = 0; i < bytesPerSample; ++i)
            out.writeByte ((char) (v >> (8 * i)));
    }
    const auto block = out.getMemoryBlock();
    return Bytes ((const uint8_t*) block.getData(), (const uint8_t*) block.getData() + block.getSize());
}

// 37 is odd and the range a power of two, so no value repeats within one range and a shifted or
// swapped frame shows up. With 16 bits it begins -32757, -32720.
std::vector<int32_t> ramp (int frames, int bits)
{
    std::vector<int32_t> s;
    const auto range = 1 << bits;
    for (int i = 0; i < frames; ++i)
        s.push_back ((int32_t) ((i * 37 + 11) % range) - range / 2);
    return s;
}

//==============================================================================
SimulatedSdsPeer::SimulatedSdsPeer (VirtualMidiService& s, int d)
    : service (s), device (d)
{
    // The callback holds this, so the peer must stay at the same address and exist as long as the
    // service can deliver to it.
    destination = service.addDestination (
        "Sampler In", [this] (const uint8_t* b, size_t n)
        { onBytes (b, n); },
        "Sampler");
    source = service.addSource ("Sampler Out", "Sampler");
}

void SimulatedSdsPeer::onBytes (const uint8_t* bytes, size_t size)
{
    chunkSizes.push_back (size);
    for (size_t i = 0; i < size; ++i)
    {
        // An F0 drops whatever was unfinished, so a message cut off by a new one never reaches
        // received.
        if (bytes[i] == 0xf0)
            partial.clear();
        partial.push_back (bytes[i]);
        if (bytes[i] == 0xf7)
        {
            // Empties partial before the message is handled, so the next byte starts from nothing.
            // The recorded time is that of the chunk holding the F7.
            auto message = std::exchange (partial, {});
            received.push_back (message);
            receivedAt.push_back (service.getMillisecondCounter());
            onMessage (message);
        }
    }
}

void SimulatedSdsPeer::answer (const Bytes& reply)
{
    service.callAfter (replyLatencyMs, [this, reply]
                       { send (reply); });
}

void SimulatedSdsPeer::onMessage (const Bytes& m)
{
    // A speedAnswer of -1 echoes the requested index, -2 stays silent, and anything else is sent
    // as it is. The 8-byte announcement fails the size test and gets no answer.
    if (m.size() == 9 && m[0] == 0xf0 && m[1] == 0x00 && m[2] == 0x20 && m[3] == 0x3c && m[4] == 0x04 && m[6] == 0x03)
    {
        if (speedAnswer != -2)
            answer ({ 0xf0, 0x00, 0x20, 0x3c, 0x04, 0x00, 0x02, (uint8_t) (speedAnswer == -1 ? m[7] : speedAnswer), 0xf7 });
        return;
    }

    if (m.size() < 6 || m[1] != 0x7e)
        return;

    const auto subId = m[3];
    if (subId == 0x01 || subId == 0x02)
    {
        // Counts headers and packets alike, repeats included, so a test can script its answer by
        // position. For a header the reply carries packet number 0, because its byte 4 belongs to
        // the sample number.
        const auto number = dumpMessagesSeen++;
        const auto packet = (uint8_t) (subId == 0x02 ? m[4] : 0);
        const auto a = answerFor ? answerFor (number, m) : Answer::ack;
        const auto reply = [&] (uint8_t id)
        { return Bytes { 0xf0, 0x7e, (uint8_t) device, id, packet, 0xf7 }; };
        switch (a)
        {
            case Answer::ack:
                answer (reply (0x7f));
                break;
            case Answer::nak:
            {
                auto r = reply (0x7e);
                // Lets a test name a different packet in the NAK than the one just received.
                if (nakPacketOverride >= 0)
                    r[4] = (uint8_t) nakPacketOverride;
                answer (r);
                break;
            }
            case Answer::cancel:
                answer (reply (0x7d));
                break;
            case Answer::wait:
                answer (reply (0x7c));
                // Counted from the arrival of the message, not from the wait reply, and sent
                // without the usual reply latency.
                service.callAfter (1000, [this, r = reply (0x7f)]
                                   { send (r); });
                break;
            case Answer::waitThenSilence:
                answer (reply (0x7c));
                break;
            case Answer::silent:
                break;
        }
        return;
    }

    // The tool's replies while the peer sends a dump.
    repliesFromTool.push_back (m);
    // A reply that comes when nothing is outstanding is recorded but must not move the queue.
    if (outgoing.empty() || ! awaitingReply)
        return;

    if (subId == 0x7f)
    {
        // Only an acknowledgement removes the front message. awaitingReply is cleared first
        // because sendNextOfDump returns early on an empty queue and would leave it set after the
        // last packet.
        outgoing.pop_front();
        awaitingReply = false;
        sendNextOfDump();
    }
    else if (subId == 0x7e)
    {
        awaitingReply = false;
        sendNextOfDump(); // the message at the front again
    }
    else if (subId == 0x7d)
    {
        cancelled = true;
        outgoing.clear();
        awaitingReply = false;
    }
}

void SimulatedSdsPeer::send (const Bytes& message)
{
    if (splitSizes.empty())
        return service.sendFromSource (source, message);

    size_t at = 0, i = 0;
    while (at < message.size())
    {
        // Cycles through splitSizes: sizes 1 and 100 cut 127 bytes into 1, 100, 1 and 25. A size
        // of 0 is raised to 1, or the loop would never end.
        const auto n = std::min (std::max<size_t> (1, splitSizes[i++ % splitSizes.size()]), message.size() - at);
        service.sendFromSource (source, Bytes (message.begin() + (long) at, message.begin() + (long) (at + n)));
        at += n;
    }
}

void SimulatedSdsPeer::sendDump (const SdsDump& d, std::vector<Bytes> extraAfterHeader)
{
    dump = d;
    outgoing.clear();
    // Index -1 marks the header, the one message stored ready-made; packets are queued by index
    // alone.
    outgoing.emplace_back (-1, dump.header());
    sentCount.assign ((size_t) dump.numPackets(), 0);
    for (int p = 0; p < dump.numPackets(); ++p)
        outgoing.emplace_back (p, Bytes {}); // built when sent
    cancelled = false;

    send (outgoing.front().second);
    for (auto& extra : extraAfterHeader)
        send (extra);
    awaitingReply = true;
    armOpenLoop();
}

void SimulatedSdsPeer::sendNextOfDump()
{
    if (outgoing.empty())
        return;

    const auto index = outgoing.front().first;
    if (index >= 0)
    {
        auto packet = dump.packet (index);
        const auto times = sentCount[(size_t) index]++;
        // badPackets fail on their first sending only, so a repeat succeeds, while alwaysBad fail
        // each time. The packet is rebuilt for each sending, so earlier damage doesn't stick.
        const bool bad = std::find (alwaysBad.begin(), alwaysBad.end(), index) != alwaysBad.end()
                         || (times == 0 && std::find (badPackets.begin(), badPackets.end(), index) != badPackets.end());
        // Index 125 is the checksum; flipping one bit makes it wrong and leaves the data intact.
        if (bad)
            packet[125] ^= 0x01;
        send (packet);
    }
    else
    {
        send (outgoing.front().second);
    }
    awaitingReply = true;
    armOpenLoop();
}

void SimulatedSdsPeer::armOpenLoop()
{
    // Each message sent takes a new token, so a timer left from an earlier one finds its token
    // outdated and does nothing.
    const auto token = ++openLoopToken;
    service.callAfter (openLoopMs, [this, token]
                       {
        // After the last acknowledgement or a cancel no new token is taken, so the other two
        // conditions have to stop the timer.
        if (token != openLoopToken || ! awaitingReply || outgoing.empty())
            return;
        // No answer: go on as a sender without handshake does.
        outgoing.pop_front();
        awaitingReply = false;
        sendNextOfDump(); });
}
} // namespace dizoda::transfer::test
