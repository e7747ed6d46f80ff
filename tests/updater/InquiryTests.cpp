/*
 * Checks how version texts become numbers, how identity replies are decoded, and how the MIDI
 * selector turns those replies into a detection result. The first tests call the free functions
 * directly with hand-built bytes. The others drive a selector against a simulated instrument,
 * changing its mode, version bytes or ports between inquiries and checking the result, the version
 * and the selected pair. A successful inquiry leaves its ports selected, so the order of calls
 * within a test matters.
 */
#include "UpdaterTestSupport.h"

#include <gtest/gtest.h>

using namespace updater_test;

// The number is major * 1000000 + minor * 10000 + patch * 100 + p, with 99 for a text that has no
// p number. So 1.3.2 gives 1030299 and ranks above 1.3.2p5 at 1030205. Missing or unreadable
// components count as 0, and a result too large for an int gives -1: 2147.48.36 would be
// 2147483699, above the limit of 2147483647.
TEST (VersionNumbers, TextToNumberAndBack)
{
    const std::vector<std::pair<juce::String, int>> toInt { { "1.1.0p0", 1010000 },
                                                            { "1.3.2", 1030299 },
                                                            { "1.1.0p12", 1010012 },
                                                            { "1.3.2p5", 1030205 },
                                                            { "", 99 },
                                                            { "Unknown", 99 },
                                                            { "2", 2000099 },
                                                            { "1.x.3", 1000399 },
                                                            { "2147.48.36", -1 },
                                                            { "2147.48.35p47", 2147483547 },
                                                            { "9999999999999.0.0", -1 } };
    for (auto& [text, number] : toInt)
        EXPECT_EQ (stringVersionToInt (text), number) << text;

    // The 99 disappears again on the way back. An empty or unknown version, which is stored as 99,
    // therefore returns as "0.0.0" and not as its original text.
    const std::vector<std::pair<int, juce::String>> toText { { 1030299, "1.3.2" }, { 1010003, "1.1.0p3" }, { 1030205, "1.3.2p5" }, { 99, "0.0.0" } };
    for (auto& [number, text] : toText)
        EXPECT_EQ (intVersionToString (number), text) << number;
}

// requested is the family asked for, which may differ from the one inside the reply. A reply can
// be accepted and still set no version; version and bootloader are then not compared.
struct ReplyCase
{
    const char* what;
    juce::uint16 requested;
    juce::MemoryBlock reply; // with F0 and F7
    bool accepted;
    bool setsVersion;
    juce::String version;
    bool bootloader;
};

