#pragma once

#include "AudioFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace zq
{
// Device families that share the manufacturer identifier 00 20 3C; each is found by F0 00 20 3C, family, 00.
constexpr std::uint8_t familyVantrel = 0x01; // "PYL"
constexpr std::uint8_t familyQx = 0x02; // "QX"
constexpr std::uint8_t familyVr = 0x03; // "VR", also the waveform dumps
constexpr std::uint8_t familyJb = 0x05; // "JB", operating-system upgrades only
constexpr std::uint8_t familyWz = 0x06; // "WZ"

// True when some F0 in the entry is followed by the pattern's bytes (`pattern` = count, bytes); only bytes inside
// the entry are compared.
bool dump_find_header (const std::uint8_t* data, std::size_t size, const std::uint8_t* pattern);

// True when the entry holds a message of the family (F0 00 20 3C family 00).
bool dump_is_family (const std::uint8_t* data, std::size_t size, std::uint8_t family);

std::string describe_family_01_dump (const std::uint8_t* data, std::size_t size);
std::string describe_family_02_dump (const std::uint8_t* data, std::size_t size);
std::string describe_family_03_dump (const std::uint8_t* data, std::size_t size);
std::string describe_family_06_dump (const std::uint8_t* data, std::size_t size);

// The family-05 upgrade verdict; `found` is false (and the text empty) when the entry holds no upgrade data block.
std::string upgrade_check (const std::uint8_t* data, std::size_t size, bool& found);

// The TYPE column of the file list: "WAV", "AIFF", "QX", "VR", "JB", "PYL", "SDS", "WZ" or "-".
std::string entry_type_label (const std::uint8_t* data, std::size_t size);

// The info text (and the buttons) for a selected entry, first matching test wins.
EntryInfo describe_entry (const std::uint8_t* data, std::size_t size);
} // namespace zq
