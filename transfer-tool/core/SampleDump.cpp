/*
 * Translates between audio files and MIDI sample dumps, which are a header message followed by
 * numbered, checksummed packets of 7-bit bytes. For sending, start() parses a WAV or AIFF and
 * builds the header, then each next() call replaces the buffer with one more packet until the
 * frames run out. For receiving, a header opens a dump and writes the start of the output file,
 * and each accepted packet appends its samples to the same output. sds_describe walks over stored
 * messages and judges them without keeping any samples.
 */
#include "SampleDump.h"

#include "Bytes.h"

#include <algorithm>

namespace zq
{
namespace
{
    // Stores the lowest 7 bits first and drops whatever lies above bit 20, so values must be
    // range-checked beforehand. A period of 22676 becomes 14 31 01.
    void put7bit21 (std::uint8_t* p, std::uint32_t value)
    {
        p[0] = (std::uint8_t) (value & 0x7f);
        p[1] = (std::uint8_t) ((value >> 7) & 0x7f);
        p[2] = (std::uint8_t) ((value >> 14) & 0x7f);
    }

    std::uint32_t get7bit21 (const std::uint8_t* p)
    {
        return (std::uint32_t) (p[0] & 0x7f) | ((std::uint32_t) (p[1] & 0x7f) << 7) | ((std::uint32_t) (p[2] & 0x7f) << 14);
    }

    void appendTag (std::vector<std::uint8_t>& out, const char* tag) { out.insert (out.end(), tag, tag + 4); }

    void appendLE16 (std::vector<std::uint8_t>& out, std::uint32_t v)
    {
        out.push_back ((std::uint8_t) (v & 0xff));
        out.push_back ((std::uint8_t) ((v >> 8) & 0xff));
    }

    void appendLE32 (std::vector<std::uint8_t>& out, std::uint32_t v)
    {
        appendLE16 (out, v & 0xffff);
        appendLE16 (out, v >> 16);
    }

    void appendBE16 (std::vector<std::uint8_t>& out, std::uint32_t v)
    {
        out.push_back ((std::uint8_t) ((v >> 8) & 0xff));
        out.push_back ((std::uint8_t) (v & 0xff));
    }

    void appendBE32 (std::vector<std::uint8_t>& out, std::uint32_t v)
    {
        appendBE16 (out, v >> 16);
        appendBE16 (out, v & 0xffff);
    }

    // Bytes 1 to 124 run from the 7E through the last data byte. F0, the checksum byte itself and
    // F7 stay out of the sum.
    std::uint8_t checksum (const std::uint8_t* packet)
    {
        std::uint8_t sum = 0;
        for (int i = 1; i <= 124; ++i)
            sum ^= packet[i];
        return (std::uint8_t) (sum & 0x7f);
    }

    // The input is Mac Roman, where these codes are Å, Ä and Ö in both cases; sample_name_to_text
    // maps the three brackets back. The final mask keeps the result a 7-bit value that can travel
    // inside a SysEx message.
    std::uint8_t sampleNameCharacter (unsigned char c)
    {
        switch (c)
        {
            case 0x81:
            case 0x8c:
                return '[';
            case 0x80:
            case 0x8a:
                return '\\';
            case 0x85:
            case 0x9a:
                return ']';
            default:
                break;
        }
        if (c >= 'a' && c <= 'z')
            c = (unsigned char) (c - 'a' + 'A');
        return (std::uint8_t) (c & 0x7f);
    }
} // namespace

// Matches a dump header at the very start of the data, for whatever device number byte 2 holds. A
// data packet (02) does not match.
bool is_sds_dump (const std::uint8_t* data, std::size_t size)
{
    return data != nullptr && size >= 4 && data[0] == 0xf0 && data[1] == 0x7e && data[3] == 0x01;
}

// Packs a four-character name from the file name without folder and extension. Short names are
// padded with spaces, while longer ones keep their first three characters and the last, so
// numbered files stay distinct: "drums/snare1.wav" gives "SNA1", or 0x534E4131.
std::uint32_t sample_name_from_path (const std::string& utf8Path)
{
    std::string name = utf8Path;
    const auto slash = name.rfind ('/');
    if (slash != std::string::npos)
        name = name.substr (slash + 1);
    const auto dot = name.rfind ('.');
    if (dot != std::string::npos)
        name = name.substr (0, dot);

    // Mac Roman has one byte per character, so the length test and the pick of the last character
    // work on characters and not on parts of a UTF-8 sequence.
    const std::string roman = utf8ToMacRoman (name, 255);
    unsigned char chars[4] = { ' ', ' ', ' ', ' ' };
    if (roman.size() <= 4)
    {
        for (std::size_t i = 0; i < roman.size(); ++i)
            chars[i] = (unsigned char) roman[i];
    }
    else
    {
        chars[0] = (unsigned char) roman[0];
        chars[1] = (unsigned char) roman[1];
        chars[2] = (unsigned char) roman[2];
        chars[3] = (unsigned char) roman.back();
    }

    std::uint32_t value = 0;
    for (const auto c : chars)
        value = (value << 8) | sampleNameCharacter (c);
    return value;
}

// Reads the characters from the top byte down, the order in which sample_name_from_path packs
// them. Case and the dropped middle characters cannot be recovered.
std::string sample_name_to_text (std::uint32_t name)
{
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8)
    {
        const auto c = (char) ((name >> shift) & 0x7f);
        if (c == '[')
            text += "\xc3\x85";
        else if (c == '\\')
            text += "\xc3\x84";
        else if (c == ']')
            text += "\xc3\x96";
        else
            text += c;
    }
    return text;
}

