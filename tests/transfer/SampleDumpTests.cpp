/*
 * Checks the conversion between audio files and MIDI sample dumps in both directions. Sending
 * tests build a WAV or AIFF image in memory, let sendFile collect the sender's messages and
 * compare their bytes, or pass them through receiveAll and parse the resulting image. Receiving
 * tests craft messages with header and packet, so that single fields can be made wrong. The order
 * matters throughout: start comes before next on a sender, and a receiver has to accept a header
 * before it takes packets.
 */
#include "AudioFixtures.h"

#include <core/SampleDump.h>
#include <gtest/gtest.h>
#include <random>

using namespace zqtest;

namespace
{
// Every message a send of one file produces: the header (with the name message when sent) and the packets.
std::vector<Bytes> sendFile (const Bytes& file, const zq::SdsSendSettings& settings, zq::SdsSender& sender)
{
    // An empty vector means that start refused the file. The sender belongs to the caller, who can
    // still ask it for error() or framesSent() afterwards.
    std::vector<Bytes> messages;
    const int headerLength = sender.start (file.data(), file.size(), settings);
    if (headerLength == 0)
        return messages;
    // Copied out, so that the collected messages do not depend on what message() holds after the
    // following next().
    messages.emplace_back (sender.message(), sender.message() + headerLength);
    // next() returns the length of the packet it prepared, and 0 once nothing is left, which ends
    // the loop.
    while (const int length = sender.next())
        messages.emplace_back (sender.message(), sender.message() + length);
    return messages;
}

// Header fields hold 21 bits in three 7-bit bytes, lowest first. The bytes 14 31 01 hex give 20 +
// 49 * 128 + 1 * 16384 = 22676.
std::uint32_t field21 (const Bytes& m, std::size_t at) { return (std::uint32_t) m[at] | ((std::uint32_t) m[at + 1] << 7) | ((std::uint32_t) m[at + 2] << 14); }

// Receives the messages of a send; the header message is cut to its 21 bytes (the name message is the engine's).
Bytes receiveAll (const std::vector<Bytes>& messages, zq::SdsOutput output, int& lastResult)
{
    // A new receiver for each call, so no state from an earlier dump can leak in. With no messages
    // lastResult keeps the caller's value, hence the callers' checks that the send was not empty.
    zq::SdsReceiver receiver;
    Bytes out;
    for (std::size_t i = 0; i < messages.size(); ++i)
    {
        const auto& m = messages[i];
        lastResult = receiver.receive (m.data(), i == 0 ? 21 : m.size(), output, out);
        if (lastResult == zq::sdsDumpComplete)
            break;
    }
    return out;
}

// Builds a 21-byte header for device 5: seven fixed bytes, four 3-byte fields, the loop type at
// index 19 and F7 at index 20. Field values need to stay below 2^21, as higher bits are masked
// away. The default loop type 7f means no loop.
Bytes header (int bits, std::uint32_t period, std::uint32_t length, int loopType = 0x7f, std::uint32_t loopStart = 0, std::uint32_t loopEnd = 0)
{
    Bytes h = { 0xf0, 0x7e, 0x05, 0x01, 0x02, 0x00, (std::uint8_t) bits };
    for (const auto v : { period, length, loopStart, loopEnd })
    {
        h.push_back ((std::uint8_t) (v & 0x7f));
        h.push_back ((std::uint8_t) ((v >> 7) & 0x7f));
        h.push_back ((std::uint8_t) ((v >> 14) & 0x7f));
    }
    h.push_back ((std::uint8_t) loopType);
    h.push_back (0xf7);
    return h;
}

// Builds a 127-byte packet: 5 leading bytes, 120 data bytes, checksum and F7. Shorter data is
// filled with zeros, so a test can give just the words it cares about. The number has to be 0 to
// 127 to remain a valid MIDI data byte.
Bytes packet (int number, const Bytes& data120, bool badChecksum = false)
{
    Bytes p = { 0xf0, 0x7e, 0x05, 0x02, (std::uint8_t) number };
    p.insert (p.end(), data120.begin(), data120.end());
    p.resize (125, 0);
    std::uint8_t sum = 0;
    // The checksum is the XOR of everything between F0 and the checksum itself. For packet 0 with
    // 120 equal data bytes the data cancels out, leaving 7e ^ 05 ^ 02 = 79 hex.
    for (int i = 1; i <= 124; ++i)
        sum ^= p[(std::size_t) i];
    // A bad checksum differs in its lowest bit, so the byte stays within 7 bits and the packet is
    // wrong in no other way.
    p.push_back ((std::uint8_t) ((sum & 0x7f) ^ (badChecksum ? 1 : 0)));
    p.push_back (0xf7);
    return p;
}
} // namespace