TEST (IdentityReplies, DecodedByFamily)
{
    // The six bytes are two member bytes and four version bytes. Family 0006 reads a number from
    // the last two, low seven bits first: 104 + 7 * 128 = 1000, "10.0.0", while 1001 is already
    // read differently, as "1.0.1". There 0x48, 0x01 marks the bootloader, although as a number it
    // would be 200. Family 0008 uses the first two version bytes, 11 + 128 = 139, and also accepts
    // 000F as its bootloader. In 000B and 000C a 0x3F selects a short form whose one number is the
    // patch, before the marker in 000C and after it in 000B.
    const std::vector<ReplyCase> cases {
        { "0006 n=1000", 0x0006, identityReply (0x0006, { 0, 0, 0, 0, 1000 % 128, 1000 / 128 }), true, true, "10.0.0", false },
        { "0006 n=1001", 0x0006, identityReply (0x0006, { 0, 0, 0, 0, 1001 % 128, 1001 / 128 }), true, true, "1.0.1", false },
        { "0006 n=123", 0x0006, identityReply (0x0006, { 0, 0, 0, 0, 123, 0 }), true, true, "1.2.3", false },
        { "0006 bootloader", 0x0006, identityReply (0x0006, { 0, 0, 0, 0, 0x48, 0x01 }), true, true, "", true },
        { "0008 n=139", 0x0008, identityReply (0x0008, { 0, 0, 0x0B, 0x01, 0, 0 }), true, true, "1.3.9", false },
        { "0008 bootloader family 000F", 0x0008, identityReply (0x000F, { 0, 0, 0, 0, 0, 0 }), true, true, "", true },
        { "000B 1.0.7", 0x000B, identityReply (0x000B, { 0, 0, 0, 0, 0x3F, 7 }), true, true, "1.0.7", false },
        { "000B 1.3.0p2", 0x000B, identityReply (0x000B, { 0, 0, 2, 1, 3, 0 }), true, true, "1.3.0p2", false },
        { "000B member 00 01", 0x000B, identityReply (0x000B, { 0, 1, 5, 5, 5, 5 }), true, true, "", true },
        { "000B signature", 0x000B, identityReply (0x000B, { 0, 0, 0, 0, 0x64, 0 }), true, true, "", true },
        { "000C 1.0.5", 0x000C, identityReply (0x000C, { 0, 0, 0, 0, 5, 0x3F }), true, true, "1.0.5", false },
        { "000C 1.3.2", 0x000C, identityReply (0x000C, { 0, 0, 0, 1, 3, 2 }), true, true, "1.3.2", false },
        { "000C 1.3.2p5", 0x000C, identityReply (0x000C, { 0, 0, 5, 1, 3, 2 }), true, true, "1.3.2p5", false },
        { "000C member bytes not zero", 0x000C, identityReply (0x000C, { 1, 0, 0, 1, 3, 2 }), true, false, "", false },
        { "other family than requested", 0x000C, identityReply (0x000B, { 0, 0, 0, 1, 3, 2 }), false, false, "", false },
        { "another family entirely", 0x0042, identityReply (0x0042, { 0, 0, 0, 1, 3, 2 }), true, false, "", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The decoder expects the message without its F0 and F7: the pointer skips the first byte
        // and the length drops both, so a reply of 15 bytes is passed on as 13.
        const auto* d = static_cast<const juce::uint8*> (c.reply.getData()) + 1;
        const auto r = decodeIdentityReply (c.requested, d, (int) c.reply.getSize() - 2);
        EXPECT_EQ (r.accepted, c.accepted);
        EXPECT_EQ (r.setsVersion, c.setsVersion);
        if (c.setsVersion)
        {
            EXPECT_EQ (r.version, c.version);
            EXPECT_EQ (r.bootloader, c.bootloader);
        }
    }
}

TEST (IdentityReplies, ShortOrForeignRepliesAreNotRead)
{
    const auto whole = identityReply (0x000C, { 0, 0, 0, 1, 3, 2 });
    const auto* d = static_cast<const juce::uint8*> (whole.getData()) + 1;

    // Every length short of d12 is refused, and the decoder reads nothing past the length it is given
    // (each cut is copied into a buffer of its own so that the sanitizer sees any overread).
    for (int length = 0; length < 13; ++length)
    {
        // At length 0 the vector's data pointer may be null, so the decoder has to check the
        // length before it reads a byte.
        std::vector<juce::uint8> cut (d, d + length);
        EXPECT_FALSE (decodeIdentityReply (0x000C, cut.data(), (int) cut.size()).accepted) << length;
        EXPECT_FALSE (decodeIdentityReply (0x0008, cut.data(), (int) cut.size()).accepted) << length;
    }
    EXPECT_TRUE (decodeIdentityReply (0x000C, d, 13).accepted);

    auto wrongChannel = whole;
    // Index 2 counts from F0 and is the device ID byte of a universal SysEx message; index 5,
    // changed below, is the manufacturer byte. Each change is made on a copy, so the two refusals
    // have separate causes.
    static_cast<juce::uint8*> (wrongChannel.getData())[2] = 0x10;
    EXPECT_FALSE (decodeIdentityReply (0x000C, static_cast<const juce::uint8*> (wrongChannel.getData()) + 1, 13).accepted);
    auto wrongMaker = whole;
    static_cast<juce::uint8*> (wrongMaker.getData())[5] = 0x41;
    EXPECT_FALSE (decodeIdentityReply (0x000C, static_cast<const juce::uint8*> (wrongMaker.getData()) + 1, 13).accepted);
}

//==============================================================================
namespace
{
// Uses a selector of its own instead of the engine's static one, so no state passes between tests.
// The clock records its sleeps, which lets a test prove that no wait took place.
class Inquiry : public ::testing::Test
{
protected:
    std::shared_ptr<InstantClock> clock = std::make_shared<InstantClock>();
    MIDIPortsSelector selector;

    // Puts a new simulator behind the selector but leaves the selector's own state alone. A test
    // that calls it repeatedly has to reset the selector first, or the ports selected earlier
    // remain.
    std::shared_ptr<SimulatedInstrument> instrument (juce::uint16 family)
    {
        auto sim = std::make_shared<SimulatedInstrument> (family, clock);
        sim->otherInputs = { "Keyboard In" };
        sim->otherOutputs = { "Keyboard Out" };
        selector.setEnvironment (sim, clock, std::make_shared<DirectCaller>());
        return sim;
    }
};
} // namespace

struct ModelCase
{
    juce::uint16 family;
    std::vector<int> versionBytes;
    juce::String version;
};

TEST_F (Inquiry, EveryModelInNormalAndBootloaderState)
{
    for (auto& model : std::vector<ModelCase> { { 0x0006, { 0, 0, 123, 0 }, "1.2.3" },
                                                { 0x0008, { 0x0B, 0x01, 0, 0 }, "1.3.9" },
                                                { 0x000B, { 2, 1, 3, 0 }, "1.3.0p2" },
                                                { 0x000C, { 0, 1, 3, 2 }, "1.3.2" } })
    {
        SCOPED_TRACE (juce::String::toHexString ((int) model.family).toStdString());
        selector.reset();
        auto sim = instrument (model.family);
        sim->setVersionBytes (model.versionBytes);

        EXPECT_EQ (selector.processMIDIDeviceInquiry (model.family, false, 1000), MIDIPortsSelector::deviceDetected);
        EXPECT_EQ (selector.getVersion(), model.version);
        EXPECT_FALSE (selector.isBootloader());
        // The answering pair is now the selection.
        EXPECT_EQ (selector.getSelectedInputName(), "Dizoda MIDI 1");
        EXPECT_EQ (selector.getSelectedOutputName(), "Dizoda MIDI 1");
        EXPECT_EQ (selector.checkMIDIPorts(), MIDIPortsSelector::deviceDetected);

        sim->setMode (SimulatedInstrument::Mode::bootloader);
        // The first inquiry selected the instrument's ports, so this one starts from a named pair
        // and no longer from "Auto".
        EXPECT_EQ (selector.processMIDIDeviceInquiry (model.family, false, 1000), MIDIPortsSelector::bootloaderDetected);
        EXPECT_TRUE (selector.isBootloader());
        // Family 000C is recognised as a bootloader by unanswered follow-up inquiries and not by
        // its identity reply, so the empty version of the other families is not required of it.
        if (model.family != 0x000C)
        {
            EXPECT_EQ (selector.getVersion(), "");
        }
    }
}

TEST_F (Inquiry, SilentPortsAndNoPorts)
{
    auto sim = instrument (0x000C);
    sim->setMode (SimulatedInstrument::Mode::silent);
    EXPECT_EQ (selector.processMIDIDeviceInquiry (0x000C, false, 1000), MIDIPortsSelector::noDevice);
    EXPECT_EQ (selector.getVersion(), "Unknown");
    EXPECT_EQ (selector.getSelectedOutputName(), "Auto");
    EXPECT_EQ (selector.checkMIDIPorts(), MIDIPortsSelector::noDevice);

    // No inputs at all: "no device" at once, nothing sent.
    sim->otherInputs.clear();
    // With the other input gone too, the input list is empty although "Keyboard Out" is still
    // there. The missing inputs alone must end the inquiry, and the unchanged number of sleeps
    // shows that it waited for nothing.
    sim->setUnplugged (true);
    const auto before = clock->getSleeps().size();
    EXPECT_EQ (selector.processMIDIDeviceInquiry (0x000C, false, 1000), MIDIPortsSelector::noDevice);
    EXPECT_EQ (clock->getSleeps().size(), before);
}

TEST_F (Inquiry, LateReplyIsNotCreditedToTheNextOutput)
{
    // The instrument answers only after its wait has passed; the next output asked belongs to a silent device.
    auto sim = instrument (0x000C);
    sim->setLateReplies (true);

    EXPECT_EQ (selector.sendDeviceInquiryRequest ("Dizoda MIDI 1", 1000), MIDIPortsSelector::noDevice);
    // The late reply arrives while the next output is being opened: it does not make that output the instrument's.
    EXPECT_EQ (selector.sendDeviceInquiryRequest ("Keyboard Out", 1000), MIDIPortsSelector::noDevice);
    EXPECT_EQ (selector.getSelectedOutputName(), "Auto");
}

TEST_F (Inquiry, TruncatedReplyCountsAsNone)
{
    auto sim = instrument (0x000C);
    // Nine bytes are fewer than the decoder needs, so the instrument counts as silent even though
    // it answered.
    sim->setReplyTruncatedTo (9);
    EXPECT_EQ (selector.processMIDIDeviceInquiry (0x000C, false, 1000), MIDIPortsSelector::noDevice);
    EXPECT_EQ (selector.getVersion(), "Unknown");
}

TEST_F (Inquiry, Family000CPanelModeNeedsVersionAndFreshReply)
{
    auto sim = instrument (0x000C);

    // 1.0.9: no panel-state request is sent.
    sim->setVersionBytes ({ 0, 1, 0, 9 });
    sim->setPanelStateByte (1);
    EXPECT_EQ (selector.processMIDIDeviceInquiry (0x000C, true, 1000), MIDIPortsSelector::deviceDetected);
    // These four bytes begin the panel-state request. Byte 1 is already set as the panel state, so
    // a request sent to version 1.0.9 would have changed the result above as well.
    EXPECT_EQ (sim->countMessagesStartingWith ({ 0xF0, 0x04, 0x0C, 0x31 }), 0);

    // 1.1.0 with the panel erased or receiving: panel mode.
    sim->setVersionBytes ({ 0, 1, 1, 0 });
    for (int byte : { 1, 2 })
    {
        sim->setPanelStateByte (byte);
        EXPECT_EQ (selector.processMIDIDeviceInquiry (0x000C, true, 1000), MIDIPortsSelector::panelModeDetected) << byte;
    }
    sim->setPanelStateByte (0);
    EXPECT_EQ (selector.processMIDIDeviceInquiry (0x000C, true, 1000), MIDIPortsSelector::deviceDetected);

    // A panel that stops answering does not keep reporting its last state.
    sim->setPanelStateByte (1);
    EXPECT_EQ (selector.getPanelState(), MIDIPortsSelector::panelErased);
    sim->setPanelStateByte (-1);
    EXPECT_EQ (selector.getPanelState(), MIDIPortsSelector::noDevice);

    // Pairs each state byte with the numeric value of the selector's result. Bytes 0 and 4 share
    // result 5, and 6 stands for a byte without a meaning of its own. Because plain numbers are
    // compared, renumbering the results would fail here.
    const std::vector<std::pair<int, int>> mapping { { 0, 5 }, { 4, 5 }, { 1, 6 }, { 2, 7 }, { 3, 8 }, { 5, 9 }, { 6, 1 } };
    for (auto& [byte, result] : mapping)
    {
        sim->setPanelStateByte (byte);
        EXPECT_EQ (selector.getPanelState(), result) << byte;
    }
}

TEST_F (Inquiry, Family000CBootloaderOnlyWhileTheInstrumentStillAnswers)
{
    auto sim = instrument (0x000C);
    sim->setMode (SimulatedInstrument::Mode::bootloader);
    EXPECT_EQ (selector.processMIDIDeviceInquiry (0x000C, false, 1000), MIDIPortsSelector::bootloaderDetected);
    // The instrument answers the identity request but none of the five alternative inquiries that
    // follow; that silence is what marks the bootloader.
    EXPECT_EQ (sim->countMessagesStartingWith ({ 0xF0, 0x04, 0x0C, 0x16, 0x01 }), 5);

    // The instrument answers the identity request and then falls silent: five unanswered alternative
    // inquiries are then no bootloader.
    sim->setMode (SimulatedInstrument::Mode::normal);
    // The callback is stored inside the simulator, so it captures the pointer by reference: a copy
    // would make the simulator own itself and never be freed. It must therefore not run after this
    // test's local pointer is gone.
    sim->setAfterIdentityReply ([&sim]
                                { sim->setMode (SimulatedInstrument::Mode::silent); });
    // As in the real bootloader case, all alternative inquiries go unanswered. What differs is
    // that the instrument no longer answers at all, and that has to win.
    EXPECT_EQ (selector.processMIDIDeviceInquiry (0x000C, false, 1000), MIDIPortsSelector::noDevice);

    // Or it goes away altogether.
    sim->setMode (SimulatedInstrument::Mode::normal);
    sim->setAfterIdentityReply ([&sim]
                                { sim->setUnplugged (true); });
    EXPECT_EQ (selector.processMIDIDeviceInquiry (0x000C, false, 1000), MIDIPortsSelector::noDevice);
}

TEST_F (Inquiry, SelectionByNameAndIndex)
{
    auto sim = instrument (0x000C);
    EXPECT_TRUE (selector.selectMidiInputByName ("Dizoda MIDI 1"));
    EXPECT_FALSE (selector.selectMidiInputByName ("Nowhere"));
    EXPECT_EQ (selector.getSelectedInputName(), "Dizoda MIDI 1");
    // Indexes count from 1 here: with two outputs, 1 is "Keyboard Out", 2 is the instrument, and 0
    // and 3 are refused. A refused name or index leaves the earlier selection as it was.
    EXPECT_TRUE (selector.selectMidiOutputByIndex (1));
    EXPECT_EQ (selector.getSelectedOutputName(), "Keyboard Out");
    EXPECT_FALSE (selector.selectMidiOutputByIndex (0));
    EXPECT_FALSE (selector.selectMidiOutputByIndex (3));
    EXPECT_EQ (selector.getSelectedOutputName(), "Keyboard Out");
    EXPECT_TRUE (selector.selectMidiOutputByIndex (2));
    EXPECT_EQ (selector.checkMIDIPorts(), MIDIPortsSelector::deviceDetected);

    // Unplugging (or a shifted list) breaks the check.
    sim->setUnplugged (true);
    EXPECT_EQ (selector.checkMIDIPorts(), MIDIPortsSelector::noDevice);
    sim->setUnplugged (false);
    // "Auto" is accepted as a name although no port is called that, but it leaves the pair
    // incomplete, and the check needs a real port on both sides.
    EXPECT_TRUE (selector.selectMidiInputByName ("Auto"));
    EXPECT_EQ (selector.checkMIDIPorts(), MIDIPortsSelector::noDevice);

    // A named pair is asked directly.
    EXPECT_TRUE (selector.selectMidiInputByName ("Dizoda MIDI 1"));
    EXPECT_EQ (selector.processMIDIDeviceInquiry (0x000C, false, 1000), MIDIPortsSelector::deviceDetected);
    EXPECT_TRUE (selector.selectMidiOutputByName ("Keyboard Out"));
    // With both ports named there is no scan of the others: the instrument would answer on its own
    // output, yet the silent one that was chosen decides the result.
    EXPECT_EQ (selector.processMIDIDeviceInquiry (0x000C, false, 1000), MIDIPortsSelector::noDevice);
}

TEST_F (Inquiry, StopRequestEndsAPollAtOnce)
{
    // Runs at real speed so that the 10 s wait really lasts and there is something to interrupt.
    auto realClock = std::make_shared<ScaledClock> (1.0);
    auto sim = std::make_shared<SimulatedInstrument> (0x000C, realClock);
    sim->setMode (SimulatedInstrument::Mode::silent);
    selector.setEnvironment (sim, realClock, std::make_shared<DirectCaller>());

    // Written by the polling thread and read by this one. The initial -1 shows up in the final
    // check if the poll never delivered a result.
    std::atomic<int> result { -1 };
    // Runs the inquiry on a JUCE thread of its own. The inquiry is not told about the thread or
    // given a flag, so the stop request can reach it only through the exit signal of the thread it
    // runs on.
    struct Poller : juce::Thread
    {
        Poller (MIDIPortsSelector& s, std::atomic<int>& r)
            : juce::Thread ("poller"), selector (s), result (r) {}
        void run() override { result = selector.processMIDIDeviceInquiry (0x000C, false, 10000); }
        MIDIPortsSelector& selector;
        std::atomic<int>& result;
    } poller (selector, result);

    poller.startThread();
    juce::Thread::sleep (50);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    poller.signalThreadShouldExit();
    ASSERT_TRUE (poller.waitForThreadToExit (500));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0); // the 10 s wait wakes at once
    // An interrupted poll has its own result: noDevice would claim that the instrument was asked
    // in full and did not answer.
    EXPECT_EQ (result.load(), MIDIPortsSelector::noResult);
}