// Each byte carries 7 bits, so 2, 3 and 4 bytes hold up to 14, 21 and 28 bits. An 8-bit sample
// still takes 2 bytes.
int sds_bytes_per_word (int bits) { return bits <= 14 ? 2 : bits <= 21 ? 3
                                                                       : 4; }

int sds_words_per_packet (int bits) { return sdsPacketDataBytes / sds_bytes_per_word (bits); }

// Adding half the period rounds the division to the nearest rate. Whole nanoseconds are too coarse
// for the common rates: 22676 ns yields 44099 and 20833 ns yields 48001, so these two results are
// set to the rates they stand for.
int sds_rate_from_period (std::uint32_t periodNs)
{
    if (periodNs == 0)
        return 0;
    const auto rate = (int) (((std::uint64_t) periodNs / 2 + 1000000000u) / periodNs);
    if (rate == 44099)
        return 44100;
    if (rate == 48001)
        return 48000;
    return rate;
}

//==============================================================================
int SdsSender::start (const std::uint8_t* data, std::size_t size, const SdsSendSettings& settings)
{
    // Cleared before anything can fail, so that after a refused start next() finds no source and
    // returns 0 instead of continuing an earlier dump.
    source = nullptr;
    sourceSize = 0;
    sent = 0;
    packetNumber = 0;
    problem.clear();
    buffer.clear();

    int result = audioNotContainer;
    if (is_wav (data, size))
        result = wav_parse (data, size, description);
    else if (is_aiff (data, size))
        result = aiff_parse (data, size, description);
    else
    {
        description = AudioDescription();
        description.problem = "Not a WAV or AIFF file.";
    }

    if (result != audioOk)
    {
        problem = description.problem;
        description.length = 0;
        return 0;
    }

    // Handles a file that parsed well but cannot be expressed as a dump. It returns 0 like a parse
    // failure, with the reason left in problem.
    const auto refuse = [this] (std::string why)
    {
        problem = std::move (why);
        description.length = 0;
        return 0;
    };
    // These checks must come before makeHeader, which masks each field to its 7-bit bytes and
    // would silently send a cut-off number.
    if (description.length > sdsMaxField)
        return refuse (format ("Too long for a sample dump: %u frames (at most %u).", (unsigned) description.length, (unsigned) sdsMaxField));
    if (description.periodNs <= 0 || (std::uint32_t) description.periodNs > sdsMaxField)
        return refuse (format ("The sample rate %d Hz does not fit a sample dump.", description.rate));
    if (settings.sampleNumber < 0 || settings.sampleNumber > sdsMaxSampleNumber)
        return refuse (format ("Sample number %d is out of range (0 to %d).", settings.sampleNumber, sdsMaxSampleNumber));
    if (settings.deviceNumber < 0 || settings.deviceNumber > 127)
        return refuse (format ("Device number %d is out of range (0 to 127).", settings.deviceNumber));

    // Only the pointer is kept, and makePacket reads the samples through it. The caller's data
    // must therefore stay alive and unchanged until the last packet is made.
    source = data;
    sourceSize = size;
    stereoMode = settings.stereoMode;
    device = settings.deviceNumber;
    // 32-bit sources are reduced to the 28 bits a sample dump can carry.
    dumpBits = std::min (description.bits, sdsMaxBits);
    wordBytes = sds_bytes_per_word (dumpBits);
    wordsPerPacket = sds_words_per_packet (dumpBits);
    // Comes last because the header is built from the device, dumpBits and description set above.
    // The returned length also counts the name message that may follow the header.
    makeHeader (settings);
    return (int) buffer.size();
}

