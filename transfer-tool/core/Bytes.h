#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zq
{
// Fixed-width reads from a block whose size the caller has already checked.
inline std::uint32_t readLE16 (const std::uint8_t* p) { return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8); }
inline std::uint32_t readLE32 (const std::uint8_t* p) { return readLE16 (p) | (readLE16 (p + 2) << 16); }
inline std::uint32_t readBE16 (const std::uint8_t* p) { return ((std::uint32_t) p[0] << 8) | (std::uint32_t) p[1]; }
inline std::uint32_t readBE32 (const std::uint8_t* p) { return (readBE16 (p) << 16) | readBE16 (p + 2); }

// True when [offset, offset + length) lies inside a block of `size` bytes, without overflow.
inline bool fits (std::uint64_t offset, std::uint64_t length, std::uint64_t size)
{
    return offset <= size && length <= size - offset;
}

// printf-style formatting into a std::string.
std::string format (const char* pattern, ...)
#if defined(__GNUC__)
    __attribute__ ((format (printf, 1, 2)))
#endif
    ;

// Mac OS Roman: the 8-bit encoding of names in sample dumps and port lists.
// Characters that Mac OS Roman cannot hold become '?'; the result is cut at `maxBytes`.
std::string utf8ToMacRoman (const std::string& utf8, std::size_t maxBytes = 255);
std::string macRomanToUtf8 (const std::string& macRoman);
} // namespace zq
