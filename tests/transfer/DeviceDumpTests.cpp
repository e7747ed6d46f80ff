/*
 * Checks the type label and the info text given for raw entries, and that the header search stays
 * inside the entry. The helpers build complete messages with matching checksums and lengths, and a
 * bad flag shifts a checksum by one so that only that field is wrong. Upgrade streams consist of
 * blocks and an end message: each block adds its decoded byte count to a running total, which
 * upgradeEnd then writes, so the blocks have to be built first. A table pairs each stream with its
 * expected label and text.
 */
#include "AudioFixtures.h"

#include <core/DeviceDump.h>
#include <core/SampleDump.h>
#include <gtest/gtest.h>

using namespace zqtest;

namespace
{
Bytes operator+ (Bytes a, const Bytes& b)
{
    a.insert (a.end(), b.begin(), b.end());
    return a;
}

// A counted message: the bytes after the command up to the checksummed start, the body, checksum, length, F7.
Bytes familyMessage (std::uint8_t family, std::uint8_t command, const Bytes& beforeStart, const Bytes& body, bool badChecksum = false)
{
    Bytes m = { 0xf0, 0x00, 0x20, 0x3c, family, 0x00, command };
    m = m + beforeStart + body;
    // Only the body is summed. The bytes before it, such as a waveform's slot, can change without
    // affecting the checksum.
    std::uint32_t sum = 0;
    for (const auto b : body)
        sum += b;
    // The sum wraps at 14 bits so that it fits two 7-bit bytes, high part first. A kit body adds
    // up to 100 and is sent as 0, 100; the bad variant sends 101.
    sum = (sum + (badChecksum ? 1u : 0u)) & 0x3fff;
    m.push_back ((std::uint8_t) (sum >> 7));
    m.push_back ((std::uint8_t) (sum & 0x7f));
    // c is the index of the command byte and f the index the closing F7 will have once the two
    // length bytes are in.
    const std::size_t c = 6, f = m.size() + 2;
    // Counts the bytes after the command up to and including the checksum. For a family-02 kit f
    // is 17, so the length is 17 - 6 - 3 = 8: two leading bytes, four of body and two of checksum.
    const std::size_t length = f - c - 3;
    m.push_back ((std::uint8_t) (length >> 7));
    m.push_back ((std::uint8_t) (length & 0x7f));
    m.push_back (0xf7);
    return m;
}

// Family 06 carries three bytes ahead of the checksummed body where the other families carry two.
Bytes kit (std::uint8_t family, bool bad = false) { return familyMessage (family, 0x52, family == 0x06 ? Bytes { 1, 2, 3 } : Bytes { 1, 2 }, { 10, 20, 30, 40 }, bad); }

Bytes waveformDump (int slot, bool bad = false)
{
    Bytes body = { 'P', 'A', 'D', '1' };
    // The four letters count towards the 7012 bytes. A body this long overflows the 14-bit
    // checksum and so exercises its wrap.
    body.resize (7012, 0x11);
    return familyMessage (0x03, 0x5d, { 0x01, 0x01, (std::uint8_t) slot }, body, bad);
}

Bytes nibbles (std::uint32_t value, int count)
{
    Bytes b;
    // Highest nibble first: 0x56 with a count of 2 gives 05 06. Bits above 4 * count are dropped.
    for (int i = count - 1; i >= 0; --i)
        b.push_back ((std::uint8_t) ((value >> (4 * i)) & 0x0f));
    return b;
}

// Upgrade block of families 02 and 03: three 7-bit bytes a value; adds two bytes a group to the total.
Bytes upgradeBlock (std::uint8_t family, int groups, std::uint32_t& total, bool bad = false)
{
    const std::uint32_t v1 = 0x12, v2 = 0x34, v3 = 0x56;
    std::uint32_t sum = v1 + v2 + v3;
    Bytes payload;
    for (int g = 0; g < groups; ++g)
    {
        // The factor 257 changes both the high and the low byte from group to group. For g = 1 the
        // value is 260, sent as 0, 2, 4.
        const std::uint32_t value = (std::uint32_t) (g * 257 + 3) & 0xffff;
        payload.push_back ((std::uint8_t) ((value >> 14) & 0x7f));
        payload.push_back ((std::uint8_t) ((value >> 7) & 0x7f));
        payload.push_back ((std::uint8_t) (value & 0x7f));
        // The checksum covers the decoded 16-bit value, not the 7-bit bytes sent: 260 is 0x0104
        // and adds 1 + 4 = 5.
        sum += ((value >> 8) & 0xff) + (value & 0xff);
    }
    total += 2u * (std::uint32_t) groups;
    Bytes m = { 0xf0, 0x00, 0x20, 0x3c, family, 0x00, 0x7e };
    return m + nibbles ((sum + (bad ? 1 : 0)) & 0xff, 2) + nibbles (v1, 2) + nibbles (v2, 2) + nibbles (v3, 2) + payload + Bytes { 0xf7 };
}

// Upgrade block of family 05: 7-in-8 packed bytes.
Bytes packedBlock (const Bytes& bytes, std::uint32_t& total)
{
    std::uint32_t sum = 1 + 2 + 3;
    Bytes payload;
    for (std::size_t g = 0; g < bytes.size(); g += 7)
    {
        // Collects the high bits of up to seven bytes, the first at bit 6. The group 80 01 ff 7f
        // 10 20 30 gives 0x50, followed by the same bytes with their high bits cleared. A short
        // last group sends only the bytes it has.
        std::uint8_t top = 0;
        Bytes low;
        for (std::size_t j = 0; j < 7 && g + j < bytes.size(); ++j)
        {
            top |= (std::uint8_t) (((bytes[g + j] >> 7) & 1) << (6 - j));
            low.push_back (bytes[g + j] & 0x7f);
            sum += bytes[g + j];
            // Counts unpacked bytes, so the bytes holding the high bits are not part of the total.
            ++total;
        }
        payload.push_back (top);
        payload = payload + low;
    }
    Bytes m = { 0xf0, 0x00, 0x20, 0x3c, 0x05, 0x00, 0x7e };
    return m + nibbles (sum & 0xff, 2) + nibbles (1, 2) + nibbles (2, 2) + nibbles (3, 2) + payload + Bytes { 0xf7 };
}

Bytes upgradeEnd (std::uint8_t family, std::uint32_t total)
{
    Bytes m = { 0xf0, 0x00, 0x20, 0x3c, family, 0x00, 0x7f };
    return m + nibbles (total, 6) + Bytes { 0xf7 };
}

// Splits a value into three 7-bit bytes, high part first: 0xf2 becomes 0, 1, 114.
Bytes n21 (std::uint32_t v) { return { (std::uint8_t) ((v >> 14) & 0x7f), (std::uint8_t) ((v >> 7) & 0x7f), (std::uint8_t) (v & 0x7f) }; }

// Start and end messages share command 0x7f and differ in the byte after it, 1 or 2. The seed
// given here must be the one passed to wzData, whose checksums begin from it.
Bytes wzStart (int seed, std::uint32_t packets) { return Bytes { 0xf0, 0x00, 0x20, 0x3c, 0x06, 0x00, 0x7f, 0x01, (std::uint8_t) seed } + n21 (0xf2) + n21 (packets) + Bytes { 0xf7 }; }
Bytes wzEnd (std::uint32_t packets) { return Bytes { 0xf0, 0x00, 0x20, 0x3c, 0x06, 0x00, 0x7f, 0x02, 0x00 } + n21 (0xf2) + n21 (packets) + Bytes { 0xf7 }; }
Bytes wzData (int seed, std::uint32_t index, bool bad = false)
{
    Bytes m = Bytes { 0xf0, 0x00, 0x20, 0x3c, 0x06, 0x00, 0x7e } + n21 (0xf2 + index);
    // j is the position after the command byte. The packet index fills positions 1 to 3, so the
    // payload starts at 4.
    for (int j = 4; j <= 119; ++j)
        m.push_back ((std::uint8_t) ((j * 7 + (int) index) & 0x7f));
    std::uint32_t sum = (std::uint32_t) seed;
    // Each byte, the index bytes included, is XORed with its position before it is added, so the
    // checksum depends on where a byte stands as well as on its value.
    for (std::size_t j = 1; j <= 119; ++j)
        sum += (std::uint32_t) (m[6 + j] ^ j);
    m.push_back ((std::uint8_t) ((sum + (bad ? 1 : 0)) & 0x7f));
    m.push_back (0xf7);
    return m;
}

// Multi-byte numbers run low part first, 7 bits a byte. The period 14 31 01 is 20 + 49 * 128 +
// 16384 = 22676 ns, which the table expects to be shown as 44100 Hz.
Bytes sdsHeader() { return { 0xf0, 0x7e, 0x00, 0x01, 0, 0, 16, 0x14, 0x31, 0x01, 10, 0, 0, 0, 0, 0, 9, 0, 0, 0x7f, 0xf7 }; }
} // namespace