void SdsSender::makeHeader (const SdsSendSettings& settings)
{
    std::uint32_t loopStart = description.loopStart;
    std::uint32_t loopEnd = description.loopEnd;
    // Looping was asked for but the file gives no loop end, so the whole sample is looped: 1000
    // frames give 0 to 999.
    if (settings.loopMode == loopOn && loopEnd == 0)
    {
        loopStart = 0;
        loopEnd = description.length > 0 ? description.length - 1 : 0;
    }
    // Any mode other than on or off keeps the loop type found in the file.
    const int loopType = settings.loopMode == loopOn    ? loopTypeForward
                         : settings.loopMode == loopOff ? loopTypeNone
                                                        : (description.loopType & 0x7f);

    buffer.assign (sdsHeaderSize, 0);
    std::uint8_t* h = buffer.data();
    h[0] = 0xf0;
    h[1] = 0x7e;
    h[2] = (std::uint8_t) device;
    h[3] = 0x01;
    h[4] = (std::uint8_t) (settings.sampleNumber & 0x7f);
    h[5] = (std::uint8_t) ((settings.sampleNumber >> 7) & 0x7f);
    h[6] = (std::uint8_t) dumpBits;
    put7bit21 (h + 7, (std::uint32_t) description.periodNs);
    put7bit21 (h + 10, description.length);
    put7bit21 (h + 13, loopStart);
    put7bit21 (h + 16, loopEnd);
    h[19] = (std::uint8_t) loopType;
    h[20] = 0xf7;

    // A second SysEx message for the QX family follows the header in the same buffer. It is added
    // only for WAV sources with a non-zero name, and carries the four characters one per byte,
    // first character first.
    if (description.kind == AudioKind::wav && settings.sampleName != 0)
    {
        const std::uint8_t name[] = { 0xf0, 0x00, 0x20, 0x3c, 0x02, 0x00, 0x73, (std::uint8_t) settings.sampleNumber };
        buffer.insert (buffer.end(), name, name + sizeof (name));
        for (int shift = 24; shift >= 0; shift -= 8)
            buffer.push_back ((std::uint8_t) ((settings.sampleName >> shift) & 0x7f));
        buffer.push_back (0xf7);
    }
}

// Returns the packet size, or 0 when nothing is left or no start succeeded. Each call overwrites
// the buffer, so the previous message has to be used before the next call.
int SdsSender::next()
{
    if (source == nullptr || sent >= description.length)
        return 0;
    makePacket();
    return sdsPacketSize;
}

void SdsSender::makePacket()
{
    buffer.assign (sdsPacketSize, 0);
    std::uint8_t* p = buffer.data();
    p[0] = 0xf0;
    p[1] = 0x7e;
    p[2] = (std::uint8_t) device;
    p[3] = 0x02;
    p[4] = (std::uint8_t) packetNumber;
    // Packet numbers are 7-bit, so 127 is followed by 0.
    packetNumber = (packetNumber + 1) & 0x7f;

    const std::size_t frameBytes = (std::size_t) description.channels * (std::size_t) description.bytesPerSample;
    // Samples sit at the top of their 7-bit bytes: 16 bits in 3 bytes leave 21 - 16 = 5 unused low
    // bits.
    const int justify = 7 * wordBytes - dumpBits;
    std::uint8_t* out = p + 5;
    for (int w = 0; w < wordsPerPacket; ++w)
    {
        const std::uint64_t frame = (std::uint64_t) sent + (std::uint64_t) w;
        // Frames past the end keep the value 0, so the last packet is filled up with silence to
        // its fixed size.
        std::int64_t value = 0;
        if (frame < description.length)
        {
            const std::uint8_t* f = source + description.dataStart + frame * frameBytes;
            const std::int64_t left = sample_at_depth (f, description, dumpBits);
            if (description.channels == 2)
            {
                const std::int64_t right = sample_at_depth (f + description.bytesPerSample, description, dumpBits);
                // The sum is formed in 64 bits, so adding two samples of up to 28 bits cannot
                // overflow before the halving.
                value = stereoMode == stereoLeft ? left : stereoMode == stereoRight ? right
                                                                                    : (left + right) / 2;
            }
            else
            {
                value = left;
            }
        }
        // Dumps hold unsigned values with silence in the middle, so half the range is added first.
        // For 16 bits, 0 becomes 0x8000, is shifted to 0x100000 and goes out as 40 00 00; -32768
        // goes out as 00 00 00.
        const std::uint64_t word = (std::uint64_t) (value + ((std::int64_t) 1 << (dumpBits - 1))) << justify;
        for (int j = 0; j < wordBytes; ++j)
            *out++ = (std::uint8_t) ((word >> (7 * (wordBytes - 1 - j))) & 0x7f);
    }
    // The sum covers the packet number and the data, so it has to be taken after both are written.
    p[125] = checksum (p);
    p[126] = 0xf7;
    // Advances by whole packets, so at the end sent can exceed the length; next() therefore
    // compares with >=.
    sent += (std::uint32_t) wordsPerPacket;
}

