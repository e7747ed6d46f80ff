/*
 * Builds names for received entries and mends WAV and AIFF images whose sample data stops before
 * the announced end. Each repair walks the chunks from offset 12, notes the frame size and the
 * place of the loop or marker chunk, and acts on reaching a sample data chunk that runs past the
 * end of the vector. Loops or markers are therefore adjusted only when they stand before the
 * sample data. All changes happen in place, and whole images stay as they are.
 */
#include "ReceivedData.h"

namespace dizoda::transfer
{
namespace
{
    uint32_t readLE32 (const uint8_t* p) { return (uint32_t) p[0] | (uint32_t) p[1] << 8 | (uint32_t) p[2] << 16 | (uint32_t) p[3] << 24; }
    uint32_t readBE32 (const uint8_t* p) { return (uint32_t) p[0] << 24 | (uint32_t) p[1] << 16 | (uint32_t) p[2] << 8 | (uint32_t) p[3]; }
    uint16_t readLE16 (const uint8_t* p) { return (uint16_t) (p[0] | p[1] << 8); }
    uint16_t readBE16 (const uint8_t* p) { return (uint16_t) (p[0] << 8 | p[1]); }

    void writeLE32 (uint8_t* p, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = (uint8_t) (v >> (8 * i));
    }

    void writeBE32 (uint8_t* p, uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            p[i] = (uint8_t) (v >> (24 - 8 * i));
    }

    // The bounds check comes before the compare, so an offset too close to the end gives false
    // instead of reading past the vector.
    bool hasId (const std::vector<uint8_t>& d, size_t at, const char* id)
    {
        return at + 4 <= d.size() && std::memcmp (d.data() + at, id, 4) == 0;
    }

    void repairWav (std::vector<uint8_t>& d)
    {
        uint32_t blockAlign = 1;
        size_t smplAt = 0, at = 12;

        while (at + 8 <= d.size())
        {
            const auto size = readLE32 (d.data() + at + 4);
            const auto body = at + 8;

            // A block size of 0 counts as 1, because the frame count below divides by it.
            if (hasId (d, at, "fmt ") && size >= 16 && body + 16 <= d.size())
                blockAlign = juce::jmax<uint32_t> (1, readLE16 (d.data() + body + 12));
            else if (hasId (d, at, "smpl") && size >= 60 && body + 60 <= d.size())
                smplAt = body;
            else if (hasId (d, at, "data"))
            {
                const auto available = (uint64_t) (d.size() - body);
                if (size <= available)
                    return; // complete

                // With 1001 bytes left and 2-byte frames this gives 500 frames: the data size
                // becomes 1000, and with the body at 44 the image is 1044 bytes and the RIFF size
                // 1036.
                const auto frames = (uint32_t) (available / blockAlign);
                d.resize (body + (size_t) frames * blockAlign);
                writeLE32 (d.data() + at + 4, frames * blockAlign);
                writeLE32 (d.data() + 4, (uint32_t) d.size() - 8);

                if (smplAt != 0)
                {
                    // A loop end in this chunk names the last frame played, so the limit for 500
                    // frames is 499.
                    const auto last = frames > 0 ? frames - 1 : 0;
                    for (size_t field : { smplAt + 44, smplAt + 48 }) // the first loop's start and end
                        writeLE32 (d.data() + field, juce::jmin (readLE32 (d.data() + field), last));
                }
                return;
            }

            // Chunks are padded to an even length: after a 5-byte body the next header is 6 bytes
            // on.
            at = body + size + (size & 1);
        }
    }

