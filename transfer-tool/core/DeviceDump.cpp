/*
 * Recognises device dumps by their sysex headers and turns them into a type label or info text.
 * For one family at a time, scanFamily finds the messages, sorts them by command byte, checks them
 * through a Reader and tallies the outcome in a Scan. The describe functions build their text from
 * that Scan, and an upgrade verdict takes the place of the message counts. Nothing is kept between
 * calls.
 */
#include "DeviceDump.h"

#include "Bytes.h"
#include "SampleDump.h"

namespace zq
{
namespace
{
    // The values index the normal and broken arrays of Scan, so categoryCount has to stay last.
    enum Category
    {
        globals,
        kits,
        sounds,
        patterns,
        songs,
        categoryCount
    };

    // Both markers are negative so that a test for category >= 0 picks out exactly the values
    // usable as array indexes.
    constexpr int notCounted = -1;
    constexpr int waveform = -2;

    // The same command byte can mean different things in different families, so the family is
    // tested first. A family without a table here gets notCounted for each command, which leaves
    // its upgrade messages to scanFamily.
    int categoryOf (std::uint8_t family, std::uint8_t command)
    {
        if (family == familyWz)
        {
            switch (command)
            {
                case 0x57:
                    return globals;
                case 0x52:
                    return kits;
                case 0x53:
                    return sounds;
                case 0x54:
                    return patterns;
                case 0x55:
                    return songs;
                default:
                    return notCounted;
            }
        }
        if (family == familyQx || family == familyVr)
        {
            switch (command)
            {
                case 0x50:
                    return globals;
                case 0x52:
                    return kits;
                case 0x67:
                    return patterns;
                case 0x69:
                    return songs;
                case 0x5d:
                    return family == familyVr ? waveform : notCounted;
                default:
                    return notCounted;
            }
        }
        return notCounted;
    }

    // Result of one pass over the data for one family. The upgrade flags are only ever raised, so
    // one bad upgrade message marks the whole upgrade as broken.
    struct Scan
    {
        int normal[categoryCount] = {};
        int broken[categoryCount] = {};
        bool waveFound = false;
        int waveSound = 0;
        int waveBroken = 0;
        int lastSlot = 0;
        bool upgradeFound = false;
        bool upgradeBroken = false;
        int endMessages = 0; // 7F messages (families 02, 03, 05), end messages (06)
        int startMessages = 0; // family 06
    };

    // Borrows the bytes without owning them. The nibble and number helpers do no bounds check:
    // callers first establish with has or a size test that the positions exist.
    struct Reader
    {
        const std::uint8_t* data;
        std::size_t size;

        bool has (std::size_t position) const { return position < size; }
        std::size_t findF7 (std::size_t from) const
        {
            for (std::size_t i = from; i < size; ++i)
                if (data[i] == 0xf7)
                    return i;
            return size;
        }
        int nibble (std::size_t p) const { return data[p] & 0x0f; }
        int nibblePair (std::size_t p) const { return (nibble (p) << 4) | nibble (p + 1); }
        // Joins three 7-bit bytes, highest first: 00 01 72 gives 128 + 114 = 242.
        std::uint32_t number21 (std::size_t p) const
        {
            return ((std::uint32_t) (data[p] & 0x7f) << 14) | ((std::uint32_t) (data[p + 1] & 0x7f) << 7) | (std::uint32_t) (data[p + 2] & 0x7f);
        }

        // A counted message: closed by an F7, its 14-bit checksum over [start, m-5] and its length right.
        bool messageSound (std::size_t c, std::size_t startOffset) const
        {
            const std::size_t m = findF7 (c + 1);
            if (m >= size)
                return false;
            const std::size_t start = c + startOffset;
            // Guarantees that the four checksum and length bytes lie at or after start, so header
            // bytes are not read as a trailer.
            if (m < start + 4)
                return false;
            std::uint32_t sum = 0;
            for (std::size_t i = start; i + 5 <= m; ++i)
                sum += data[i];
            const std::uint32_t checksum = ((std::uint32_t) (data[m - 4] & 0x7f) << 7) | (data[m - 3] & 0x7f);
            const std::uint32_t length = ((std::uint32_t) (data[m - 2] & 0x7f) << 7) | (data[m - 1] & 0x7f);
            return (sum & 0x3fff) == checksum && (std::size_t) length + 3 == m - c;
        }
    };