TEST (SampleDump, SixteenBitWavWithoutLoopChunk)
{
    // 1010 samples at 40 per packet fill 25 packets and put 10 samples in a 26th, which brings the
    // padding into play. The values run from -15000 to 16279, so both signs occur within 16 bits.
    std::vector<int> samples (1010);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = (int) i * 31 - 15000;
    const auto file = wav (1, 44100, 16, samples);
    zq::SdsSender sender;
    zq::SdsSendSettings settings;
    settings.deviceNumber = 3;
    settings.sampleNumber = 9;
    const auto messages = sendFile (file, settings, sender);
    // One header and 26 packets.
    ASSERT_EQ (messages.size(), 27u);
    const auto& h = messages[0];
    ASSERT_EQ (h.size(), 21u);
    EXPECT_EQ (h[2], 3);
    EXPECT_EQ (h[4], 9);
    EXPECT_EQ (h[6], 16);
    // The period is in nanoseconds: 1000000000 / 44100 = 22675.7, rounded to 22676.
    EXPECT_EQ (field21 (h, 7), 22676u);
    EXPECT_EQ (field21 (h, 10), 1010u);
    // Without a loop in the file the header still carries loop points, spanning the whole sample
    // from 0 to its last frame 1009, while type 7f marks the loop as off.
    EXPECT_EQ (field21 (h, 13), 0u);
    EXPECT_EQ (field21 (h, 16), 1009u);
    EXPECT_EQ (h[19], 0x7f);

    for (std::size_t p = 1; p < messages.size(); ++p)
    {
        ASSERT_EQ (messages[p].size(), 127u);
        // Packet numbers start at 0, but messages[0] is the header, hence p - 1.
        EXPECT_EQ (messages[p][4], (std::uint8_t) (p - 1));
    }
    // The last packet: 10 samples, then 30 words for the value 0 (word 8000 hex shifted left by 5: 40 00 00).
    const auto& last = messages.back();
    // A 16-bit sample takes three 7-bit bytes, so 120 data bytes hold 40 words and word w starts
    // at byte 5 + 3 * w.
    for (int w = 10; w < 40; ++w)
    {
        EXPECT_EQ (last[5 + (std::size_t) w * 3], 0x40);
        EXPECT_EQ (last[6 + (std::size_t) w * 3], 0x00);
        EXPECT_EQ (last[7 + (std::size_t) w * 3], 0x00);
    }
    // The first word of the first packet: -15000 + 32768 = 17768, shifted left by 5.
    const std::uint32_t word = (17768u << 5);
    // Sample words go highest bits first, the reverse of the header fields. 17768 << 5 is 568576,
    // which splits into 22 5a 00 hex.
    EXPECT_EQ (messages[1][5], (word >> 14) & 0x7f);
    EXPECT_EQ (messages[1][6], (word >> 7) & 0x7f);
    EXPECT_EQ (messages[1][7], word & 0x7f);
    // Padding counts as sent: 26 packets of 40 words make 1040, not 1010.
    EXPECT_EQ (sender.framesSent(), 1040u);
}