TEST (DeviceDump, TypeLabelsAndInfoTexts)
{
    // Blocks first, then the end message that counts their bytes (operands of + have no fixed order).
    std::uint32_t total = 0;
    auto qxUpgrade = upgradeBlock (0x03, 5, total);
    qxUpgrade = qxUpgrade + upgradeBlock (0x03, 2, total);
    qxUpgrade = qxUpgrade + upgradeEnd (0x03, total);
    std::uint32_t total2 = 0;
    auto qxUpgradeTwoEnds = upgradeBlock (0x03, 5, total2);
    // The second end message repeats a correct count, so the repetition itself is what makes this
    // stream broken.
    qxUpgradeTwoEnds = qxUpgradeTwoEnds + upgradeEnd (0x03, total2) + upgradeEnd (0x03, total2);
    std::uint32_t total3 = 0;
    auto badBlock = upgradeBlock (0x02, 4, total3, true);
    badBlock = badBlock + upgradeEnd (0x02, total3);
    std::uint32_t total4 = 0;
    auto wrongCount = upgradeBlock (0x02, 4, total4);
    // Four groups decode to 8 bytes and the end message claims 9, while the block's own checksum
    // stays valid.
    wrongCount = wrongCount + upgradeEnd (0x02, total4 + 1);
    std::uint32_t total5 = 0;
    auto jbUpgrade = packedBlock ({ 0x80, 0x01, 0xff, 0x7f, 0x10, 0x20, 0x30, 0xc0, 0x05 }, total5);
    jbUpgrade = jbUpgrade + upgradeEnd (0x05, total5);
    std::uint32_t total6 = 0;
    auto cutEnd = upgradeBlock (0x02, 1, total6);
    // Stops after two of the six count nibbles, with no F7.
    cutEnd = cutEnd + Bytes { 0xf0, 0x00, 0x20, 0x3c, 0x02, 0x00, 0x7f, 0, 0 };
    const auto wzUpgrade = wzStart (9, 2) + wzData (9, 0) + wzData (9, 1) + wzEnd (2);
    const auto wzUpgradeBad = wzStart (9, 2) + wzData (9, 0) + wzData (9, 1, true) + wzEnd (2);
    // Every packet here is valid by itself; only the order is wrong.
    const auto wzDataFirst = wzData (9, 0) + wzStart (9, 1) + wzEnd (1);

    const std::string qxStats = "Normal Globals: %i Kits: %i Patterns: %i Songs: %i \nBroken Globals: %i Kits: %i Patterns: %i Songs: %i";
    struct Case
    {
        const char* name;
        Bytes entry;
        const char* label;
        std::string info;
    };
    // Label and text are decided separately: a kit behind a WAV or a sample dump header keeps the
    // first format's label while the text counts the kit. Waveform slots count from zero, so slot
    // 4 reads as position 5. The last rows cover the edges: six header bytes ending the entry are
    // enough for a match, five are not, and an empty entry still gets a label.
    const std::vector<Case> cases = {
        { "three sound kits and a bad one", kit (2) + kit (2) + kit (2) + kit (2, true), "QX", "Normal Globals: 0 Kits: 3 Patterns: 0 Songs: 0 \nBroken Globals: 0 Kits: 1 Patterns: 0 Songs: 0" },
        { "every family-02 kind", familyMessage (2, 0x50, { 0, 0 }, { 1 }) + familyMessage (2, 0x67, { 0, 0 }, { 1 }) + familyMessage (2, 0x69, { 0, 0 }, { 1 }) + familyMessage (2, 0x11, { 0, 0 }, { 1 }), "QX", "Normal Globals: 1 Kits: 0 Patterns: 1 Songs: 1 \nBroken Globals: 0 Kits: 0 Patterns: 0 Songs: 0" },
        { "a message without F7", []
          { auto k = kit (2); k.pop_back(); return k; }(),
          "QX",
          "Normal Globals: 0 Kits: 0 Patterns: 0 Songs: 0 \nBroken Globals: 0 Kits: 1 Patterns: 0 Songs: 0" },
        { "a wrong length", []
          { auto k = kit (2); k[k.size() - 2] ^= 1; return k; }(),
          "QX",
          "Normal Globals: 0 Kits: 0 Patterns: 0 Songs: 0 \nBroken Globals: 0 Kits: 1 Patterns: 0 Songs: 0" },
        { "waveform dump in slot 4", waveformDump (4), "VR", "\nLumora waveform at position 5" },
        { "broken waveform dump", waveformDump (4, true), "VR", "\nLumora waveform (broken)" },
        { "kits and two waveforms", kit (3) + waveformDump (1) + waveformDump (2, true), "VR", "Normal Globals: 0 Kits: 1 Patterns: 0 Songs: 0 \nBroken Globals: 0 Kits: 0 Patterns: 0 Songs: 0\nNormal Lumora waveforms: 1, broken Lumora waveforms: 1" },
        { "family-03 upgrade", qxUpgrade, "VR", "Sysex Upgrade" },
        { "family-03 upgrade with two ends", qxUpgradeTwoEnds, "VR", "Sysex Upgrade (Broken!)" },
        { "family-02 block checksum wrong", badBlock, "QX", "Sysex Upgrade (Broken!)" },
        { "family-02 end count wrong", wrongCount, "QX", "Sysex Upgrade (Broken!)" },
        { "family-02 end cut short", cutEnd, "QX", "Sysex Upgrade (Broken!)" },
        { "family-05 upgrade", jbUpgrade, "JB", "Sysex Upgrade" },
        { "family-06 kits", kit (6) + kit (6, true) + familyMessage (6, 0x53, { 1, 2, 3 }, { 5 }), "WZ", "Normal Globals: 0 Kits: 1 Sounds: 1 Patterns: 0 Songs: 0 \nBroken Globals: 0 Kits: 1 Sounds: 0 Patterns: 0 Songs: 0" },
        { "family-06 upgrade", wzUpgrade, "WZ", "Sysex Upgrade" },
        { "family-06 upgrade bad packet", wzUpgradeBad, "WZ", "Sysex Upgrade (Broken!)" },
        { "family-06 data before start", wzDataFirst, "WZ", "Sysex Upgrade (Broken!)" },
        { "family-06 data cut short", [&]
          { auto d = wzStart (1, 1) + wzData (1, 0); d.resize (d.size() - 30); return d; }(),
          "WZ",
          "Sysex Upgrade (Broken!)" },
        { "family 01", Bytes { 0xf0, 0x00, 0x20, 0x3c, 0x01, 0x00, 0x10, 0xf7 }, "PYL", "VANTREL" },
        { "sample dump header", sdsHeader(), "SDS", "Dump length: 10 Sample Rate: 44100\nBits: 16 Loop OFF. Loop start: 0 Loop end: 9" },
        { "sample dump and family 06", sdsHeader() + kit (6), "SDS", "Normal Globals: 0 Kits: 1 Sounds: 0 Patterns: 0 Songs: 0 \nBroken Globals: 0 Kits: 0 Sounds: 0 Patterns: 0 Songs: 0" },
        { "family-02 header inside a WAV", wav (1, 44100, 8, { 0 }) + kit (2), "WAV", "Normal Globals: 0 Kits: 1 Patterns: 0 Songs: 0 \nBroken Globals: 0 Kits: 0 Patterns: 0 Songs: 0" },
        { "plain SysEx", Bytes { 0xf0, 0x43, 0x10, 0xf7 }, "-", "" },
        { "pattern at the very end", Bytes { 0xf0, 0x00, 0x20, 0x3c, 0x02, 0x00 }, "QX", "Normal Globals: 0 Kits: 0 Patterns: 0 Songs: 0 \nBroken Globals: 0 Kits: 0 Patterns: 0 Songs: 0" },
        { "pattern cut short", Bytes { 0xf0, 0x00, 0x20, 0x3c, 0x02 }, "-", "" },
        { "empty entry", Bytes {}, "-", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const std::size_t size = c.entry.size();
        // A heap block of exactly the entry's size lets a memory checker catch a read past the
        // end, which spare vector capacity could hide. The empty entry gets one byte but is still
        // passed with size 0.
        std::unique_ptr<std::uint8_t[]> exact (new std::uint8_t[std::max<std::size_t> (size, 1)]);
        // An empty vector may return a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (size > 0)
            std::memcpy (exact.get(), c.entry.data(), size);
        EXPECT_EQ (zq::entry_type_label (exact.get(), size), c.label);
        const auto info = zq::describe_entry (exact.get(), size);
        // Rows with an empty text still expect it to be set, so clearing the text differs from
        // leaving it alone.
        EXPECT_TRUE (info.setsText);
        EXPECT_EQ (info.text, c.info);
    }
}

TEST (DeviceDump, FamilyFiveWithoutUpgradeSetsNoText)
{
    // Command 0x10 is neither the block (0x7e) nor the end (0x7f) of an upgrade, so the label is
    // known but the info text is left alone.
    const Bytes entry = { 0xf0, 0x00, 0x20, 0x3c, 0x05, 0x00, 0x10, 0xf7 };
    EXPECT_EQ (zq::entry_type_label (entry.data(), entry.size()), "JB");
    EXPECT_FALSE (zq::describe_entry (entry.data(), entry.size()).setsText);
}

TEST (DeviceDump, FindHeaderComparesOnlyInsideTheEntry)
{
    // The leading 5 is the number of bytes to compare; it is not part of the header itself.
    const std::uint8_t pattern[] = { 5, 0x00, 0x20, 0x3c, 0x02, 0x00 };
    const Bytes whole = { 0x00, 0xf0, 0x00, 0x20, 0x3c, 0x02, 0x00 };
    EXPECT_TRUE (zq::dump_find_header (whole.data(), whole.size(), pattern));
    // The missing last byte still lies in memory behind the given size, so a comparison that ran
    // past the end would match and fail this check.
    EXPECT_FALSE (zq::dump_find_header (whole.data(), whole.size() - 1, pattern));
}
