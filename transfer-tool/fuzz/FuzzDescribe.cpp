// Fuzzes every describing operation of a list entry: the TYPE label and the info text with all its family
// statistics and upgrade checks.
#include <core/DeviceDump.h>

#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    std::unique_ptr<std::uint8_t[]> entry (new std::uint8_t[size]);
    std::memcpy (entry.get(), data, size);
    zq::entry_type_label (entry.get(), size);
    zq::describe_entry (entry.get(), size);
    zq::describe_family_02_dump (entry.get(), size);
    zq::describe_family_03_dump (entry.get(), size);
    zq::describe_family_06_dump (entry.get(), size);
    bool found = false;
    zq::upgrade_check (entry.get(), size, found);
    return 0;
}