TEST (SampleDump, LoopModes)
{
    // The loop in this file runs from 0 to 0 with type 1. Forcing the loop on replaces all three
    // values: the whole sample 0 to 99, and type 0.
    const auto file = wav (1, 44100, 16, std::vector<int> (100, 0), { wavSampler (22676, true, 0, 0, 1) });
    zq::SdsSender sender;
    zq::SdsSendSettings settings;
    settings.loopMode = zq::loopOn;
    ASSERT_EQ (sender.start (file.data(), file.size(), settings), 21);
    Bytes h (sender.message(), sender.message() + 21);
    EXPECT_EQ (field21 (h, 13), 0u);
    EXPECT_EQ (field21 (h, 16), 99u);
    EXPECT_EQ (h[19], 0x00);

    // Switching the loop off changes the type byte alone; the points 10 and 60 from the file are
    // still sent.
    settings.loopMode = zq::loopOff;
    const auto looped = wav (1, 44100, 16, std::vector<int> (100, 0), { wavSampler (22676, true, 10, 60, 1) });
    ASSERT_EQ (sender.start (looped.data(), looped.size(), settings), 21);
    h.assign (sender.message(), sender.message() + 21);
    EXPECT_EQ (field21 (h, 13), 10u);
    EXPECT_EQ (field21 (h, 16), 60u);
    EXPECT_EQ (h[19], 0x7f);

    // The file's own type 1 now gets through. No packets were fetched since the previous start, so
    // a sender may be started again in the middle of a dump.
    settings.loopMode = zq::loopFromFile;
    ASSERT_EQ (sender.start (looped.data(), looped.size(), settings), 21);
    EXPECT_EQ (sender.message()[19], 0x01);
}

// WAV or AIFF -> SDS messages -> WAV or AIFF gives the same samples, for every depth, channel count and stereo mode.
TEST (SampleDump, RoundTripKeepsTheSamples)
{
    // The fixed seed gives the same samples on each run, so a failing frame can be reproduced.
    std::mt19937 random (7);
    for (const int bits : { 8, 12, 16, 24 })
        for (const int channels : { 1, 2 })
            for (const int stereo : { 0, 1, 2 })
                for (const bool aiffSource : { false, true })
                    for (const auto output : { zq::SdsOutput::wav, zq::SdsOutput::aiff })
                    {
                        // The stereo mode chooses between two channels, so a mono file needs a
                        // single pass, with mode 0.
                        if (channels == 1 && stereo != 0)
                            continue;
                        SCOPED_TRACE (testing::Message() << bits << " bits, " << channels << " channels, stereo " << stereo << (aiffSource ? ", AIFF" : ", WAV")
                                                         << " to " << (output == zq::SdsOutput::wav ? "WAV" : "AIFF"));
                        // A packet holds 60, 40 or 30 words depending on the depth, and 137 leaves
                        // 17 words over in each case. The last packet therefore always has
                        // padding, which the receiver has to cut off by the header's length.
                        const int frames = 137;
                        std::uniform_int_distribution<int> value (-(1 << (bits - 1)), (1 << (bits - 1)) - 1);
                        std::vector<int> samples ((std::size_t) (frames * channels));
                        for (auto& s : samples)
                            s = value (random);
                        // Both extremes are planted because random values may miss them. In a mono
                        // file they are frames 0 and 1, in a stereo file the two channels of frame
                        // 0.
                        samples[0] = -(1 << (bits - 1));
                        samples[1] = (1 << (bits - 1)) - 1;
                        const auto file = aiffSource ? aiff (channels, 44100, bits, samples) : wav (channels, 44100, bits, samples);

                        zq::SdsSender sender;
                        zq::SdsSendSettings settings;
                        settings.stereoMode = stereo;
                        const auto messages = sendFile (file, settings, sender);
                        ASSERT_FALSE (messages.empty()) << sender.error();
                        int result = 0;
                        const auto image = receiveAll (messages, output, result);
                        EXPECT_EQ (result, zq::sdsDumpComplete);

                        zq::AudioDescription d;
                        ASSERT_TRUE (zq::audio_parse (image.data(), image.size(), d)) << d.problem;
                        ASSERT_EQ (d.length, (std::uint32_t) frames);
                        EXPECT_EQ (d.rate, 44100);
                        EXPECT_EQ (d.channels, 1);
                        // WAV rounds the depth up to whole bytes, AIFF keeps it: 12 bits give 8 *
                        // ((11 >> 3) + 1) = 16 in WAV and 12 in AIFF.
                        EXPECT_EQ (d.bits, output == zq::SdsOutput::wav ? 8 * (((bits - 1) >> 3) + 1) : bits);
                        for (int f = 0; f < frames; ++f)
                        {
                            const std::int64_t l = samples[(std::size_t) (f * channels)];
                            const std::int64_t r = channels == 2 ? samples[(std::size_t) (f * channels + 1)] : l;
                            // Mode 1 takes the left channel, mode 2 the right, and mode 0 mixes
                            // them. The division rounds toward zero: at 12 bits frame 0 mixes to
                            // (-2048 + 2047) / 2 = 0, where a right shift would give -1.
                            const std::int64_t expected = channels == 1 ? l : stereo == 1 ? l
                                                                          : stereo == 2   ? r
                                                                                          : (l + r) / 2;
                            // Read at the source's depth, so a 12-bit value stored in a 16-bit WAV
                            // sample compares directly with the original.
                            const auto got = zq::sample_at_depth (image.data() + d.dataStart + (std::size_t) f * (std::size_t) d.bytesPerSample, d, bits);
                            ASSERT_EQ (got, expected) << "frame " << f;
                        }
                    }
}

