#pragma once

#include "UpdaterMidiPorts.h"
#include "UpdaterTiming.h"

// Sends one firmware file on its own thread, cut into packets with a pause after each: the pause is the whole
// flow control (0.384 ms per byte of the packet plus the wait time).
class SysexSender : public juce::Thread
{
public:
    SysexSender (UpdaterMidiOutput& output,
                 const juce::MemoryBlock& data,
                 float waitTime,
                 unsigned int packetSize,
                 int trailingBytes,
                 UpdaterClock& clock);
    ~SysexSender() override;

    void run() override;

    unsigned int getBytesSent() const noexcept { return bytesSent.load(); }
    bool isFinished() const noexcept { return finished.load(); }

    // Pause after a packet of the given length, in milliseconds.
    static int pauseFor (int length, float waitTime);

private:
    bool sendBlock (const juce::uint8* data, int offset, int length);

    UpdaterMidiOutput& output;
    const juce::MemoryBlock& data;
    float waitTime;
    std::atomic<bool> finished { false };
    unsigned int packetSize;
    std::atomic<unsigned int> bytesSent { 0 };
    int trailingBytes;
    UpdaterClock& clock;
};