// Drives a whole transfer through one repeated call. State 0 starts the dump and returns the
// header's length, and state becomes 1 so that the following call fetches the first packet; a
// refused start leaves it at 0. On that first call size is the byte count going in and the
// sender's sampleLength() coming out. Later calls do not look at data or settings, but the sender
// still reads from the data given first.
int sds_send_next (SdsSender& sender,
                   std::int64_t& state,
                   std::int64_t& size,
                   const std::uint8_t*& buffer,
                   const std::uint8_t* data,
                   const SdsSendSettings& settings)
{
    if (state == 0)
    {
        const int length = sender.start (data, size > 0 ? (std::size_t) size : 0, settings);
        size = sender.sampleLength();
        buffer = sender.message();
        if (length > 0)
            state = 1;
        return length;
    }
    const int length = sender.next();
    buffer = sender.message();
    state = sender.framesSent();
    return length;
}

//==============================================================================
void write_extended_rate (std::uint32_t rate, std::uint8_t out[10])
{
    // Builds an 80-bit extended float, the form AIFF uses for its rate: a 15-bit exponent biased
    // by 16383, then a 64-bit mantissa whose top bit is the leading 1. For 44100 the highest set
    // bit is 15, which gives 40 0E AC 44 and six zero bytes.
    std::fill (out, out + 10, 0);
    // Zero has no set bit, so the search below would run past bit 0; its encoding is all zeros
    // anyway.
    if (rate == 0)
        return;
    int e = 31;
    while (((rate >> e) & 1u) == 0)
        --e;
    const std::uint32_t exponent = 16383u + (std::uint32_t) e;
    const std::uint64_t mantissa = (std::uint64_t) rate << (63 - e);
    out[0] = (std::uint8_t) (exponent >> 8);
    out[1] = (std::uint8_t) (exponent & 0xff);
    for (int i = 0; i < 8; ++i)
        out[2 + i] = (std::uint8_t) (mantissa >> (56 - 8 * i));
}

// Sorts a message by its fourth byte. Types other than header and packet are handed back as that
// byte's value, so a handshake such as ACK (7F) reaches the caller as its own code. Output is
// appended to out, which is never cleared here.
int SdsReceiver::receive (const std::uint8_t* message, std::size_t size, SdsOutput output, std::vector<std::uint8_t>& out)
{
    if (message == nullptr || size < 4 || message[0] != 0xf0 || message[1] != 0x7e)
        return sdsNotSampleDump;
    if (message[3] == 0x01)
        return receiveHeader (message, size, output, out);
    if (message[3] == 0x02)
        return receivePacket (message, size, output, out);
    return message[3];
}

