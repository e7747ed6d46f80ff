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

TEST (SlotSwitch, TheMirrorGivesASlotOnlyWhenItHoldsAllOfThem)
{
    Link link;
    auto& p = *link.processor;
    EXPECT_EQ (p.getHardwareSlotFile (7).getFileName(), "007.syx");
    EXPECT_EQ (p.getHardwareSlotFile (7).getParentDirectory(), p.getHardwareBankFolder());

    p.getHardwareBankFolder().createDirectory();
    for (int slot = 0; slot < 255; ++slot)
        ASSERT_TRUE (p.getHardwareSlotFile (slot).replaceWithData ("x", 1));

    EXPECT_FALSE (p.isSlotInHardwareMirror (3)); // slot 255's file is missing: the mirror is not whole
    ASSERT_TRUE (p.getHardwareSlotFile (255).replaceWithData ("x", 1));
    EXPECT_TRUE (p.isSlotInHardwareMirror (3));
    EXPECT_TRUE (p.isSlotInHardwareMirror (255));
    EXPECT_FALSE (p.isSlotInHardwareMirror (256));
    EXPECT_FALSE (p.isSlotInHardwareMirror (-1));
}