TEST (SampleDump, FloatAndThirtyTwoBitSources)
{
    Bytes data;
    for (float x : { 0.5f, -1.0f, 0.25f })
    {
        // memcpy takes the float's bytes in host order, which matches the WAV layout on a
        // little-endian machine.
        std::uint8_t b[4];
        std::memcpy (b, &x, 4);
        data.insert (data.end(), b, b + 4);
    }
    const auto floatFile = riff ("WAVE", { wavFormat (3, 1, 48000, 32), { "data", data } }, false);
    zq::SdsSender sender;
    auto messages = sendFile (floatFile, {}, sender);
    ASSERT_FALSE (messages.empty());
    // Float samples go out as 24-bit integers, so full scale is 2^23: 0.5 becomes 1 << 22 and -1.0
    // becomes -(1 << 23).
    EXPECT_EQ (messages[0][6], 24);
    int result = 0;
    auto image = receiveAll (messages, zq::SdsOutput::wav, result);
    zq::AudioDescription d;
    ASSERT_TRUE (zq::audio_parse (image.data(), image.size(), d));
    EXPECT_EQ (d.rate, 48000);
    EXPECT_EQ (zq::sample_at_depth (image.data() + d.dataStart, d, 24), 1 << 22);
    EXPECT_EQ (d.bytesPerSample, 3);
    EXPECT_EQ (zq::sample_at_depth (image.data() + d.dataStart + 3, d, 24), -(1 << 23));

    // 32-bit integer samples are reduced to the 28 bits a dump can carry.
    const auto wide = wav (1, 44100, 32, { 0x12345678, -0x12345678 });
    messages = sendFile (wide, {}, sender);
    ASSERT_FALSE (messages.empty());
    // 28 bits are what four 7-bit bytes can hold.
    EXPECT_EQ (messages[0][6], 28);
    image = receiveAll (messages, zq::SdsOutput::wav, result);
    ASSERT_TRUE (zq::audio_parse (image.data(), image.size(), d));
    EXPECT_EQ (d.bits, 32);
    // The lowest 4 bits come back as zero. For the negative sample this rounds down, not toward
    // zero: edcba988 hex becomes edcba980, which is -12345680.
    EXPECT_EQ (zq::sample_at_depth (image.data() + d.dataStart, d, 32), 0x12345670);
    EXPECT_EQ (zq::sample_at_depth (image.data() + d.dataStart + 4, d, 32), -0x12345680);
}