int SdsReceiver::receiveHeader (const std::uint8_t* m, std::size_t size, SdsOutput output, std::vector<std::uint8_t>& out)
{
    // Any dump in progress ends here, even if the new header turns out to be refused; packets are
    // then refused until a valid header arrives.
    open = false;
    problem.clear();
    device = m[2];
    replyPacket = 0;
    if (size < (std::size_t) sdsHeaderSize || m[20] != 0xf7)
    {
        problem = "Sample dump header is incomplete.";
        return sdsHeaderRefused;
    }
    const int bits = m[6];
    const std::uint32_t period = get7bit21 (m + 7);
    // The upper limit keeps every sample within 4 bytes of 7 bits, and so keeps the shift counts
    // in receivePacket from going negative.
    if (bits < 1 || bits > sdsMaxBits)
    {
        problem = format ("Sample dump header announces %d bits (1 to %d allowed).", bits, sdsMaxBits);
        return sdsHeaderRefused;
    }
    if (period == 0)
    {
        problem = "Sample dump header announces a sample period of 0.";
        return sdsHeaderRefused;
    }

    dumpBits = bits;
    sampleLength = get7bit21 (m + 10);
    const std::uint32_t loopStart = get7bit21 (m + 13);
    const std::uint32_t loopEnd = get7bit21 (m + 16);
    const int loopType = m[19] & 0x7f;
    sampleRate = sds_rate_from_period (period);
    // Rounds up to whole bytes: 8 bits give 1, 12 and 16 give 2, and 28 give 4.
    outBytes = ((bits - 1) >> 3) + 1;
    wordBytes = sds_bytes_per_word (bits);
    wordsPerPacket = sds_words_per_packet (bits);
    // The length is at most 21 bits and a sample at most 4 bytes, so the product fits in 32 bits.
    const std::uint32_t dataBytes = sampleLength * (std::uint32_t) outBytes;
    const bool looped = loopType != loopTypeNone;

    // The chunk sizes are computed from the announced length before any sample has arrived, so a
    // WAV or AIFF matches its own header only once the dump has completed.
    if (output == SdsOutput::sysex)
    {
        out.insert (out.end(), m, m + sdsHeaderSize);
    }
    else if (output == SdsOutput::wav)
    {
        appendTag (out, "RIFF");
        // 36 is "WAVE" (4), the fmt chunk (24) and the data chunk's header (8). The smpl chunk
        // adds 8 + 60 = 68, making 104.
        appendLE32 (out, dataBytes + (looped ? 104 : 36));
        appendTag (out, "WAVE");
        appendTag (out, "fmt ");
        appendLE32 (out, 16);
        appendLE16 (out, 1);
        appendLE16 (out, 1);
        appendLE32 (out, (std::uint32_t) sampleRate);
        appendLE32 (out, (std::uint32_t) outBytes * (std::uint32_t) sampleRate);
        appendLE16 (out, (std::uint32_t) outBytes);
        appendLE16 (out, (std::uint32_t) (8 * outBytes));
        if (looped)
        {
            appendTag (out, "smpl");
            appendLE32 (out, 60);
            // Fifteen 32-bit values make up the 60 bytes: nine general fields, with 60 as the
            // unity note and 1 as the number of loops, then six for the loop itself.
            for (const std::uint32_t v : { 0u, 0u, period, 60u, 0u, 0u, 0u, 1u, 0u, 0u, 0u, loopStart, loopEnd, 0u, 0u })
                appendLE32 (out, v);
        }
        appendTag (out, "data");
        appendLE32 (out, dataBytes);
    }
    else
    {
        appendTag (out, "FORM");
        // 46 is "AIFF" (4), COMM (26) and SSND up to its first sample (16). A loop adds INST (28)
        // and MARK (34), making 108.
        appendBE32 (out, dataBytes + (looped ? 108 : 46));
        appendTag (out, "AIFF");
        appendTag (out, "COMM");
        appendBE32 (out, 18);
        appendBE16 (out, 1);
        appendBE32 (out, sampleLength);
        appendBE16 (out, (std::uint32_t) bits);
        std::uint8_t rate[10];
        write_extended_rate ((std::uint32_t) sampleRate, rate);
        out.insert (out.end(), rate, rate + 10);
        if (looped)
        {
            appendTag (out, "INST");
            appendBE32 (out, 20);
            const std::uint8_t inst[] = { 60, 0, 0, 127, 1, 127 };
            out.insert (out.end(), inst, inst + sizeof (inst));
            // After the gain come two loops of mode, begin marker and end marker: the sustain loop
            // runs forward between markers 0 and 1, and the release loop is off. The ids refer to
            // the MARK chunk written next.
            for (const std::uint32_t v : { 0u, 1u, 0u, 1u, 0u, 0u, 2u })
                appendBE16 (out, v);
            appendTag (out, "MARK");
            appendBE32 (out, 26);
            appendBE16 (out, 3);
            const std::uint32_t positions[] = { loopStart, loopEnd, sampleLength };
            for (std::uint32_t id = 0; id < 3; ++id)
            {
                appendBE16 (out, id);
                appendBE32 (out, positions[id]);
                // The marker name is a length byte and one digit, two bytes in all, so no padding
                // is needed.
                out.push_back (1);
                out.push_back ((std::uint8_t) ('0' + id));
            }
        }
        appendTag (out, "SSND");
        appendBE32 (out, dataBytes + 8);
        appendBE32 (out, 0);
        appendBE32 (out, 0);
    }

    expected = 0;
    count = 0;
    // An empty sample is finished with its header; open stays false and no packet is accepted for
    // it.
    if (sampleLength == 0)
        return sdsDumpComplete;
    open = true;
    return sdsHeaderTaken;
}

