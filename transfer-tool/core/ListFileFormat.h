#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zq
{
// The list file: NUL-terminated text records, "Zq Filelist", "0", the sample number, then one record per entry:
// the loop digit, the stereo digit and the path in UTF-8 ("*" standing for the list file's folder).
struct ListFileRecord
{
    int loop = 0; // 0 to 2; other digits read as 0
    int stereo = 0;
    std::string path;
};

struct ListFileContents
{
    bool isListFile = false; // begins "Zq Filelist"
    bool versionOk = false; // its second record begins with "0"
    int sampleNumber = 0;
    std::vector<ListFileRecord> records; // records too short for a path, or not UTF-8, are left out
};

ListFileContents parse_list_file (const std::uint8_t* data, std::size_t size);
std::vector<std::uint8_t> make_list_file (int sampleNumber, const std::vector<ListFileRecord>& records);

bool isValidUtf8 (const std::string& text);
} // namespace zq
