// Fuzzes the list-file reader: records, digits, sample number and paths of arbitrary bytes.
#include <core/ListFileFormat.h>

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    // The input is copied into a heap block of exactly its own size, so a memory checker can catch
    // a read even one byte past the end.
    std::unique_ptr<std::uint8_t[]> file (new std::uint8_t[size]);
    std::memcpy (file.get(), data, size);
    const auto contents = zq::parse_list_file (file.get(), size);
    if (contents.isListFile && contents.versionOk)
    {
        // Accepted contents must survive writing and reading again. The record count and sample
        // number are compared, and a difference traps, which the fuzzer reports as a crash.
        const auto again = zq::make_list_file (contents.sampleNumber, contents.records);
        const auto back = zq::parse_list_file (again.data(), again.size());
        if (back.records.size() != contents.records.size() || back.sampleNumber != contents.sampleNumber)
            __builtin_trap();
    }
    return 0;
}
