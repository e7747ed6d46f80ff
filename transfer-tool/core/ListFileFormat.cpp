/*
 * Converts between the bytes of a list file and a ListFileContents. Parsing splits the input at
 * its NULs and then checks the records in order; a failed check returns at once, so versionOk is
 * set only after isListFile, and entries are read only once both hold. Writing emits the records
 * in the order the parser expects.
 */
#include "ListFileFormat.h"

#include "Utf8Check.h"

#include <cstring>

namespace zq
{
namespace
{
    const char magic[] = "Zq Filelist";
    constexpr std::size_t magicLength = sizeof (magic) - 1;

    // Used in both directions, so a stored '7' and a loop value of 5 passed in for writing both
    // become 0.
    int modeDigit (char c) { return c >= '0' && c <= '2' ? c - '0' : 0; }
} // namespace

bool isValidUtf8 (const std::string& text)
{
    return dizoda::outside::isValidUtf8 (text.data(), text.size());
}

ListFileContents parse_list_file (const std::uint8_t* data, std::size_t size)
{
    ListFileContents contents;
    if (data == nullptr || size < magicLength || std::memcmp (data, magic, magicLength) != 0)
        return contents;
    contents.isListFile = true;

    // Records end at a NUL; a last record without one ends with the file.
    std::vector<std::string> records;
    std::size_t start = 0;
    for (std::size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
        {
            records.emplace_back ((const char*) data + start, i - start);
            start = i + 1;
        }
    }
    if (start < size)
        records.emplace_back ((const char*) data + start, size - start);

    if (records.size() < 2 || records[1].empty() || records[1][0] != '0')
        return contents;
    contents.versionOk = true;

    if (records.size() >= 3)
    {
        // Reads leading digits only: "12ab" gives 12 and an empty record gives 0. Stopping just
        // past 999999999 keeps the result within an int.
        long long number = 0;
        for (const char c : records[2])
        {
            if (c < '0' || c > '9')
                break;
            number = number * 10 + (c - '0');
            if (number > 999999999)
                break;
        }
        contents.sampleNumber = (int) (number > 999999999 ? 999999999 : number);
    }

    for (std::size_t r = 3; r < records.size(); ++r)
    {
        const auto& rec = records[r];
        // Two mode digits and at least one path byte are needed; a shorter record is skipped
        // without ending the parse.
        if (rec.size() < 3)
            continue;
        ListFileRecord entry;
        entry.loop = modeDigit (rec[0]);
        entry.stereo = modeDigit (rec[1]);
        entry.path = rec.substr (2);
        if (! isValidUtf8 (entry.path))
            continue;
        contents.records.push_back (std::move (entry));
    }
    return contents;
}

std::vector<std::uint8_t> make_list_file (int sampleNumber, const std::vector<ListFileRecord>& records)
{
    std::vector<std::uint8_t> out;
    const auto record = [&out] (const std::string& text)
    {
        out.insert (out.end(), text.begin(), text.end());
        out.push_back (0);
    };
    record (magic);
    record ("0");
    record (std::to_string (sampleNumber));
    for (const auto& r : records)
        record (std::to_string (modeDigit ((char) ('0' + r.loop))) + std::to_string (modeDigit ((char) ('0' + r.stereo))) + r.path);
    return out;
}
} // namespace zq
