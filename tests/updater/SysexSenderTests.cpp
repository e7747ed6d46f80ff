/*
 * Checks how SysexSender cuts a block into packets, how long it pauses after each one and how it
 * stops early. The sender runs by itself once constructed, so a test has to wait for isFinished or
 * for a first packet before it looks at the results. RecordingOutput keeps what was sent, and the
 * clock handed to the sender keeps or scales the pauses.
 */
#include "UpdaterTestSupport.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace updater_test;

namespace
{
class RecordingOutput : public UpdaterMidiOutput
{
public:
    juce::String getName() const override { return "recorder"; }
    void sendMessageNow (const juce::MidiMessage& m) override
    {
        std::lock_guard<std::mutex> g (mutex);
        packets.emplace_back (m.getRawData(), (size_t) m.getRawDataSize());
    }
    // Returns a copy made under the lock, so a test can walk it while the sender is still adding
    // packets.
    std::vector<juce::MemoryBlock> getPackets()
    {
        std::lock_guard<std::mutex> g (mutex);
        return packets;
    }

private:
    std::mutex mutex;
    std::vector<juce::MemoryBlock> packets;
};

// Bytes count up and wrap at 128, so byte 130 holds 2 and no value leaves the 7-bit range.
juce::MemoryBlock fileOf (int size)
{
    juce::MemoryBlock block ((size_t) size);
    for (int i = 0; i < size; ++i)
        static_cast<juce::uint8*> (block.getData())[i] = (juce::uint8) (i & 0x7F);
    return block;
}

// Gives up after 2000 sleeps of 1 ms and returns false, so a stuck sender fails the test's
// assertion.
bool waitFinished (SysexSender& sender)
{
    for (int i = 0; i < 2000 && ! sender.isFinished(); ++i)
        juce::Thread::sleep (1);
    return sender.isFinished();
}
} // namespace

struct PacingCase
{
    int size;
    unsigned int packet;
    int trailing;
    float wait;
    std::vector<int> packets;
    std::vector<double> pauses;
};

TEST (SysexSender, PacketsAndPausesFollowTheTable)
{
    // The last packet takes whatever is left once that is less than two packets: 1000 bytes minus
    // 2 trailing gives 998, sent as 256, 256 and 486. The pauses fit 0.384 ms a byte, rounded
    // down, plus the whole milliseconds of the wait: 486 bytes give 186, and a wait of 2.0 turns
    // 98 into 100.
    const std::vector<PacingCase> cases {
        { 300, 256, 0, 0.5f, { 300 }, { 115 } },
        { 512, 256, 0, 0.5f, { 256, 256 }, { 98, 98 } },
        { 600, 256, 0, 0.5f, { 256, 344 }, { 98, 132 } },
        { 1000, 256, 2, 0.5f, { 256, 256, 486 }, { 98, 98, 186 } },
        { 256, 256, 0, 2.0f, { 256 }, { 100 } },
        { 256, 256, 0, 0.02f, { 256 }, { 98 } },
        { 100, 32, 0, 0.082f, { 32, 32, 36 }, { 12, 12, 13 } },
        { 20, 256, 0, 0.5f, { 20 }, { 7 } },
        { 2, 256, 2, 0.5f, {}, {} },
        { 1, 256, 2, 0.5f, {}, {} },
        // A packet size of 0 is sent one byte at a time rather than never finishing.
        { 3, 0, 0, 0.5f, { 1, 1, 1 }, { 0, 0, 0 } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.size) + " bytes, packet " + juce::String (c.packet) + ", trailing " + juce::String (c.trailing));
        InstantClock clock;
        RecordingOutput output;
        const auto data = fileOf (c.size);
        SysexSender sender (output, data, c.wait, c.packet, c.trailing, clock);
        ASSERT_TRUE (waitFinished (sender));

        std::vector<int> sizes;
        int offset = 0;
        for (auto& p : output.getPackets())
        {
            sizes.push_back ((int) p.getSize());
            // The bytes go out as they stand in the file, continuing the stream.
            EXPECT_EQ (std::memcmp (p.getData(), static_cast<const char*> (data.getData()) + offset, p.getSize()), 0);
            offset += (int) p.getSize();
        }
        EXPECT_EQ (sizes, c.packets);
        EXPECT_EQ (clock.getSleeps(), c.pauses);
        // The count is what went out, never the trailing bytes: one byte with two trailing ones counts 0, not -1.
        EXPECT_EQ ((int) sender.getBytesSent(), std::accumulate (c.packets.begin(), c.packets.end(), 0));
    }
}

TEST (SysexSender, StopDuringAPauseEndsAfterThatPacket)
{
    ScaledClock clock (1.0);
    RecordingOutput output;
    const auto data = fileOf (2560);
    SysexSender sender (output, data, 3000.0f, 256, 0, clock); // a pause of about 3.1 s after each packet

    while (output.getPackets().empty())
        juce::Thread::sleep (1);

    const auto start = juce::Time::getMillisecondCounterHiRes();
    // The limit is longer than the 3.1 s pause, so a sender that slept it out would still end, and
    // the elapsed time would show it.
    sender.stopThread (4000);
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0); // the pause wakes at once
    EXPECT_TRUE (sender.isFinished());
    EXPECT_EQ (output.getPackets().size(), 1u);
    EXPECT_EQ (sender.getBytesSent(), 256u);
}