    void repairAiff (std::vector<uint8_t>& d)
    {
        size_t commAt = 0, markAt = 0, at = 12;
        uint32_t frameBytes = 1;

        while (at + 8 <= d.size())
        {
            const auto size = readBE32 (d.data() + at + 4);
            const auto body = at + 8;

            if (hasId (d, at, "COMM") && size >= 18 && body + 18 <= d.size())
            {
                commAt = body;
                const auto channels = juce::jmax<uint32_t> (1, readBE16 (d.data() + body));
                // Samples fill whole bytes, so 12 bits take 2. The lower limits keep frameBytes at
                // 1 or more for the division below.
                const auto bits = juce::jlimit<uint32_t> (1, 32, readBE16 (d.data() + body + 6));
                frameBytes = channels * ((bits + 7) / 8);
            }
            else if (hasId (d, at, "MARK") && size >= 2 && body + size <= d.size())
                markAt = at;
            else if (hasId (d, at, "SSND"))
            {
                const auto available = (uint64_t) (d.size() - body);
                // The samples follow 8 bytes of offset and block size. Without those, or without
                // an earlier COMM chunk to tell the frame size, the image is left alone.
                if (size <= available || available < 8 || commAt == 0)
                    return;

                const auto frames = (uint32_t) ((available - 8) / frameBytes);
                d.resize (body + 8 + (size_t) frames * frameBytes);
                writeBE32 (d.data() + at + 4, 8 + frames * frameBytes);
                writeBE32 (d.data() + commAt + 2, frames);
                writeBE32 (d.data() + 4, (uint32_t) d.size() - 8);

                if (markAt != 0)
                {
                    const auto markEnd = markAt + 8 + readBE32 (d.data() + markAt + 4);
                    auto count = readBE16 (d.data() + markAt + 8);
                    for (size_t m = markAt + 10; count > 0 && m + 7 <= markEnd; --count)
                    {
                        // Marker positions lie between frames, so a position equal to the frame
                        // count is still valid, unlike in the WAV case.
                        writeBE32 (d.data() + m + 2, juce::jmin (readBE32 (d.data() + m + 2), frames));
                        const auto nameLength = (size_t) d[m + 6];
                        // The name's length byte and text together are padded to an even size: a
                        // 4-character name advances 12 bytes, a 3-character one 10.
                        m += 7 + nameLength + ((nameLength + 1) & 1);
                    }
                }
                return;
            }

            at = body + size + (size & 1);
        }
    }
} // namespace

juce::String sanitiseReceivedFileName (const juce::String& name)
{
    juce::String clean;
    for (auto c : name)
        clean += (c < 0x20 || c == 0x7f || c == '/' || c == '\\') ? juce::juce_wchar ('_') : c;

    // Only the first dot changes: "..a" becomes "_.a", which ends the loop.
    while (clean.startsWithChar ('.'))
        clean = "_" + clean.substring (1);

    return clean.isEmpty() ? juce::String ("_") : clean;
}

juce::String makeReceivedFileName (bool dump, uint32_t sampleName, int sdsFormat, int& counter)
{
    const char* extension = ".syx";
    if (dump && sdsFormat == 2)
        extension = ".wav";
    else if (dump && sdsFormat == 3)
        extension = ".aiff";

    if (dump && sampleName != 0)
    {
        juce::String text;
        // The top byte is the first character, so 0x4B49434B with format 2 gives "KICK.wav".
        for (int shift = 24; shift >= 0; shift -= 8)
        {
            const auto c = (juce::juce_wchar) ((sampleName >> shift) & 0x7f);
            text += c == '[' ? juce::juce_wchar (0xc5) : c == '\\' ? juce::juce_wchar (0xc4)
                                                     : c == ']'    ? juce::juce_wchar (0xd6)
                                                                   : c;
        }
        return sanitiseReceivedFileName (text) + extension;
    }

    // The counter moves only here; named dumps leave it as it is.
    return "Received data " + juce::String (counter++) + extension;
}

void repairTruncatedAudioImage (std::vector<uint8_t>& image)
{
    if (image.size() < 12)
        return;
    if (hasId (image, 0, "RIFF") && hasId (image, 8, "WAVE"))
        repairWav (image);
    else if (hasId (image, 0, "FORM") && hasId (image, 8, "AIFF"))
        repairAiff (image);
}
} // namespace dizoda::transfer