TEST (SampleDump, ReceivedDepthsAndOffsets)
{
    // 12 bits: WAV gives 16-bit samples that are the 12-bit values times 16; AIFF keeps sample size 12.
    // 8 bits: WAV stays unsigned; AIFF is signed.
    struct Case
    {
        int bits;
        zq::SdsOutput output;
        // The bytes expected directly behind the image's own header, in the byte order of the
        // output format.
        Bytes firstSampleBytes;
    };
    // Word of the 12-bit value -2048 + 5 = unsigned 5, left-justified in 14 bits: 5 << 2 = 20 -> bytes 00 14.
    // Word of the 8-bit value unsigned 200 (signed 72): 200 << 6 -> bytes 64 00.
    const std::vector<Case> cases = {
        { 12, zq::SdsOutput::wav, { 0x50, 0x80 } }, // (5 - 2048) * 16 = -32688 = 0x8050, little-endian
        { 12, zq::SdsOutput::aiff, { 0x80, 0x50 } },
        { 8, zq::SdsOutput::wav, { 200 } },
        { 8, zq::SdsOutput::aiff, { 72 } },
    };
    for (const auto& c : cases)
    {
        zq::SdsReceiver receiver;
        Bytes out;
        // A length of 1 lets a single packet complete the dump.
        const auto h = header (c.bits, 22676, 1);
        ASSERT_EQ (receiver.receive (h.data(), h.size(), c.output, out), zq::sdsHeaderTaken);
        // Accepting the header already writes the file header to out, so its size at this point
        // marks where the samples begin.
        const std::size_t headerBytes = out.size();
        const Bytes word = c.bits == 12 ? Bytes { 0x00, 0x14 } : Bytes { 0x64, 0x00 };
        const auto p = packet (0, word);
        ASSERT_EQ (receiver.receive (p.data(), p.size(), c.output, out), zq::sdsDumpComplete);
        // The packet holds 60 words at these depths, but just the one sample announced by the
        // header may reach the output.
        ASSERT_EQ (out.size(), headerBytes + c.firstSampleBytes.size());
        EXPECT_EQ (Bytes (out.begin() + (long) headerBytes, out.end()), c.firstSampleBytes);
        zq::AudioDescription d;
        ASSERT_TRUE (zq::audio_parse (out.data(), out.size(), d));
        EXPECT_EQ (d.bits, c.output == zq::SdsOutput::wav ? 8 * (((c.bits - 1) >> 3) + 1) : c.bits);
    }
}

TEST (SampleDump, RatesFromPeriods)
{
    // Plain division gives 44099.49 and 48000.77, and no single way of rounding turns these into
    // 44100 and 48000. Period 10417 gives 95996.93, and there the nearest whole number is
    // expected.
    EXPECT_EQ (zq::sds_rate_from_period (22676), 44100);
    EXPECT_EQ (zq::sds_rate_from_period (20833), 48000);
    EXPECT_EQ (zq::sds_rate_from_period (10417), 95997);
    // Period 0 has to be caught before the division.
    EXPECT_EQ (zq::sds_rate_from_period (0), 0);
    std::uint8_t rate[10];
    zq::write_extended_rate (44100, rate);
    // An 80-bit extended float, highest byte first. 44100 lies between 2^15 and 2^16, so the
    // exponent is 16383 + 15 = 400e hex, and the mantissa starts with ac44, which is 44100 with
    // its top bit already set.
    EXPECT_EQ (Bytes (rate, rate + 10), (Bytes { 0x40, 0x0e, 0xac, 0x44, 0, 0, 0, 0, 0, 0 }));
}

TEST (SampleDump, ReceivedLoopsSurviveInBothImages)
{
    for (const auto output : { zq::SdsOutput::wav, zq::SdsOutput::aiff })
    {
        zq::SdsReceiver receiver;
        Bytes out;
        // 80 samples of 16 bits are exactly two packets, so the image is complete after the loop
        // below.
        const auto h = header (16, 20833, 80, 0x00, 10, 70);
        ASSERT_EQ (receiver.receive (h.data(), h.size(), output, out), zq::sdsHeaderTaken);
        for (int i = 0; i < 2; ++i)
        {
            const auto p = packet (i, Bytes (120, 0x40));
            receiver.receive (p.data(), p.size(), output, out);
        }
        zq::AudioDescription d;
        ASSERT_TRUE (zq::audio_parse (out.data(), out.size(), d));
        EXPECT_EQ (d.length, 80u);
        EXPECT_EQ (d.rate, 48000);
        EXPECT_EQ (d.loopStart, 10u);
        EXPECT_EQ (d.loopEnd, 70u);
        // Type 0 is a real loop type and must not be mistaken for a missing loop, so hasLoop is
        // checked as well.
        EXPECT_EQ (d.loopType, 0x00);
        EXPECT_TRUE (d.hasLoop);
    }
}