int SdsReceiver::receivePacket (const std::uint8_t* m, std::size_t size, SdsOutput output, std::vector<std::uint8_t>& out)
{
    // Set before the checks, so after a refusal it names the packet still wanted. A refusal
    // changes neither expected, count nor out, which lets the same packet be sent again.
    replyPacket = expected;
    if (! open || size < (std::size_t) sdsPacketSize || m[126] != 0xf7)
        return sdsPacketRefused;
    if (m[4] != expected || checksum (m) != m[125])
        return sdsPacketRefused;
    expected = (expected + 1) & 0x7f;

    if (output == SdsOutput::sysex)
    {
        out.insert (out.end(), m, m + sdsPacketSize);
        // Packets are stored whole here, so count includes the padding of the last one and may end
        // above sampleLength.
        count += (std::uint32_t) wordsPerPacket;
        if (count >= sampleLength)
        {
            open = false;
            return sdsDumpComplete;
        }
        return sdsPacketTaken;
    }

    // justify undoes the left alignment inside the 7-bit bytes, and scale moves the sample to the
    // top of its output bytes. With 12 bits they are 2 and 4: the bytes 60 00 form 0x3000, then
    // 3072, less 2048 is 1024, times 16 is 0x4000.
    const int justify = 7 * wordBytes - dumpBits;
    const int scale = 8 * outBytes - dumpBits;
    const std::uint8_t* word = m + 5;
    for (int w = 0; w < wordsPerPacket; ++w, word += wordBytes)
    {
        std::int64_t u = 0;
        for (int j = 0; j < wordBytes; ++j)
            u = (u << 7) | (word[j] & 0x7f);
        std::int64_t value = u >> justify;
        // WAV stores samples of up to 8 bits unsigned, just as the dump does, so only these keep
        // their offset. Wider WAV samples and all AIFF samples are signed.
        if (output == SdsOutput::aiff || outBytes > 1)
            value -= (std::int64_t) 1 << (dumpBits - 1);
        // A multiplication, because value can be negative here and shifting a negative number left
        // is not defined in older C++ standards.
        value *= (std::int64_t) 1 << scale;
        const auto bits = (std::uint64_t) value;
        for (int j = 0; j < outBytes; ++j)
        {
            const int shift = output == SdsOutput::wav ? 8 * j : 8 * (outBytes - 1 - j);
            out.push_back ((std::uint8_t) ((bits >> shift) & 0xff));
        }
        // Stops at the announced length, so the padding words of the last packet never reach the
        // file.
        if (++count >= sampleLength)
        {
            open = false;
            return sdsDumpComplete;
        }
    }
    return sdsPacketTaken;
}

// The output kind is fixed per call and not remembered by the receiver. One dump has to go through
// the same wrapper from header to last packet, or the samples will not match the header already
// written.
int sds_receive_to_wav (SdsReceiver& receiver, const std::uint8_t* message, std::size_t size, std::vector<std::uint8_t>& out)
{
    return receiver.receive (message, size, SdsOutput::wav, out);
}

int sds_receive_to_aiff (SdsReceiver& receiver, const std::uint8_t* message, std::size_t size, std::vector<std::uint8_t>& out)
{
    return receiver.receive (message, size, SdsOutput::aiff, out);
}

int sds_receive_to_syx (SdsReceiver& receiver, const std::uint8_t* message, std::size_t size, std::vector<std::uint8_t>& out)
{
    return receiver.receive (message, size, SdsOutput::sysex, out);
}

