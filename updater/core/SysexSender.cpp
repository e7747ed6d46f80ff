/*
 * Sends a firmware block to a MIDI output on a thread that the constructor starts and the
 * destructor stops. run cuts the data, less the trailing bytes, into packets; sendBlock sends one,
 * sleeps on the clock and then counts it. Output, data and clock are held by reference and must
 * outlive this object.
 */
#include "SysexSender.h"

SysexSender::SysexSender (UpdaterMidiOutput& out,
                          const juce::MemoryBlock& block,
                          float wait,
                          unsigned int packet,
                          int trailing,
                          UpdaterClock& clockToUse)
    : juce::Thread ("SysexSender")
    , output (out)
    , data (block)
    , waitTime (wait)
    , packetSize (juce::jmax (1u, packet))
    , trailingBytes (trailing)
    , clock (clockToUse)
{
    startThread();
}

SysexSender::~SysexSender()
{
    stopThread (5000);
}

int SysexSender::pauseFor (int length, float wait)
{
    const auto byteTime = (int) ((float) length * 0.384f);
    return (int) ((float) byteTime + wait);
}

void SysexSender::run()
{
    finished = false;
    bytesSent = 0;

    auto remaining = (juce::int64) data.getSize() - trailingBytes;
    int offset = 0;
    const auto packet = (juce::int64) packetSize;
    const auto* bytes = static_cast<const juce::uint8*> (data.getData());

    while (remaining > 0)
    {
        // A short remainder joins the last packet: 1000 bytes in packets of 256 go out as 256, 256
        // and 488.
        const auto length = (remaining < packet || remaining - packet < packet) ? remaining : packet;

        if (sendBlock (bytes, offset, (int) length))
            break;

        remaining -= length;
        offset += (int) packetSize;
    }

    // Also set when a stop request ended the loop early.
    finished = true;
}

bool SysexSender::sendBlock (const juce::uint8* bytes, int offset, int length)
{
    output.sendMessageNow (juce::MidiMessage (bytes + offset, length, 0.0));
    clock.sleep (pauseFor (length, waitTime));
    bytesSent += (unsigned int) length;
    return threadShouldExit();
}