TEST (SampleDump, PacketsAreCheckedAndRepeatsRefused)
{
    zq::SdsReceiver receiver;
    Bytes out;
    const auto h = header (16, 22676, 80);
    ASSERT_EQ (receiver.receive (h.data(), h.size(), zq::SdsOutput::sysex, out), zq::sdsHeaderTaken);
    EXPECT_EQ (receiver.replyDevice(), 5);
    EXPECT_EQ (receiver.replyPacketNumber(), 0);
    // For sysex output the messages themselves are the file, so the header is stored byte for
    // byte.
    EXPECT_EQ (out, h);

    const auto p0 = packet (0, Bytes (120, 1));
    const auto p1 = packet (1, Bytes (120, 2));
    const auto p2 = packet (2, Bytes (120, 3));
    ASSERT_EQ (receiver.receive (p0.data(), p0.size(), zq::SdsOutput::sysex, out), zq::sdsPacketTaken);
    // Remembered to show that none of the three refused packets below adds anything to the output.
    const auto size = out.size();
    EXPECT_EQ (receiver.receive (p0.data(), p0.size(), zq::SdsOutput::sysex, out), zq::sdsPacketRefused);
    // After the refused repeat the reply names packet 1, the one still missing, not the 0 that was
    // repeated.
    EXPECT_EQ (receiver.replyPacketNumber(), 1);
    const auto bad = packet (1, Bytes (120, 2), true);
    EXPECT_EQ (receiver.receive (bad.data(), bad.size(), zq::SdsOutput::sysex, out), zq::sdsPacketRefused);
    const Bytes shortPacket (p1.begin(), p1.begin() + 60);
    EXPECT_EQ (receiver.receive (shortPacket.data(), shortPacket.size(), zq::SdsOutput::sysex, out), zq::sdsPacketRefused);
    EXPECT_EQ (out.size(), size);
    // The refusals left the dump open: the intact packet 1 is still accepted, and completes the 80
    // samples.
    EXPECT_EQ (receiver.receive (p1.data(), p1.size(), zq::SdsOutput::sysex, out), zq::sdsDumpComplete);
    // The dump is complete: a further packet has no dump to join.
    EXPECT_EQ (receiver.receive (p2.data(), p2.size(), zq::SdsOutput::sysex, out), zq::sdsPacketRefused);

    const Bytes ack = { 0xf0, 0x7e, 0x05, 0x7f, 0x00, 0xf7 };
    // A handshake message is reported by its own fourth byte, here 7f, so the caller can tell it
    // from header and packet results.
    EXPECT_EQ (receiver.receive (ack.data(), ack.size(), zq::SdsOutput::sysex, out), 0x7f);
}

TEST (SampleDump, UnusableHeadersAreRefused)
{
    struct Case
    {
        const char* name;
        Bytes message;
    };
    // Each case spoils one property of a header. 29 bits is one more than the 28 that the sender
    // uses at most, and a period of 0 gives no sample rate.
    const std::vector<Case> cases = {
        { "0 bits", header (0, 22676, 10) },
        { "29 bits", header (29, 22676, 10) },
        { "period 0", header (16, 0, 10) },
        { "cut short", Bytes { 0xf0, 0x7e, 0x00, 0x01, 0x00 } },
        { "no F7 at its end", []
          { auto h = header (16, 22676, 10); h[20] = 0; return h; }() },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        for (const auto output : { zq::SdsOutput::sysex, zq::SdsOutput::wav, zq::SdsOutput::aiff })
        {
            zq::SdsReceiver receiver;
            Bytes out;
            // The copy is exactly as long as the message, so a memory checker can catch a read
            // past its end. A vector might have spare capacity behind the data.
            std::unique_ptr<std::uint8_t[]> exact (new std::uint8_t[c.message.size()]);
            std::memcpy (exact.get(), c.message.data(), c.message.size());
            EXPECT_EQ (receiver.receive (exact.get(), c.message.size(), output, out), zq::sdsHeaderRefused);
            EXPECT_FALSE (receiver.error().empty());
            EXPECT_TRUE (out.empty());
            // A refused header opens no dump, so even a correct packet 0 has nothing to join.
            const auto p = packet (0, Bytes (120, 0));
            EXPECT_EQ (receiver.receive (p.data(), p.size(), output, out), zq::sdsPacketRefused);
        }
    }

    // A dump of length 0 completes with its header.
    zq::SdsReceiver receiver;
    Bytes out;
    const auto empty = header (16, 22676, 0);
    EXPECT_EQ (receiver.receive (empty.data(), empty.size(), zq::SdsOutput::wav, out), zq::sdsDumpComplete);
    zq::AudioDescription d;
    // The output is still a complete WAV file, just with no frames in it.
    ASSERT_TRUE (zq::audio_parse (out.data(), out.size(), d));
    EXPECT_EQ (d.length, 0u);
}