//==============================================================================
std::string sds_describe (const std::uint8_t* data, std::size_t size)
{
    if (data == nullptr)
        return {};

    // One state per part of a message, advanced byte by byte, so messages may stand anywhere in
    // the entry and other data between them is skipped.
    enum State
    {
        outside,
        afterF0,
        afterId,
        afterDevice,
        inHeader,
        packetNumber,
        packetData,
        packetChecksum
    };
    State state = outside;
    int check = 0;
    int expected = 0;
    int dataCount = 0;
    // True while the dump begun by the latest header has no failed packet. That dump is counted as
    // correct only when the next header or the end of the entry is reached.
    bool sound = false;
    bool packetFailed = false;
    int correct = 0;
    int broken = 0;

    // Counts a packet once however many faults it shows, such as a wrong number and a wrong
    // checksum. As broken counts packets and correct counts dumps, one dump with three bad packets
    // adds 3 to broken.
    const auto failPacket = [&]
    {
        if (! packetFailed)
        {
            ++broken;
            packetFailed = true;
        }
        sound = false;
    };

    for (std::size_t i = 0; i < size; ++i)
    {
        const std::uint8_t b = data[i];
        switch (state)
        {
            case outside:
                if (b == 0xf0)
                    state = afterF0;
                break;
            case afterF0:
                if (b == 0x7e)
                {
                    // The running checksum starts with 7E, since F0 is not part of it; the device,
                    // the 02, the packet number and the data are added as they pass.
                    check = 0x7e;
                    state = afterId;
                }
                else
                    state = outside;
                break;
            case afterId:
                check ^= b;
                state = afterDevice;
                break;
            case afterDevice:
                check ^= b;
                if (b == 0x01)
                {
                    // A new header closes the dump before it, which is counted now if all its
                    // packets were good.
                    if (sound)
                        ++correct;
                    sound = true;
                    state = inHeader;
                }
                else if (b == 0x02)
                {
                    packetFailed = false;
                    state = packetNumber;
                }
                else
                    state = outside;
                break;
            case inHeader:
                if (b == 0xf7)
                {
                    // Numbering restarts at 0 with every header. The header's fields are passed
                    // over without a check.
                    expected = 0;
                    state = outside;
                }
                break;
            case packetNumber:
                if (b == 0xf7)
                {
                    failPacket();
                    state = outside;
                    break;
                }
                check ^= b;
                if (b != expected)
                    failPacket();
                // Counts on from the expected number and not from the one received, so a single
                // damaged number does not fail the packets after it.
                expected = (expected + 1) & 0x7f;
                dataCount = 0;
                state = packetData;
                break;
            case packetData:
                if (b == 0xf7)
                {
                    failPacket();
                    state = outside;
                    break;
                }
                check ^= b;
                if (++dataCount == sdsPacketDataBytes)
                    state = packetChecksum;
                break;
            case packetChecksum:
                if (b == 0xf7 || b != (check & 0x7f))
                    failPacket();
                // The closing F7 needs no state of its own, as outside ignores everything up to
                // the next F0.
                state = outside;
                break;
        }
    }
    // An entry that ends inside a header or a packet holds a truncated message.
    if (state == inHeader)
    {
        // Reading the header's 01 had already set sound, so it must be cleared or the cut-off
        // header would also count as a correct dump.
        sound = false;
        ++broken;
    }
    else if (state == packetNumber || state == packetData || state == packetChecksum)
        failPacket();
    if (sound)
        ++correct;

    if (correct == 0 && broken == 1)
        return "Broken sample dump.";
    // Details are shown only for a single good dump that begins at the first byte, because the
    // fields are read at fixed offsets from there; the size test covers those reads. Every other
    // mix gets the plain counts below.
    if (correct == 1 && broken == 0 && is_sds_dump (data, size) && size >= (std::size_t) sdsHeaderSize)
    {
        const int bits = data[6];
        const int rate = sds_rate_from_period (get7bit21 (data + 7));
        return format ("Dump length: %d Sample Rate: %d\nBits: %d Loop %s. Loop start: %d Loop end: %d",
                       (int) get7bit21 (data + 10),
                       rate,
                       bits,
                       data[19] == 0x7f ? "OFF" : "ON",
                       (int) get7bit21 (data + 13),
                       (int) get7bit21 (data + 16));
    }
    return format ("%i correct and %i broken sample dumps.", correct, broken);
}
} // namespace zq
