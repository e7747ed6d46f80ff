#pragma once

// Zip archives written byte by byte, for tests that need what juce::ZipFile::Builder never writes: names that are
// not valid UTF-8, declared sizes that lie, deflate streams made elsewhere.

#include <juce_core/juce_core.h>

#include <zlib.h>

#include <optional>
#include <string>
#include <vector>

namespace dizoda::test
{
struct RawZipEntry
{
    RawZipEntry (std::string entryName, juce::MemoryBlock entryData, bool isDeflated = false, std::optional<juce::uint32> size = {})
        : name (std::move (entryName)), data (std::move (entryData)), deflated (isDeflated), declaredSize (size)
    {
    }

    std::string name;                          // raw bytes of the name
    juce::MemoryBlock data;                    // stored bytes, or a raw deflate stream when `deflated`
    bool deflated = false;
    std::optional<juce::uint32> declaredSize;  // the uncompressed size written into the headers
    std::optional<size_t> sharesDataOf;        // no bytes of its own: its directory record points at this earlier
                                               // entry's local header (its own data is then not written)
};

// A raw deflate stream that inflates to `mebibytes` MiB of zeros: one flushed chunk repeated, then a last empty
// block. A 1 GiB bomb is about 1 MiB. (Programs that use it link zlib.)
inline juce::MemoryBlock deflatedZeros (int mebibytes)
{
    z_stream z {};
    deflateInit2 (&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    std::vector<unsigned char> zeros (1 << 20, 0), chunk (1 << 16);
    z.next_in = zeros.data();
    z.avail_in = (uInt) zeros.size();
    z.next_out = chunk.data();
    z.avail_out = (uInt) chunk.size();
    deflate (&z, Z_SYNC_FLUSH);
    const auto chunkSize = chunk.size() - z.avail_out;
    deflateEnd (&z);

    juce::MemoryOutputStream stream ((size_t) mebibytes * chunkSize + 8);
    for (int i = 0; i < mebibytes; ++i)
        stream.write (chunk.data(), chunkSize);
    const unsigned char lastBlock[] = { 0x01, 0x00, 0x00, 0xff, 0xff };
    stream.write (lastBlock, sizeof (lastBlock));
    return stream.getMemoryBlock();
}

inline juce::MemoryBlock makeRawZip (const std::vector<RawZipEntry>& entries)
{
    juce::MemoryOutputStream out;
    auto u16 = [&out] (int v) { out.writeShort ((short) v); };
    auto u32 = [&out] (juce::uint32 v) { out.writeInt ((int) v); };

    std::vector<juce::uint32> offsets;
    for (auto& e : entries)
    {
        if (e.sharesDataOf)
        {
            offsets.push_back (offsets.at (*e.sharesDataOf));
            continue;
        }
        offsets.push_back ((juce::uint32) out.getPosition());
        u32 (0x04034b50);
        u16 (20);
        u16 (1 << 11);
        u16 (e.deflated ? 8 : 0);
        u16 (0);
        u16 (0x5821);
        u32 (0);
        u32 ((juce::uint32) e.data.getSize());
        u32 (e.declaredSize.value_or ((juce::uint32) e.data.getSize()));
        u16 ((int) e.name.size());
        u16 (0);
        out.write (e.name.data(), e.name.size());
        out.write (e.data.getData(), e.data.getSize());
    }

    const auto directory = (juce::uint32) out.getPosition();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        auto& e = entries[i];
        u32 (0x02014b50);
        u16 (20);
        u16 (20);
        u16 (1 << 11);
        u16 (e.deflated ? 8 : 0);
        u16 (0);
        u16 (0x5821);
        u32 (0);
        u32 ((juce::uint32) e.data.getSize());
        u32 (e.declaredSize.value_or ((juce::uint32) e.data.getSize()));
        u16 ((int) e.name.size());
        u16 (0);
        u16 (0);
        u16 (0);
        u16 (0);
        u32 (0);
        u32 (offsets[i]);
        out.write (e.name.data(), e.name.size());
    }
    const auto directorySize = (juce::uint32) out.getPosition() - directory;
    u32 (0x06054b50);
    u16 (0);
    u16 (0);
    u16 ((int) entries.size());
    u16 ((int) entries.size());
    u32 (directorySize);
    u32 (directory);
    u16 (0);
    return out.getMemoryBlock();
}
} // namespace dizoda::test
