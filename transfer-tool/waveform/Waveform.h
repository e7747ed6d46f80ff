#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zq
{
constexpr int waveformDumpSize = 7027;
constexpr int waveformTableBytes = 6132;
constexpr int waveformMaxSlot = 63; // the slot byte holds 6 bits: a 65th dump would overwrite slot 0
constexpr int waveformMaxFrames = 16384;

// 7-in-8 packing: each group of up to seven bytes becomes a byte of their top bits (bit 6 for the first) and the
// bytes with their top bit cleared; an empty last group still gives its header byte. Returns the bytes written.
std::size_t pack_7in8 (const std::uint8_t* source, std::uint8_t* out, std::size_t count);

// The 6132-byte table from `count` loop samples (-1 to 1), packed 7-in-8 to `out` (7009 bytes).
void waveform_build (const double* samples, std::uint8_t* out, int count);

// The levels the table is made of, for tests: E0..E8 (2044 values) and D1..D8 (1020 values).
struct WaveformLevels
{
    std::vector<double> full; // E0 (1024) .. E8 (4)
    std::vector<double> half; // D0 (1024) .. D8 (4); D0 is not stored
};
WaveformLevels waveform_levels (const double* samples, int count);

// The table bytes before packing: values times 32767, clamped to 16 bits.
std::vector<std::uint8_t> waveform_table (const WaveformLevels& levels);

// Fills a whole waveform dump (7027 bytes) from the loop of `count` frames at frame `start` of a WAV or AIFF
// entry. False, with `error` set, when the loop cannot be read or does not fit.
bool waveform_make_dump (const std::uint8_t* data,
                         std::size_t size,
                         std::uint32_t start,
                         std::uint32_t count,
                         int stereoMode,
                         int slot,
                         std::uint32_t name,
                         std::vector<std::uint8_t>& out,
                         std::string* error = nullptr);
} // namespace zq
