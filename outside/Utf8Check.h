#pragma once

// Strict UTF-8 validation (RFC 3629: no overlong forms, no surrogates, nothing above U+10FFFF, no truncated
// sequence). Plain C++ without JUCE, so byte-level code and its fuzz targets can use it too.

#include <cstddef>

namespace dizoda::outside
{
constexpr std::size_t valid = static_cast<std::size_t> (-1);

// Length of the well-formed sequence at the start of p (1 to 4), or 0 when it is not one.
std::size_t utf8SequenceLength (const unsigned char* p, std::size_t available) noexcept;

// The offset of the first byte that is not part of a well-formed UTF-8 sequence, or `valid`.
std::size_t findInvalidUtf8 (const void* data, std::size_t size) noexcept;
inline bool isValidUtf8 (const void* data, std::size_t size) noexcept { return findInvalidUtf8 (data, size) == valid; }
} // namespace dizoda::outside