TEST (SampleDump, FilesThatDoNotFitAHeaderAreRefusedBeforeSending)
{
    zq::SdsSender sender;
    zq::SdsSendSettings settings;

    // 2^21 frames do not fit the header's 21-bit length.
    Bytes bigData ((std::size_t) 1 << 21, 0x80);
    const auto big = riff ("WAVE", { wavFormat (1, 1, 44100, 8), { "data", bigData } }, false);
    EXPECT_EQ (sender.start (big.data(), big.size(), settings), 0);
    EXPECT_EQ (sender.error(), "Too long for a sample dump: 2097152 frames (at most 2097151).");
    // After a refused start next() gives 0, so a loop that fetches packets ends at once.
    EXPECT_EQ (sender.next(), 0);

    const auto small = wav (1, 44100, 16, { 1, 2, 3 });
    // 127 is the highest number accepted. The same sender takes the file once the number is in
    // range, so a refusal does not block later sends.
    settings.sampleNumber = 128;
    EXPECT_EQ (sender.start (small.data(), small.size(), settings), 0);
    EXPECT_EQ (sender.error(), "Sample number 128 is out of range (0 to 127).");
    settings.sampleNumber = 127;
    EXPECT_EQ (sender.start (small.data(), small.size(), settings), 21);

    // At 400 Hz the period is 1000000000 / 400 = 2500000 ns, above the 2097151 that a 21-bit field
    // can hold.
    const auto slow = wav (1, 400, 16, { 1, 2, 3 });
    EXPECT_EQ (sender.start (slow.data(), slow.size(), settings), 0);
    EXPECT_EQ (sender.error(), "The sample rate 400 Hz does not fit a sample dump.");

    const Bytes notAudio = { 0xf0, 0x01, 0xf7 };
    EXPECT_EQ (sender.start (notAudio.data(), notAudio.size(), settings), 0);
    EXPECT_FALSE (sender.error().empty());
    const auto broken = riff ("WAVE", { wavFormat (1, 0, 44100, 16), wavData ({ 1 }, 16) }, false);
    EXPECT_EQ (sender.start (broken.data(), broken.size(), settings), 0);
    EXPECT_EQ (sender.error(), "Wave: The format gives 0 channels.");
}

TEST (SampleDump, EngineCallingConvention)
{
    const auto file = wav (1, 44100, 16, std::vector<int> (100, 0));
    zq::SdsSender sender;
    // Both variables change meaning during a send. state is 0 before the header, 1 after it and
    // then the number of frames sent; size goes in as the file's length in bytes and comes back as
    // the sample's length in frames.
    std::int64_t state = 0, size = (std::int64_t) file.size();
    const std::uint8_t* buffer = nullptr;
    EXPECT_EQ (zq::sds_send_next (sender, state, size, buffer, file.data(), {}), 21);
    EXPECT_EQ (state, 1);
    EXPECT_EQ (size, 100);
    EXPECT_EQ (zq::sds_send_next (sender, state, size, buffer, file.data(), {}), 127);
    EXPECT_EQ (state, 40);
    zq::sds_send_next (sender, state, size, buffer, file.data(), {});
    zq::sds_send_next (sender, state, size, buffer, file.data(), {});
    // Three packets of 40 cover the 100 frames. As 120 is not below size, the following call
    // returns 0.
    EXPECT_EQ (state, 120);
    EXPECT_EQ (zq::sds_send_next (sender, state, size, buffer, file.data(), {}), 0);
}