    // Upgrade data block of families 02, 03 (three 7-bit bytes a 16-bit value) and 05 (7-in-8 packed bytes).
    void upgradeBlock (const Reader& r, std::size_t c, bool packed, Scan& scan, std::uint32_t& total)
    {
        // A message with no content is skipped without counting as broken.
        if (r.has (c + 1) && r.data[c + 1] == 0xf7)
            return;
        if (! r.has (c + 8))
        {
            scan.upgradeBroken = true;
            return;
        }
        // The checksum is sent as two nibbles. The three nibble pairs after it belong to the
        // summed content but not to total.
        const int checksum = r.nibblePair (c + 1);
        std::uint32_t sum = (std::uint32_t) (r.nibblePair (c + 3) + r.nibblePair (c + 5) + r.nibblePair (c + 7));
        const std::size_t f = r.findF7 (c + 3);
        if (f >= r.size || f < c + 9)
        {
            scan.upgradeBroken = true;
            return;
        }
        if (packed)
        {
            // Groups of eight: the first byte carries the high bits of the next seven, bit 6 for
            // the first of them. A top byte of 0x41 sets 0x80 on the first and the seventh. The
            // last group may be shorter.
            for (std::size_t g = c + 9; g < f; g += 8)
            {
                const std::uint8_t top = r.data[g];
                for (std::size_t j = 0; j < 7 && g + 1 + j < f; ++j)
                {
                    const std::uint32_t byte = (r.data[g + 1 + j] & 0x7fu) | (((std::uint32_t) top >> (6 - j)) & 1u) << 7;
                    sum += byte;
                    ++total;
                }
            }
        }
        else
        {
            for (std::size_t g = c + 9; g + 2 < f; g += 3)
            {
                if (r.data[g] == 0xf7)
                    break;
                // Three bytes give a 16-bit value whose two halves are summed separately: 02 24 34
                // becomes 0x9234 and adds 0x92 + 0x34.
                const std::uint32_t value = ((std::uint32_t) r.data[g] << 14) | ((std::uint32_t) r.data[g + 1] << 7) | r.data[g + 2];
                sum += ((value >> 8) & 0xff) + (value & 0xff);
            }
            // Two decoded bytes per three sent, with the nine bytes before the data taken into
            // account: six data bytes make f - c = 15, and (30 - 16) / 3 gives 4.
            total += (std::uint32_t) ((2 * (f - c) - 16) / 3);
        }
        if ((sum & 0xff) != (std::uint32_t) checksum)
            scan.upgradeBroken = true;
    }

    // Compares the byte count sent as six nibbles, highest first, with what the blocks added up
    // to: 0 0 1 2 3 4 stands for 0x1234 bytes. The message is counted before its length is
    // checked, so a truncated one still counts as an end message.
    void upgradeEnd (const Reader& r, std::size_t c, Scan& scan, std::uint32_t total)
    {
        ++scan.endMessages;
        if (r.size - c - 1 < 7)
        {
            scan.upgradeBroken = true;
            return;
        }
        std::uint32_t count = 0;
        for (std::size_t i = 1; i <= 6; ++i)
            count = (count << 4) | (std::uint32_t) r.nibble (c + i);
        if (count != total)
            scan.upgradeBroken = true;
    }

