#pragma once

#include "AudioFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zq
{
// MIDI Sample Dump Standard: universal non-real-time SysEx, sub-IDs 01 header, 02 packet, 7C WAIT, 7D CANCEL,
// 7E NAK, 7F ACK.
constexpr int sdsHeaderSize = 21;
constexpr int sdsNameMessageSize = 13;
constexpr int sdsPacketSize = 127;
constexpr int sdsPacketDataBytes = 120;
constexpr std::uint32_t sdsMaxField = (1u << 21) - 1; // lengths, loop points and periods are 21-bit numbers
constexpr int sdsMaxBits = 28;
constexpr int sdsMaxSampleNumber = 127; // the name message carries the sample number in one data byte

// True when the data begins with a dump header: F0 7E, any byte, 01.
bool is_sds_dump (const std::uint8_t* data, std::size_t size);

// Four 7-bit characters from a file path (the first in the top byte), as the header's name message sends them.
std::uint32_t sample_name_from_path (const std::string& utf8Path);

// The name as a file name stem: "[", "\" and "]" read as "Å", "Ä" and "Ö" (UTF-8). Trailing blanks are kept.
std::string sample_name_to_text (std::uint32_t name);

// Words of a sample dump: bytes per word (k) and words per packet (N) for b bits per sample.
int sds_bytes_per_word (int bits);
int sds_words_per_packet (int bits);

// Sample rate from a period in nanoseconds; 44099 reads 44100 and 48001 reads 48000. A period of 0 gives 0.
int sds_rate_from_period (std::uint32_t periodNs);

// Loop choice of an entry for sample dumps.
enum LoopMode
{
    loopFromFile = 0, // "Loop:File"
    loopOn = 1,
    loopOff = 2
};

struct SdsSendSettings
{
    int deviceNumber = 0; // 0 to 127
    int sampleNumber = 0; // 0 to sdsMaxSampleNumber
    int loopMode = loopFromFile;
    int stereoMode = stereoMix;
    std::uint32_t sampleName = 0; // 0: no name message
};

// Turns one WAV or AIFF entry into a dump header (possibly followed by the name message) and its data packets.
// The sender keeps its own facts of its file for the whole send. The entry's bytes must stay valid and unchanged
// until the send of this file ends.
class SdsSender
{
public:
    // First call of a file: returns 21 or 34 (the header, with the name message for a WAV source with a name),
    // or 0 when the file gives nothing to send; then error() says why.
    int start (const std::uint8_t* data, std::size_t size, const SdsSendSettings& settings);

    // Each further call: the next data packet (127 bytes), or 0 once every frame was sent.
    int next();

    // The last message built; valid until the next call.
    const std::uint8_t* message() const { return buffer.data(); }

    std::uint32_t sampleLength() const { return description.length; }
    std::uint32_t framesSent() const { return sent; }
    bool finished() const { return sent >= description.length; }
    const std::string& error() const { return problem; }
    const AudioDescription& audio() const { return description; }
    int bits() const { return dumpBits; }

private:
    void makeHeader (const SdsSendSettings& settings);
    void makePacket();

    const std::uint8_t* source = nullptr;
    std::size_t sourceSize = 0;
    AudioDescription description;
    int stereoMode = stereoMix;
    int device = 0;
    int dumpBits = 0;
    int wordBytes = 2;
    int wordsPerPacket = 60;
    int packetNumber = 0;
    std::uint32_t sent = 0;
    std::string problem;
    std::vector<std::uint8_t> buffer;
};

// The engine's calling convention: `state` is 0 for a file's first call, which reads the file (size in bytes in
// `size`, sample length in frames out) and returns the header; it is then 1 after the header and the frames sent
// after each packet. Returns the length of the message at `buffer`, or 0.
int sds_send_next (SdsSender& sender,
                   std::int64_t& state,
                   std::int64_t& size,
                   const std::uint8_t*& buffer,
                   const std::uint8_t* data,
                   const SdsSendSettings& settings);

// What a received sample dump becomes.
enum class SdsOutput
{
    sysex,
    wav,
    aiff
};

// Results of the receive converters. Any other sub-ID comes back as it came (byte 3), nothing appended.
enum SdsReceiveResult
{
    sdsHeaderTaken = 1,
    sdsPacketTaken = 2,
    sdsDumpComplete = 3, // a packet (or a header of a dump of length 0) completed the dump
    sdsPacketRefused = 4, // wrong packet number or checksum, no dump open or a short packet; nothing appended
    sdsHeaderRefused = -1, // a header that is short, or announces 0 or more than 28 bits, or a period of 0
    sdsNotSampleDump = -2 // not F0 7E xx with a sub-ID
};

// Converts received SDS messages into a WAV image, an AIFF image or the SysEx as it came.
class SdsReceiver
{
public:
    int receive (const std::uint8_t* message, std::size_t size, SdsOutput output, std::vector<std::uint8_t>& out);

    // For the engine's ACK and NAK: the header's device byte and the packet number recorded (0 for a header).
    int replyDevice() const { return device; }
    int replyPacketNumber() const { return replyPacket; }
    bool dumpOpen() const { return open; }
    // Why the last header was refused.
    const std::string& error() const { return problem; }

    std::uint32_t length() const { return sampleLength; }
    int bits() const { return dumpBits; }
    int rate() const { return sampleRate; }

private:
    int receiveHeader (const std::uint8_t* message, std::size_t size, SdsOutput output, std::vector<std::uint8_t>& out);
    int receivePacket (const std::uint8_t* message, std::size_t size, SdsOutput output, std::vector<std::uint8_t>& out);

    bool open = false;
    int device = 0;
    int replyPacket = 0;
    int expected = 0;
    int dumpBits = 0;
    int outBytes = 1;
    int wordBytes = 2;
    int wordsPerPacket = 60;
    int sampleRate = 0;
    std::uint32_t sampleLength = 0;
    std::uint32_t count = 0;
    std::string problem;
};

int sds_receive_to_wav (SdsReceiver& receiver, const std::uint8_t* message, std::size_t size, std::vector<std::uint8_t>& out);
int sds_receive_to_aiff (SdsReceiver& receiver, const std::uint8_t* message, std::size_t size, std::vector<std::uint8_t>& out);
int sds_receive_to_syx (SdsReceiver& receiver, const std::uint8_t* message, std::size_t size, std::vector<std::uint8_t>& out);

// The 80-bit IEEE 754 extended number of an AIFF sample rate.
void write_extended_rate (std::uint32_t rate, std::uint8_t out[10]);

// Info text of an entry holding SDS messages.
std::string sds_describe (const std::uint8_t* data, std::size_t size);
} // namespace zq
