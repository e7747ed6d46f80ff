// What the bank buttons ask of the engine: switching the instrument to a slot, and whether the hardware-bank mirror
// can give a slot's preset.
#include "ProcessorLinkSupport.h"

using namespace dizoda;
using namespace dizoda::test;

TEST (SlotSwitch, BankSelectAndProgramChangeOnTheInstrumentsChannel)
{
    struct Case
    {
        int slot, channelPreference;
        std::vector<std::vector<int>> expected;
    };

    const Case cases[] = {
        { 0, 0, { { 0xB0, 0, 0 }, { 0xB0, 32, 0 }, { 0xC0, 0 } } },
        { 255, 0, { { 0xB0, 0, 0 }, { 0xB0, 32, 1 }, { 0xC0, 127 } } },
        { 130, 3, { { 0xB3, 0, 0 }, { 0xB3, 32, 1 }, { 0xC3, 2 } } },
        { 256, 0, {} }, // no such slot: nothing goes out
        { -1, 0, {} },
    };

    for (const auto& c : cases)
    {
        Link link;
        link.processor->propertiesFile->setValue ("midi_channel_in", c.channelPreference);
        link.settle();
        link.instrument->clearReceived();

        link.processor->sendBankSelectAndProgramChange (c.slot);
        link.settle();

        EXPECT_EQ (link.receivedBytes(), c.expected) << c.slot;
    }
}

TEST (SlotSwitch, TheMirrorGivesASlotWhoseFileHoldsAWholePreset)
{
    Link link;
    auto& p = *link.processor;
    EXPECT_EQ (p.getHardwareSlotFile (7).getFileName(), "007.syx");
    EXPECT_EQ (p.getHardwareSlotFile (7).getParentDirectory(), p.getHardwareBankFolder());

    p.getHardwareBankFolder().createDirectory();
    const auto dump = link.instrument->makeStoredPresetDump (3);
    ASSERT_TRUE (p.getHardwareSlotFile (3).replaceWithData (dump.getRawData(), (size_t) dump.getRawDataSize()));
    ASSERT_TRUE (p.getHardwareSlotFile (4).replaceWithData (dump.getRawData(), 700)); // cut short

    EXPECT_TRUE (p.isSlotInHardwareMirror (3));
    EXPECT_FALSE (p.isSlotInHardwareMirror (4));
    EXPECT_FALSE (p.isSlotInHardwareMirror (5)); // no file
    EXPECT_FALSE (p.isSlotInHardwareMirror (256));
    EXPECT_FALSE (p.isSlotInHardwareMirror (-1));
}