    // Steps through the data byte by byte instead of jumping from message to message, so a damaged
    // or unknown message does not hide the ones after it. The local total serves the upgrades of
    // families 02, 03 and 05; started, seed and the packet counters serve family 06, where a start
    // message has to come before the data packets.
    Scan scanFamily (const std::uint8_t* data, std::size_t size, std::uint8_t family)
    {
        Scan scan;
        const Reader r { data, size };
        std::uint32_t total = 0;
        bool started = false;
        int seed = 0;
        std::uint32_t packetCount = 0;
        std::uint32_t soundPackets = 0;

        // Stopping six bytes short of the end guarantees that the command byte after the header
        // can be read.
        for (std::size_t i = 0; i + 6 < size; ++i)
        {
            if (data[i] != 0xf0 || data[i + 1] != 0x00 || data[i + 2] != 0x20 || data[i + 3] != 0x3c || data[i + 4] != family || data[i + 5] != 0x00)
                continue;
            const std::size_t c = i + 6;
            const std::uint8_t command = data[c];
            const int category = categoryOf (family, command);

            if (category >= 0)
            {
                // The checksummed part begins one byte later in family 06 than in the counted
                // messages of the other families.
                const bool sound = r.messageSound (c, family == familyWz ? 4 : 3);
                ++(sound ? scan.normal : scan.broken)[category];
            }
            else if (category == waveform)
            {
                scan.waveFound = true;
                if (r.messageSound (c, 4))
                {
                    ++scan.waveSound;
                    // Overwritten by each intact waveform; the value is shown only when there is
                    // exactly one.
                    scan.lastSlot = r.has (c + 3) ? r.data[c + 3] : 0;
                }
                else
                {
                    ++scan.waveBroken;
                }
            }
            else if (command == 0x7e)
            {
                // Data packets alone mark the file as an upgrade. Start or end messages without
                // them leave the normal counts on show.
                scan.upgradeFound = true;
                if (family != familyWz)
                {
                    upgradeBlock (r, c, family == familyJb, scan, total);
                    continue;
                }
                // Family 06 data packet: index, then a seeded checksum over 119 bytes.
                if (! started || ! r.has (c + 120))
                {
                    scan.upgradeBroken = true;
                    continue;
                }
                std::uint32_t sum = (std::uint32_t) seed;
                // Each byte is XORed with its position before summing, so swapping two bytes can
                // change the sum. The three index bytes are covered too.
                for (std::size_t j = 1; j <= 119; ++j)
                    sum += (std::uint32_t) (data[c + j] ^ j);
                // Packet indexes begin at 0xf2 and rise by one. A rejected packet does not advance
                // the counter, so a lost or repeated packet also makes the following indexes
                // mismatch.
                if (r.number21 (c + 1) == 0xf2 + soundPackets && (sum & 0x7f) == data[c + 120])
                    ++soundPackets;
                else
                    scan.upgradeBroken = true;
            }
            else if (command == 0x7f)
            {
                if (family != familyWz)
                {
                    upgradeEnd (r, c, scan, total);
                    continue;
                }
                if (! r.has (c + 1))
                {
                    scan.upgradeBroken = true;
                    continue;
                }
                const std::uint8_t kind = data[c + 1];
                if (kind == 0x01)
                    ++scan.startMessages;
                else if (kind == 0x02)
                    ++scan.endMessages;
                // The last number read below ends at c + 8, so a shorter message has to be dropped
                // here.
                if ((kind != 0x01 && kind != 0x02) || ! r.has (c + 8))
                {
                    scan.upgradeBroken = true;
                    continue;
                }
                if (! r.has (c + 9) || data[c + 9] != 0xf7)
                    scan.upgradeBroken = true;
                // Start and end messages both repeat the index of the first data packet.
                if (r.number21 (c + 3) != 0xf2)
                    scan.upgradeBroken = true;
                if (kind == 0x01)
                {
                    started = true;
                    seed = data[c + 2];
                    packetCount = r.number21 (c + 6);
                    soundPackets = 0;
                }
                else if (soundPackets != packetCount || r.number21 (c + 6) != packetCount)
                {
                    scan.upgradeBroken = true;
                }
            }
        }
        return scan;
    }

    // Requires exactly one end message, and in family 06 exactly one start message as well. Two
    // upgrades in one file are therefore reported as broken, as is an end without a start, which
    // the packet counts alone could let through when both are zero.
    std::string upgradeVerdict (const Scan& scan, std::uint8_t family)
    {
        const bool complete = family == familyWz ? (scan.startMessages == 1 && scan.endMessages == 1) : scan.endMessages == 1;
        return complete && ! scan.upgradeBroken ? "Sysex Upgrade" : "Sysex Upgrade (Broken!)";
    }

