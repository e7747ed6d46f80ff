#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <juce_core/juce_core.h>

namespace dizoda::transfer
{
// The bytes of a list entry, shared by the list and a running send.
using EntryBytes = std::shared_ptr<const std::vector<uint8_t>>;

// The settings the engine reads; the application keeps them in its preferences and hands them over.
struct TransferSettings
{
    int delayTicks = 0; // "Delay": pause before each piece after a file's first, in sixtieths of a second
    int deviceNumber = 0; // "Device Number": device byte of sample dumps and of the replies accepted
    bool ignoreHandshake = true; // "Ignore Handshake"
    bool sendFileName = false; // "Send FileName"
    int sdsFormat = 1; // "SDS format": 1 SysEx, 2 WAV, 3 AIFF, 4 SysEx with every dump in one entry
    int turboLimit = 11; // "Turbo limit": the speed index that TURB asks for (-1: none)
    size_t maxReceiveBytes = (size_t) 256 * 1024 * 1024; // received data kept before receiving stops
};

// One entry of a send, taken from the file list when the send starts. The send keeps its own reference to the
// data, so the list may change (read a list file, make waveform dumps, erase) while the send runs.
struct SendItem
{
    juce::String file; // path or bare name, for the sample name
    EntryBytes data;
    int loop = 0; // "Loop": 0 the file's loop, 1 loop on, 2 loop off
    int stereo = 0; // "Stereo": 0 both channels mixed, 1 left, 2 right
};

// The speed steps of turbo mode: label, factor in tenths of normal speed.
struct SpeedStep
{
    const char* label;
    int factor;
};

constexpr int numSpeedSteps = 12;
constexpr SpeedStep speedSteps[numSpeedSteps] = {
    { " ", 10 },
    { " ", 10 },
    { "2", 20 },
    { "3.3", 33 },
    { "4", 40 },
    { "5", 50 },
    { "6.7", 66 },
    { "8", 80 },
    { "10", 100 },
    { "13.3", 133 },
    { "16", 160 },
    { "20", 200 }
};

// Bytes per second of a speed factor.
constexpr int sysExSpeedForFactor (int factor) { return factor * 3125 / 10; }
} // namespace dizoda::transfer
