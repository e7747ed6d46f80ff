/*
 * Assembles whole audio files in memory. The chunk builders each return an id with raw content,
 * and riff joins such chunks behind the form type, adding size fields and padding. wav and aiff
 * run these steps in order and place extra chunks between the format chunk and the sound data.
 * Byte order is chosen twice, by the le or be writers inside a chunk's content and by riff's
 * bigEndian flag for the size fields, so the two must agree.
 */
#pragma once

// Builders of small WAV, AIFF and SysEx images for the transfer tool's tests.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace zqtest
{
using Bytes = std::vector<std::uint8_t>;

// Copies exactly four bytes without looking for a terminator, so shorter ids need padding, as in
// "fmt " with its trailing space.
inline void tag (Bytes& b, const char* t) { b.insert (b.end(), t, t + 4); }
inline void le16 (Bytes& b, std::uint32_t v)
{
    b.push_back ((std::uint8_t) v);
    b.push_back ((std::uint8_t) (v >> 8));
}
inline void le32 (Bytes& b, std::uint32_t v)
{
    le16 (b, v & 0xffff);
    le16 (b, v >> 16);
}
inline void be16 (Bytes& b, std::uint32_t v)
{
    b.push_back ((std::uint8_t) (v >> 8));
    b.push_back ((std::uint8_t) v);
}
inline void be32 (Bytes& b, std::uint32_t v)
{
    be16 (b, v >> 16);
    be16 (b, v & 0xffff);
}

struct Chunk
{
    std::string id;
    Bytes content;
    // When set, the size field claims this instead of the content's size.
    long long claimedSize = -1;
};

inline Bytes riff (const char* form, const std::vector<Chunk>& chunks, bool bigEndian, long long claimedFormSize = -1)
{
    Bytes body;
    tag (body, form);
    for (const auto& c : chunks)
    {
        tag (body, c.id.c_str());
        const auto size = (std::uint32_t) (c.claimedSize >= 0 ? c.claimedSize : (long long) c.content.size());
        bigEndian ? be32 (body, size) : le32 (body, size);
        body.insert (body.end(), c.content.begin(), c.content.end());
        // Chunks start on even offsets, so odd content gets a zero byte that the chunk's own size
        // leaves out. The form size below does count it, because it is taken from the whole body.
        if (c.content.size() & 1)
            body.push_back (0);
    }
    Bytes file;
    tag (file, bigEndian ? "FORM" : "RIFF");
    // Zero is a valid false claim; only a negative value selects the real size. The body is
    // written whole either way.
    const auto formSize = (std::uint32_t) (claimedFormSize >= 0 ? claimedFormSize : (long long) body.size());
    bigEndian ? be32 (file, formSize) : le32 (file, formSize);
    file.insert (file.end(), body.begin(), body.end());
    return file;
}

inline Chunk wavFormat (int tagValue, int channels, std::uint32_t rate, int bits)
{
    Bytes c;
    le16 (c, (std::uint32_t) tagValue);
    le16 (c, (std::uint32_t) channels);
    le32 (c, rate);
    // Bits round up to whole bytes: 12 bits give (11 >> 3) + 1 = 2 bytes, so a stereo frame takes
    // 4.
    const int block = channels * (((bits - 1) >> 3) + 1);
    le32 (c, rate * (std::uint32_t) block);
    le16 (c, (std::uint32_t) block);
    le16 (c, (std::uint32_t) bits);
    return { "fmt ", c };
}

// Interleaved integer samples of `bits` bits in containers of ((bits-1)>>3)+1 bytes, left-justified as WAV stores
// them (8-bit unsigned).
inline Chunk wavData (const std::vector<int>& samples, int bits)
{
    const int bytes = ((bits - 1) >> 3) + 1;
    Bytes c;
    for (const int s : samples)
    {
        if (bytes == 1)
        {
            c.push_back ((std::uint8_t) (s * (1 << (8 - bits)) + 128));
            continue;
        }
        // Multiplying instead of shifting keeps negative samples well defined. A 12-bit -1 becomes
        // -16, stored as f0 ff.
        const auto v = (std::uint32_t) ((std::int64_t) s * ((std::int64_t) 1 << (8 * bytes - bits)));
        for (int i = 0; i < bytes; ++i)
            c.push_back ((std::uint8_t) (v >> (8 * i)));
    }
    return { "data", c };
}

inline Chunk wavSampler (std::uint32_t period, bool loop, std::uint32_t start = 0, std::uint32_t end = 0, int type = 0)
{
    Bytes c;
    // The eighth value is the loop count and must match whether the six-value loop record follows.
    for (std::uint32_t v : { 0u, 0u, period, 60u, 0u, 0u, 0u, loop ? 1u : 0u, 0u })
        le32 (c, v);
    if (loop)
        for (std::uint32_t v : { 0u, (std::uint32_t) type, start, end, 0u, 0u })
            le32 (c, v);
    return { "smpl", c };
}

inline Bytes wav (int channels, std::uint32_t rate, int bits, const std::vector<int>& samples, std::vector<Chunk> extra = {})
{
    std::vector<Chunk> chunks { wavFormat (1, channels, rate, bits) };
    chunks.insert (chunks.end(), extra.begin(), extra.end());
    chunks.push_back (wavData (samples, bits));
    return riff ("WAVE", chunks, false);
}

// Encodes a whole-number rate as an 80-bit big-endian float. The rate must not be zero, since the
// search below stops only at a set bit. For 44100 the highest bit is 15, so the exponent is 16398
// and the bytes begin 40 0e ac 44.
inline Bytes extended (std::uint32_t rate)
{
    Bytes b (10, 0);
    int e = 31;
    while (((rate >> e) & 1u) == 0)
        --e;
    const std::uint32_t exponent = 16383u + (std::uint32_t) e;
    // Moves the highest set bit to bit 63, because this format stores the leading one explicitly.
    const std::uint64_t mantissa = (std::uint64_t) rate << (63 - e);
    b[0] = (std::uint8_t) (exponent >> 8);
    b[1] = (std::uint8_t) exponent;
    for (int i = 0; i < 8; ++i)
        b[2 + (std::size_t) i] = (std::uint8_t) (mantissa >> (56 - 8 * i));
    return b;
}

inline Chunk aiffCommon (int channels, std::uint32_t frames, int bits, const Bytes& rate)
{
    Bytes c;
    be16 (c, (std::uint32_t) channels);
    be32 (c, frames);
    be16 (c, (std::uint32_t) bits);
    c.insert (c.end(), rate.begin(), rate.end());
    return { "COMM", c };
}

inline Chunk aiffSound (const std::vector<int>& samples, int bits)
{
    const int bytes = ((bits - 1) >> 3) + 1;
    // Eight zero bytes stand for the offset and block size that precede the samples. Unlike the
    // WAV data, 8-bit samples stay signed here.
    Bytes c (8, 0);
    for (const int s : samples)
    {
        const auto v = (std::uint32_t) ((std::int64_t) s * ((std::int64_t) 1 << (8 * bytes - bits)));
        for (int i = bytes - 1; i >= 0; --i)
            c.push_back ((std::uint8_t) (v >> (8 * i)));
    }
    return { "SSND", c };
}

// beginId and endId are marker ids, not positions; they need matching entries from aiffMarkers.
inline Chunk aiffInstrument (int playMode, int beginId, int endId)
{
    Bytes c = { 60, 0, 0, 127, 1, 127, 0, 0 };
    be16 (c, (std::uint32_t) playMode);
    be16 (c, (std::uint32_t) beginId);
    be16 (c, (std::uint32_t) endId);
    for (int i = 0; i < 3; ++i)
        be16 (c, 0);
    return { "INST", c };
}

inline Chunk aiffMarkers (const std::vector<std::pair<int, std::uint32_t>>& markers)
{
    Bytes c;
    be16 (c, (std::uint32_t) markers.size());
    for (const auto& [id, position] : markers)
    {
        be16 (c, (std::uint32_t) id);
        be32 (c, position);
        // The name is a length byte and one character, two bytes in all, so no padding is needed
        // between markers.
        c.push_back (1);
        c.push_back ('m');
    }
    return { "MARK", c };
}

inline Bytes aiff (int channels, std::uint32_t rate, int bits, const std::vector<int>& samples, std::vector<Chunk> extra = {})
{
    // The header counts frames, not samples: 20 samples in 2 channels give 10.
    std::vector<Chunk> chunks { aiffCommon (channels, (std::uint32_t) samples.size() / (std::uint32_t) channels, bits, extended (rate)) };
    chunks.insert (chunks.end(), extra.begin(), extra.end());
    chunks.push_back (aiffSound (samples, bits));
    return riff ("AIFF", chunks, true);
}
} // namespace zqtest