    // Leaves out sounds, because categoryOf yields that category for family 06 alone.
    std::string fourCategoryText (const Scan& s)
    {
        return format ("Normal Globals: %i Kits: %i Patterns: %i Songs: %i \nBroken Globals: %i Kits: %i Patterns: %i Songs: %i",
                       s.normal[globals],
                       s.normal[kits],
                       s.normal[patterns],
                       s.normal[songs],
                       s.broken[globals],
                       s.broken[kits],
                       s.broken[patterns],
                       s.broken[songs]);
    }
} // namespace

// The first byte of pattern is the number of bytes that follow it, and the leading F0 is implied.
// A match at any position will do. Null pointers give false, and a count of zero matches any F0.
bool dump_find_header (const std::uint8_t* data, std::size_t size, const std::uint8_t* pattern)
{
    if (data == nullptr || pattern == nullptr)
        return false;
    const std::size_t count = pattern[0];
    for (std::size_t i = 0; i < size; ++i)
    {
        // Since i is below size, the subtraction cannot wrap; it gives the number of bytes left
        // after the F0.
        if (data[i] != 0xf0 || size - i - 1 < count)
            continue;
        bool same = true;
        for (std::size_t k = 0; k < count && same; ++k)
            same = data[i + 1 + k] == pattern[1 + k];
        if (same)
            return true;
    }
    return false;
}

bool dump_is_family (const std::uint8_t* data, std::size_t size, std::uint8_t family)
{
    // These are the header bytes scanFamily looks for, without the F0. A file that ends right
    // after the header still belongs to the family, but its scan finds no messages.
    const std::uint8_t pattern[] = { 5, 0x00, 0x20, 0x3c, family, 0x00 };
    return dump_find_header (data, size, pattern);
}

std::string describe_family_01_dump (const std::uint8_t*, std::size_t) { return "VANTREL"; }

std::string describe_family_02_dump (const std::uint8_t* data, std::size_t size)
{
    const Scan scan = scanFamily (data, size, familyQx);
    // When an upgrade is found, ordinary messages in the same file are not mentioned.
    return scan.upgradeFound ? upgradeVerdict (scan, familyQx) : fourCategoryText (scan);
}

std::string describe_family_03_dump (const std::uint8_t* data, std::size_t size)
{
    const Scan s = scanFamily (data, size, familyVr);
    if (s.upgradeFound)
        return upgradeVerdict (s, familyVr);

    std::string text = fourCategoryText (s);
    const bool noneCounted = s.normal[globals] + s.normal[kits] + s.normal[patterns] + s.normal[songs]
                                 + s.broken[globals] + s.broken[kits] + s.broken[patterns] + s.broken[songs]
                             == 0;
    // With waveforms and nothing else, the line of zero counts is dropped; the text then begins
    // with the newline of the waveform part. A file with neither keeps the zeros.
    if (noneCounted && s.waveFound)
        text.clear();
    if (s.waveFound)
    {
        // The slot byte counts from zero, so slot 0 is shown as position 1. The position or the
        // broken note appears only for a single waveform; other mixtures show both counts.
        if (s.waveSound == 1 && s.waveBroken == 0)
            text = format ("%s\nLumora waveform at position %i", text.c_str(), s.lastSlot + 1);
        else if (s.waveSound == 0 && s.waveBroken == 1)
            text = format ("%s\nLumora waveform (broken)", text.c_str());
        else
            text = format ("%s\nNormal Lumora waveforms: %i, broken Lumora waveforms: %i", text.c_str(), s.waveSound, s.waveBroken);
    }
    return text;
}

std::string describe_family_06_dump (const std::uint8_t* data, std::size_t size)
{
    const Scan s = scanFamily (data, size, familyWz);
    if (s.upgradeFound)
        return upgradeVerdict (s, familyWz);
    return format ("Normal Globals: %i Kits: %i Sounds: %i Patterns: %i Songs: %i \nBroken Globals: %i Kits: %i Sounds: %i Patterns: %i Songs: %i",
                   s.normal[globals],
                   s.normal[kits],
                   s.normal[sounds],
                   s.normal[patterns],
                   s.normal[songs],
                   s.broken[globals],
                   s.broken[kits],
                   s.broken[sounds],
                   s.broken[patterns],
                   s.broken[songs]);
}

// Family 05 has no counted messages here, so an upgrade is the one thing to report. Without one,
// found is false and the string is empty.
std::string upgrade_check (const std::uint8_t* data, std::size_t size, bool& found)
{
    const Scan scan = scanFamily (data, size, familyJb);
    found = scan.upgradeFound;
    return found ? upgradeVerdict (scan, familyJb) : std::string();
}

// The first match wins, so the order of the tests decides the label of data that satisfies several
// of them. The audio tests come first here but after the family tests in describe_entry.
std::string entry_type_label (const std::uint8_t* data, std::size_t size)
{
    if (is_wav (data, size))
        return "WAV";
    if (is_aiff (data, size))
        return "AIFF";
    if (dump_is_family (data, size, familyQx))
        return "QX";
    if (dump_is_family (data, size, familyVr))
        return "VR";
    if (dump_is_family (data, size, familyJb))
        return "JB";
    if (dump_is_family (data, size, familyVantrel))
        return "PYL";
    if (is_sds_dump (data, size))
        return "SDS";
    if (dump_is_family (data, size, familyWz))
        return "WZ";
    return "-";
}

EntryInfo describe_entry (const std::uint8_t* data, std::size_t size)
{
    EntryInfo info;
    if (dump_is_family (data, size, familyQx))
        info.text = describe_family_02_dump (data, size);
    else if (dump_is_family (data, size, familyVr))
        info.text = describe_family_03_dump (data, size);
    else if (dump_is_family (data, size, familyJb))
    {
        bool found = false;
        info.text = upgrade_check (data, size, found);
        // Without an upgrade there is nothing to say, so the previous text is left standing
        // instead of being replaced by an empty one.
        info.setsText = found;
    }
    else if (dump_is_family (data, size, familyWz))
        info.text = describe_family_06_dump (data, size);
    else if (dump_is_family (data, size, familyVantrel))
        info.text = describe_family_01_dump (data, size);
    else if (is_wav (data, size))
        info = wav_describe (data, size);
    else if (is_aiff (data, size))
        info = aiff_describe (data, size);
    else if (is_sds_dump (data, size))
        info.text = sds_describe (data, size);
    // Data that matched no test arrives here with empty text and setsText still true.
    return info;
}
} // namespace zq