TEST (SampleDump, SampleNameAndNameMessage)
{
    // A name is four upper-case characters packed highest byte first: the first three and the last
    // one before the extension. "my song" gives M, Y, space and G; shorter names are filled with
    // spaces.
    EXPECT_EQ (zq::sample_name_from_path ("/any/folder/my song.wav"), 0x4d592047u);
    EXPECT_EQ (zq::sample_name_from_path ("ab"), 0x41422020u);
    EXPECT_EQ (zq::sample_name_from_path ("PAD1.wav"), 0x50414431u);
    // The dot in the folder name must not be taken for the start of an extension.
    EXPECT_EQ (zq::sample_name_from_path ("x.y/no dot"), 0x4e4f2054u);
    // Å, Ä and Ö (either case) become [, \ and ].
    EXPECT_EQ (zq::sample_name_from_path ("\xc3\x85\xc3\xa4\xc3\xb6.aif"), 0x5b5c5d20u);
    EXPECT_EQ (zq::sample_name_to_text (0x4b495b4bu), "KI\xc3\x85K");

    const auto file = wav (1, 44100, 16, { 1 });
    zq::SdsSender sender;
    zq::SdsSendSettings settings;
    settings.sampleNumber = 12;
    settings.sampleName = zq::sample_name_from_path ("my song.wav");
    // The 21-byte header and the 13-byte name message go out together, so start returns 34.
    ASSERT_EQ (sender.start (file.data(), file.size(), settings), 34);
    EXPECT_EQ (Bytes (sender.message() + 21, sender.message() + 34), (Bytes { 0xf0, 0x00, 0x20, 0x3c, 0x02, 0x00, 0x73, 12, 0x4d, 0x59, 0x20, 0x47, 0xf7 }));
    const auto a = aiff (1, 44100, 16, { 1 });
    // With the same settings an AIFF source gives the bare header, without the name message.
    EXPECT_EQ (sender.start (a.data(), a.size(), settings), 21);
}

TEST (SampleDump, DescribeCountsCorrectAndBrokenDumps)
{
    // The first badPackets of the two packets get a wrong checksum; the header stays correct.
    const auto dump = [] (int badPackets)
    {
        Bytes d = header (16, 22676, 80, 0x00, 5, 50);
        for (int i = 0; i < 2; ++i)
        {
            const auto p = packet (i, Bytes (120, (std::uint8_t) i), i < badPackets);
            d.insert (d.end(), p.begin(), p.end());
        }
        return d;
    };
    const auto one = dump (0);
    // A single correct dump is described in full. With more than one entry the text gives counts
    // instead.
    EXPECT_EQ (zq::sds_describe (one.data(), one.size()), "Dump length: 80 Sample Rate: 44100\nBits: 16 Loop ON. Loop start: 5 Loop end: 50");
    auto two = one;
    two.insert (two.end(), one.begin(), one.end());
    EXPECT_EQ (zq::sds_describe (two.data(), two.size()), "2 correct and 0 broken sample dumps.");
    const auto oneBad = dump (1);
    EXPECT_EQ (zq::sds_describe (oneBad.data(), oneBad.size()), "Broken sample dump.");
    const auto twoBad = dump (2);
    // One header followed by two bad packets counts as 2 broken dumps.
    EXPECT_EQ (zq::sds_describe (twoBad.data(), twoBad.size()), "0 correct and 2 broken sample dumps.");

    auto noLoop = header (8, 22676, 0);
    EXPECT_EQ (zq::sds_describe (noLoop.data(), noLoop.size()), "Dump length: 0 Sample Rate: 44100\nBits: 8 Loop OFF. Loop start: 0 Loop end: 0");

    // Truncated entries: never read past their end, and reported as broken.
    for (std::size_t cut : { 4u, 12u, 20u, 21u + 60u })
    {
        // The cuts fall inside the header, one byte short of its end at 20, and 60 bytes into the
        // first packet at 81. An allocation of exactly that size exposes a read past the end.
        std::unique_ptr<std::uint8_t[]> exact (new std::uint8_t[cut]);
        std::memcpy (exact.get(), one.data(), cut);
        EXPECT_EQ (zq::sds_describe (exact.get(), cut), "Broken sample dump.") << cut;
    }
}
