// The processor and the simulated instrument, end to end: the editor's requests, the instrument's answers, host
// changes going out and instrument changes coming in.
#include "AbletonVSTAutomationLoopFixer.h"
#include "DataFolder.h"
#include "InstrumentProtocol.h"
#include "ParameterRows.h"
#include "PipeConnection.h"
#include "ProcessorLinkSupport.h"
#include "StandInHandler.h"
#include "support/HandlerProcess.h"

#include <thread>

using namespace dizoda;
using namespace dizoda::test;

namespace
{
constexpr int filterCutoff = 98, cutoffField = 125;
} // namespace

TEST (ProcessorLink, FullRoundTrip)
{
    Link link;

    // Both keys empty: the ports holding "Dizoda" were found, opened and remembered.
    EXPECT_EQ (link.pref ("DefaultMidiInput"), "Dizoda");
    EXPECT_EQ (link.pref ("DefaultMidiOutput"), "Dizoda");

    // The editor asks for the edit buffer; every host parameter then holds the instrument's preset.
    link.processor->requestPanelSound();
    link.settle();
    const auto instrumentPreset = link.instrument->getEditBuffer();

    {
        const juce::ScopedLock sl (link.processor->presetLock);
        EXPECT_EQ (link.processor->presetReader->getPresetName(), instrumentPreset.getPresetName());

        for (int field = 14; field < SysexReader::numPresetFields; ++field)
            ASSERT_EQ (link.processor->presetReader->preset[field], instrumentPreset.preset[field]) << "field " << field;
    }

    for (int id = 1; id < 191; ++id)
    {
        const auto* row = ParameterRows::get().find (id);

        if (row->structureId < 14)
            continue;

        // The host's value, read back in the parameter's own terms, is the instrument's field.
        const float x = link.processor->getParameter (id);
        const int native = row->type == ParameterRow::Type::floating ? juce::roundToInt (x * 16383.0f)
                                                                     : juce::roundToInt (link.processor->parametersManager.convertFrom01 (id, x));
        EXPECT_EQ (native, instrumentPreset.preset[row->structureId]) << "parameter " << id;
    }

    // Loading the answer sent nothing back: the instrument got the request only.
    EXPECT_EQ (link.instrument->getNumReceived(), 1);

    // A host change goes out and the instrument's edit buffer follows.
    link.processor->setParameter (filterCutoff, 0.5f);
    ASSERT_TRUE (link.instrument->waitForReceived (2));
    link.settle();
    EXPECT_EQ (link.instrument->getEditBufferField (cutoffField), 8191);

    // A knob turned on the instrument reaches the host inside a gesture and is not echoed.
    link.host_.clear();
    link.instrument->turnKnobNrpn (3, 115, 127, 127);
    link.settle();
    EXPECT_FLOAT_EQ (link.processor->getParameter (filterCutoff), 1.0f);
    const auto changes = link.host_.changesOf (filterCutoff);
    ASSERT_EQ (changes.size(), 1u);
    EXPECT_FLOAT_EQ (changes[0].second, 1.0f);
    EXPECT_EQ (link.host_.getGestures(), juce::StringArray ("begin 98"));
    EXPECT_TRUE (pumpUntil ([&]
                            { return link.host_.getGestures().size() == 2; },
                            2000));
    EXPECT_EQ (link.host_.getGestures()[1], "end 98");
    EXPECT_EQ (link.instrument->getNumReceived(), 2);
}

TEST (ProcessorLink, GoldenBytesOfTheParameterSetter)
{
    struct Case
    {
        HostKind host;
        int index;
        float before, value;
        const char* expected; // "" = nothing goes out
    };

    const Case cases[] = {
        { HostKind::other, filterCutoff, 0.0f, 1.0f, "F0 04 0C 37 01 03 73 7F 7F F7" },
        { HostKind::other, filterCutoff, 0.0f, 0.5f, "F0 04 0C 37 01 03 73 3F 7F F7" },
        { HostKind::other, 4, 0.0f, 0.5f, "F0 04 0C 37 01 03 15 00 03 F7" }, // Arp Range 0..6
        { HostKind::logic, 4, 0.0f, 0.5f, "F0 04 0C 37 01 03 15 00 03 F7" },
        { HostKind::other, 159, 0.0f, 1.0f / 94.0f, "F0 04 0C 37 01 04 30 00 01 F7" }, // Seq Mod Dest
        { HostKind::other, 97, 0.0f, 0.5f, "F0 04 0C 37 01 03 72 00 01 F7" }, // bool
        { HostKind::other, 97, 1.0f, 0.49f, "F0 04 0C 37 01 03 72 00 00 F7" },
        { HostKind::other, filterCutoff, 0.0f, 7.0f, "F0 04 0C 37 01 03 73 7F 7F F7" }, // limited to 0..1
        { HostKind::other, 187, 0.0f, 0.5f, "" }, // Ext_Pitch_Map: no NRPN number, nothing to send
        { HostKind::other, 190, 0.0f, 1.0f, "" }, // Ext_Gate_Invert
        { HostKind::other, filterCutoff, 0.25f, 0.25f, "" }, // unchanged
    };

    Link otherHost (HostKind::other);
    Link logic (HostKind::logic);

    for (const auto& c : cases)
    {
        auto& link = c.host == HostKind::logic ? logic : otherHost;
        link.processor->setParameter (c.index, c.before);
        link.settle();
        link.instrument->clearReceived();
        link.processor->parametersChanged = false;

        link.processor->setParameter (c.index, c.value);
        link.settle();

        const auto sent = link.receivedBytes();
        if (juce::String (c.expected).isEmpty())
        {
            EXPECT_TRUE (sent.empty()) << c.index;
        }
        else
        {
            ASSERT_EQ (sent.size(), 1u) << c.index;
            EXPECT_EQ (sent[0], hexBytes (c.expected)) << c.index;
        }

        EXPECT_EQ (link.processor->parametersChanged.load(), c.before != c.value) << c.index;
    }
}

TEST (ProcessorLink, SequenceRangeSendsTheSequenceDump)
{
    Link link;
    link.processor->setParameter (191, 0.5f);
    ASSERT_TRUE (link.instrument->waitForReceived (1));
    link.settle();
    const auto sent = link.receivedBytes();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].size(), 414u);
    EXPECT_EQ (link.instrument->getEditBuffer().arpeg.firstStep, 31);
}

TEST (ProcessorLink, ChannelMessagesAndRequestsGoOutAsTheInstrumentReadsThem)
{
    Link link;
    auto& p = *link.processor;

    struct Case
    {
        const char* channelPreference; // nullptr = key removed
        int channel;
    };

    for (const auto& c : { Case { "15", 16 }, Case { "16", 16 }, Case { nullptr, 1 }, Case { "0", 1 } })
    {
        if (c.channelPreference != nullptr)
            p.propertiesFile->setValue ("midi_channel_in", c.channelPreference);
        else
            p.propertiesFile->removeValue ("midi_channel_in");

        link.instrument->clearReceived();
        p.setSelectedParameter (3, 115);
        p.sendValueToOnOffMSB (0, 1.0f);
        link.settle();
        const auto got = link.instrument->getReceived();
        ASSERT_EQ (got.size(), 4u);
        EXPECT_EQ (got[0].getChannel(), c.channel);
        EXPECT_EQ (got[0].getControllerNumber(), 99);
        EXPECT_EQ (got[1].getControllerNumber(), 98);
        EXPECT_EQ (got[1].getControllerValue(), 115);
        EXPECT_EQ (got[2].getControllerNumber(), 6);
        EXPECT_EQ (got[3].getControllerNumber(), 38);
        EXPECT_EQ (got[3].getControllerValue(), 1);
    }

    p.propertiesFile->setValue ("sysex_id", 5);
    link.instrument->setBehaviour (SimulatedInstrument::Behaviour::silent);
    link.instrument->clearReceived();
    p.requestPreset (200);
    p.requestPanelSound();
    p.requestNrpnParameter (6, 32);
    {
        const juce::ScopedLock sl (p.ccMappingLock);
        p.ccMapping.removeAllProperties (nullptr);
        p.ccMapping.setProperty ("74", "Filter Cutoff", nullptr);
        p.ccMapping.setProperty ("71", "", nullptr);
    }
    p.sendCCMappingToHardware();
    p.cancellGet();
    link.settle();

    const auto sent = link.receivedBytes();
    ASSERT_EQ (sent.size(), 5u);
    EXPECT_EQ (sent[0], hexBytes ("F0 04 0C 06 01 01 48 00 00 00 00 00 00 00 00 00 F7"));
    EXPECT_EQ (sent[1], hexBytes ("F0 04 0C 06 00 00 00 00 00 00 00 00 00 00 00 05 F7"));
    EXPECT_EQ (sent[2], hexBytes ("F0 04 0C 06 09 06 20 00 00 00 00 00 00 00 60 05 F7"));
    EXPECT_EQ (sent[3], hexBytes ("F0 04 0C 18 00 00 00 00 00 00 00 00 00 00 01 05 4a 00 63 47 00 01 F7"));
    EXPECT_EQ (sent[4], hexBytes ("F0 04 0C 35 F7"));
}

//==============================================================================
TEST (ProcessorLink, IncomingDispatchTable)
{
    Link link;
    link.attachEditor();
    auto& p = *link.processor;
    auto& instrument = *link.instrument;

    auto presetName = [&]
    {
        const juce::ScopedLock sl (p.presetLock);
        return p.presetReader->getPresetName();
    };

    // 756-byte edit buffer: loaded. 755 bytes: ignored.
    instrument.setEditBuffer (instrument.getStoredPreset (7));
    auto dump = instrument.makeEditBufferDump();
    std::vector<juce::uint8> shortDump (dump.getRawData(), dump.getRawData() + 754);
    shortDump.push_back (0xf7);
    p.handleIncomingMidiMessage (nullptr, juce::MidiMessage (shortDump.data(), (int) shortDump.size()));
    EXPECT_NE (presetName(), "Slot 007");
    EXPECT_FALSE (p.sysexReceived.load());
    p.handleIncomingMidiMessage (nullptr, dump);
    EXPECT_EQ (presetName(), "Slot 007");
    EXPECT_EQ (link.pref ("HardwareIsConnected"), "1");
    EXPECT_EQ (link.librarian.seen.load(), 2);

    // Globals of the wrong length are recorded and do not mark the instrument connected.
    p.propertiesFile->setValue ("HardwareIsConnected", false);
    std::vector<juce::uint8> longGlobals (830, 0);
    longGlobals[0] = 0xf0;
    longGlobals[1] = 0x04;
    longGlobals[2] = 0x0c;
    longGlobals[3] = 0x07;
    longGlobals.back() = 0xf7;
    p.handleIncomingMidiMessage (nullptr, juce::MidiMessage (longGlobals.data(), (int) longGlobals.size()));
    EXPECT_EQ (link.pref ("FirmwareVersion"), "Invalid sysex: 830");
    EXPECT_EQ (link.pref ("HardwareIsConnected"), "0");

    // 828-byte globals: stored, version and slot decoded, the bank-on request follows.
    instrument.setFirmwareVersion (1, 1, 0);
    instrument.setCurrentSlot (37);
    instrument.setGlobalWord (SimulatedInstrument::receiveChannelWord, 3); // midi_channel_in
    instrument.setSysexId (2);
    instrument.setBehaviour (SimulatedInstrument::Behaviour::silent);
    instrument.clearReceived();
    p.handleIncomingMidiMessage (nullptr, instrument.makeGlobalsDump());
    link.settle();
    EXPECT_EQ (link.pref ("FirmwareVersion"), "1.1.0");
    EXPECT_EQ (link.pref ("HardwareIsConnected"), "1");
    EXPECT_EQ (link.pref ("midi_channel_in"), "3");
    EXPECT_EQ (p.currentPreset.load(), 37);
    EXPECT_FLOAT_EQ (p.parametersManager.getValue (194), 2.0f);
    EXPECT_EQ (link.librarian.activeRow.load(), 37);
    ASSERT_EQ (link.receivedBytes().size(), 1u);
    EXPECT_EQ (link.receivedBytes()[0], hexBytes ("F0 04 0C 06 09 06 20 00 00 00 00 00 00 00 60 02 F7"));

    // A slot number the instrument cannot have is not taken.
    instrument.setGlobalWord (2, 1234);
    p.handleIncomingMidiMessage (nullptr, instrument.makeGlobalsDump());
    EXPECT_EQ (p.currentPreset.load(), 37);

    // One global: the setting and, for the external maps, the preset field.
    p.handleIncomingMidiMessage (nullptr, sysexOf (hexBytes ("F0 04 0C 23 37 00 05 00 F7")));
    EXPECT_EQ (link.pref ("ext_pitch_map"), "5");
    {
        const juce::ScopedLock sl (p.presetLock);
        EXPECT_EQ (p.presetReader->preset[179], 5);
    }

    // CC map: 120 is never mapped; the page is told.
    p.handleIncomingMidiMessage (nullptr, sysexOf (hexBytes ("F0 04 0C 18 00 00 00 00 00 00 00 00 00 00 01 00 4a 00 63 47 00 01 78 00 05 F7")));
    {
        const juce::ScopedLock sl (p.ccMappingLock);
        EXPECT_EQ (p.ccMapping["74"].toString(), "Filter Cutoff");
        EXPECT_TRUE (p.ccMapping.hasProperty ("71"));
        EXPECT_EQ (p.ccMapping["71"].toString(), "");
        EXPECT_FALSE (p.ccMapping.hasProperty ("120"));
    }
    EXPECT_TRUE (link.pref ("CCMAPPING").contains ("Filter Cutoff"));
    EXPECT_TRUE (link.editor.mappingReceived.load());

    // Selected parameter: a known NRPN selects its row, an unknown one keeps the last.
    p.handleIncomingMidiMessage (nullptr, sysexOf (hexBytes ("F0 04 0C 32 03 73 F7")));
    EXPECT_EQ (p.currentNrpnID.load(), filterCutoff);
    p.handleIncomingMidiMessage (nullptr, sysexOf (hexBytes ("F0 04 0C 32 7F 7F F7")));
    EXPECT_EQ (p.currentNrpnID.load(), filterCutoff);

    // Preset report: followed in the librarian; a slot out of range is ignored.
    p.handleIncomingMidiMessage (nullptr, sysexOf (hexBytes ("F0 04 0C 36 01 05 F7")));
    EXPECT_EQ (p.currentPreset.load(), 133);
    EXPECT_EQ (link.librarian.loadedSlot.load(), 133);
    p.handleIncomingMidiMessage (nullptr, sysexOf (hexBytes ("F0 04 0C 36 7F 7F F7")));
    EXPECT_EQ (p.currentPreset.load(), 133);

    // A sequence dump: the range reaches the host, the sequencer page is told.
    auto withSequence = instrument.getEditBuffer();
    withSequence.arpeg.firstStep = 4;
    withSequence.arpeg.lastStep = 20;
    instrument.setEditBuffer (withSequence);
    p.handleIncomingMidiMessage (nullptr, instrument.makeSequenceDump());
    EXPECT_FLOAT_EQ (p.getParameter (191), 4.0f / 63.0f);
    EXPECT_FLOAT_EQ (p.getParameter (192), 20.0f / 63.0f);
    EXPECT_EQ (p.sequence.lastStep, 20);
    {
        const std::lock_guard<std::mutex> g (link.editor.lock);
        EXPECT_NE (std::find (link.editor.commands.begin(), link.editor.commands.end(), 105), link.editor.commands.end());
    }
}

TEST (ProcessorLink, StoredPresetDumpsFillTheMirror)
{
    Link link;
    link.attachEditor();
    auto& p = *link.processor;
    const auto bank = link.home.folder.getChildFile (".config/Zelk Music Inc./Dizoda/Hardware bank");

    // Slot 5 while a program change is settling: the mirror is written, nothing loads.
    p.programChangeSettled = false;
    p.handleIncomingMidiMessage (nullptr, link.instrument->makeStoredPresetDump (5));
    EXPECT_EQ (bank.getChildFile ("005.syx").getSize(), 756);
    EXPECT_EQ (p.currentPreset.load(), -1);

    // Settled: loaded, and a name that differs from the mirror's copy warns about the sync.
    p.programChangeSettled = true;
    link.librarian.mirrorNames[5] = "Something Else";
    p.handleIncomingMidiMessage (nullptr, link.instrument->makeStoredPresetDump (5));
    EXPECT_EQ (p.currentPreset.load(), 5);
    EXPECT_EQ (link.librarian.activeRow.load(), 5);
    EXPECT_EQ (link.librarian.getCommands(), (std::vector<int> { 205, 201 }));

    // A slot the instrument cannot have leaves no stray file.
    std::vector<int> dump;
    const auto good = link.instrument->makeStoredPresetDump (5);
    for (int i = 0; i < good.getRawDataSize(); ++i)
        dump.push_back (good.getRawData()[i]);
    dump[5] = 0x09;
    dump[6] = 0x52; // 9 * 128 + 82 = 1234
    p.handleIncomingMidiMessage (nullptr, sysexOf (dump));
    EXPECT_FALSE (bank.getChildFile ("1234.syx").exists());
    EXPECT_EQ (bank.getNumberOfChildFiles (juce::File::findFiles), 1);
    EXPECT_EQ (p.currentPreset.load(), 5);
}

TEST (ProcessorLink, InactiveInstanceAndKeyboardController)
{
    Link link;
    link.attachEditor();
    auto& p = *link.processor;

    const auto keysIn = link.layer->addInput ("Keys");
    p.rescanMidiPorts();
    ASSERT_TRUE (p.openMidiIn ("Keys", true, 2));
    EXPECT_EQ (link.pref ("KbControllerInput"), "Keys");

    // The keyboard controller's traffic, even an edit-buffer dump, goes to the instrument unparsed.
    auto other = link.instrument->getStoredPreset (9);
    SysexReader before;
    {
        const juce::ScopedLock sl (p.presetLock);
        before = *p.presetReader;
    }
    link.instrument->setBehaviour (SimulatedInstrument::Behaviour::silent);
    link.instrument->clearReceived();
    link.instrument->setEditBuffer (other);
    const auto dump = link.instrument->makeEditBufferDump();
    ASSERT_TRUE (link.layer->inject (keysIn, dump));
    link.settle();
    ASSERT_EQ (link.instrument->getNumReceived(), 1);
    EXPECT_EQ (link.instrument->getReceived()[0].getRawDataSize(), 756);
    {
        const juce::ScopedLock sl (p.presetLock);
        EXPECT_EQ (p.presetReader->getPresetName(), before.getPresetName());
    }
    EXPECT_EQ (link.editor.ledFlashes.load(), 0);
    EXPECT_EQ (link.librarian.seen.load(), 0);

    // An inactive instance ignores everything and sends nothing.
    p.pluginInstanceIsActive = false;
    p.handleIncomingMidiMessage (nullptr, dump);
    p.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 74, 3));
    p.requestPanelSound();
    link.settle();
    EXPECT_EQ (link.librarian.seen.load(), 0);
    EXPECT_EQ (link.instrument->getNumReceived(), 1);
    EXPECT_FALSE (p.openMidiOut ("Dizoda", true));
}

//==============================================================================
TEST (ProcessorLink, ChannelMessageTable)
{
    struct Step
    {
        std::vector<std::pair<int, int>> controllers; // controller, value
        int parameter;
        std::vector<float> delivered; // values the host hears for that parameter
    };

    const Step steps[] = {
        { { { 99, 3 }, { 98, 115 }, { 6, 127 }, { 38, 127 } }, filterCutoff, { 1.0f } },
        // Stepped: the CC 6 delivers nothing, the value comes whole with CC 38.
        { { { 99, 3 }, { 98, 21 }, { 6, 0 }, { 38, 4 } }, 4, { 4.0f / 6.0f } },
        // Mapped controllers: plain, and a ratio step; past the range the host gets 1.
        { { { 74, 64 } }, filterCutoff, { 64.0f / 127.0f } },
        { { { 85, 84 } }, 18, { 1.0f } },
        { { { 85, 42 } }, 18, { 0.5f } },
        { { { 85, 127 } }, 18, { 1.0f } },
        // Unmapped controller, data entry before any selection: nothing.
        { { { 75, 10 } }, filterCutoff, {} },
        { { { 6, 5 }, { 38, 7 } }, filterCutoff, {} },
    };

    Link link;
    auto& p = *link.processor;
    {
        const juce::ScopedLock sl (p.ccMappingLock);
        p.ccMapping.setProperty ("74", "Filter Cutoff", nullptr);
        p.ccMapping.setProperty ("85", "Glide Type", nullptr);
    }

    for (size_t i = 0; i < std::size (steps); ++i)
    {
        p.currentNrpnID = 0;
        p.setParameter (steps[i].parameter, 0.25f);
        link.settle();
        link.instrument->clearReceived();
        link.host_.clear();

        for (auto [c, v] : steps[i].controllers)
            p.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, c, v));

        const auto changes = link.host_.changesOf (steps[i].parameter);
        ASSERT_EQ (changes.size(), steps[i].delivered.size()) << "step " << i;

        for (size_t k = 0; k < changes.size(); ++k)
            EXPECT_NEAR (changes[k].second, steps[i].delivered[k], 1.0e-6) << "step " << i;

        link.settle();
        EXPECT_EQ (link.instrument->getNumReceived(), 0) << "step " << i; // nothing echoed
    }
}

TEST (ProcessorLink, OctavesIgnoreAResetZeroAndBankNumClearsTheSlot)
{
    Link link;
    auto& p = *link.processor;
    auto cc = [&] (int c, int v)
    { p.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, c, v)); };

    // Osc1 Octave (NRPN 3/95) at 2: an incoming 0 is ignored; at 1 it is taken.
    p.setParameter (78, 2.0f / 3.0f);
    link.host_.clear();
    cc (99, 3);
    cc (98, 95);
    cc (6, 0);
    cc (38, 0);
    EXPECT_TRUE (link.host_.changesOf (78).empty());
    p.setParameter (78, 1.0f / 3.0f);
    link.host_.clear();
    cc (38, 0);
    ASSERT_EQ (link.host_.changesOf (78).size(), 1u);
    EXPECT_FLOAT_EQ (link.host_.changesOf (78)[0].second, 0.0f);

    // BankNum by data entry: the slot is no longer known and Bank On goes off (and out).
    p.currentPreset = 17;
    p.setParameter (193, 1.0f);
    link.settle();
    link.instrument->clearReceived();
    cc (99, 6);
    cc (98, 33);
    cc (38, 3);
    link.settle();
    EXPECT_EQ (p.currentPreset.load(), -1);
    EXPECT_FLOAT_EQ (p.getParameter (193), 0.0f);
    ASSERT_EQ (link.receivedBytes().size(), 1u);
    EXPECT_EQ (link.receivedBytes()[0], hexBytes ("F0 04 0C 37 01 06 20 00 00 F7"));
}

TEST (ProcessorLink, ProgramChangeAndPitchWheel)
{
    Link link;
    auto& p = *link.processor;

    // Without an editor: the slot is remembered, the pitch wheel ignored.
    p.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 0, 0));
    p.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 32, 1));
    p.handleIncomingMidiMessage (nullptr, juce::MidiMessage::programChange (1, 5));
    EXPECT_EQ (p.currentPreset.load(), 133);
    p.parametersChanged = false;
    p.handleIncomingMidiMessage (nullptr, juce::MidiMessage::pitchWheel (1, 100));
    EXPECT_EQ (p.pitchWheel.load(), 8192);
    EXPECT_FALSE (p.parametersChanged.load());

    link.attachEditor();
    p.handleIncomingMidiMessage (nullptr, juce::MidiMessage::programChange (1, 6));
    EXPECT_EQ (p.currentPreset.load(), 134);
    EXPECT_EQ (link.librarian.activeRow.load(), 134);
    EXPECT_EQ (link.librarian.loadedSlot.load(), 134);
    p.handleIncomingMidiMessage (nullptr, juce::MidiMessage::pitchWheel (1, 100));
    EXPECT_EQ (p.pitchWheel.load(), 100);
    EXPECT_TRUE (p.parametersChanged.load());
    EXPECT_GT (link.editor.ledFlashes.load(), 0);

    // A bank select past the 256 slots is not followed.
    p.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 32, 9));
    p.handleIncomingMidiMessage (nullptr, juce::MidiMessage::programChange (1, 0));
    EXPECT_EQ (p.currentPreset.load(), 134);
    EXPECT_EQ (link.librarian.loadedSlot.load(), 134);
}

TEST (ProcessorLink, UnderLiveTheValueArrivesOnTheMessageThreadAndItsEchoIsNotSent)
{
    Link link (HostKind::abletonLive);
    auto& p = *link.processor;

    link.instrument->turnKnobNrpn (3, 115, 64, 0);
    link.settle();
    EXPECT_EQ (link.host_.getGestures(), juce::StringArray ("begin 98"));
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! link.host_.changesOf (filterCutoff).empty(); },
                            1000));
    EXPECT_NEAR (p.getParameter (filterCutoff), 8192.0f / 16383.0f, 1.0e-6);

    // Live plays the change back at once: stored, not sent.
    link.instrument->clearReceived();
    p.setParameter (filterCutoff, 0.3f);
    link.settle();
    EXPECT_FLOAT_EQ (p.getParameter (filterCutoff), 0.3f);
    EXPECT_EQ (link.instrument->getNumReceived(), 0);

    // After 333 ms a host change is the user's again and goes out.
    pumpMessages (400);
    p.setParameter (filterCutoff, 0.6f);
    link.settle();
    EXPECT_EQ (link.instrument->getNumReceived(), 1);
}

//==============================================================================
TEST (ProcessorLink, PortWatchReopensWhenEitherListChanges)
{
    struct Case
    {
        bool addInput, addOutput;
        bool rescans;
    };

    for (const auto& c : { Case { true, false, true }, Case { false, true, true }, Case { true, true, true }, Case { false, false, false } })
    {
        Link link;
        link.attachEditor();
        auto& p = *link.processor;
        link.instrument->setBehaviour (SimulatedInstrument::Behaviour::silent);
        link.instrument->clearReceived();

        if (c.addInput)
            link.layer->addInput ("Another In");
        if (c.addOutput)
            link.layer->addOutput ("Another Out");

        p.timerCallback (4);
        link.settle();

        EXPECT_EQ (p.midiInputNames.contains ("Another In"), c.addInput);
        EXPECT_EQ (p.midiOutputNames.contains ("Another Out"), c.addOutput);
        // After a rescan the remembered ports are open again and the instrument is asked for its state.
        EXPECT_EQ (link.instrument->getNumReceived(), c.rescans ? 3 : 0);
        EXPECT_EQ (link.layer->getNumOpenInputs(), 1);
        EXPECT_EQ (link.layer->getNumOpenOutputs(), 1);

        const std::lock_guard<std::mutex> g (link.editor.lock);
        EXPECT_EQ (std::count (link.editor.commands.begin(), link.editor.commands.end(), 104), c.rescans ? 1 : 0);
    }
}

TEST (ProcessorLink, RememberedPortsWinOverDetection)
{
    // A remembered output that is not there: nothing is detected, nothing opened, the key kept.
    Link link (HostKind::other, [] (juce::File dataFolder)
               {
        dataFolder.createDirectory();
        juce::PropertiesFile::Options o;
        juce::PropertiesFile prefs (dataFolder.getChildFile ("Dizoda Editor.prefs"), o);
        prefs.setValue ("DefaultMidiOutput", "Gone");
        prefs.saveIfNeeded(); });

    EXPECT_EQ (link.pref ("DefaultMidiOutput"), "Gone");
    EXPECT_EQ (link.pref ("DefaultMidiInput"), "");
    EXPECT_EQ (link.layer->getNumOpenOutputs(), 0);
    EXPECT_EQ (link.layer->getNumOpenInputs(), 0);
}

TEST (ProcessorLink, ProToolsOpensNoInputAtStart)
{
    Link link (HostKind::proTools);
    EXPECT_EQ (link.layer->getNumOpenInputs(), 0);
    EXPECT_EQ (link.layer->getNumOpenOutputs(), 1);
}

//==============================================================================
TEST (ProcessorLink, GarbageTruncatedAndInterleavedSysexNeverChangeThePreset)
{
    Link link;
    auto& p = *link.processor;

    auto snapshot = [&]
    {
        const juce::ScopedLock sl (p.presetLock);
        return p.presetReader->sysexData;
    };

    p.requestPanelSound();
    link.settle();
    const auto before = snapshot();

    // The instrument answers with garbage, with truncated dumps, late.
    link.instrument->setEditBuffer (link.instrument->getStoredPreset (42));

    for (auto behaviour : { SimulatedInstrument::Behaviour::garbage, SimulatedInstrument::Behaviour::truncate })
    {
        link.instrument->setBehaviour (behaviour, 0, 3);
        p.requestPanelSound();
        p.requestPreset (3);
        link.settle();
        EXPECT_EQ (snapshot(), before);
    }

    // Random messages with the instrument's header, every command, every length, straight into the handler.
    juce::Random random (42);

    for (int i = 0; i < 500; ++i)
    {
        const int size = random.nextInt (i % 10 == 0 ? 900 : 40) + 1;
        std::vector<juce::uint8> bytes ((size_t) size);

        for (auto& b : bytes)
            b = (juce::uint8) random.nextInt (256);

        bytes[0] = 0xf0;
        if (size > 3)
        {
            bytes[1] = 0x04;
            bytes[2] = 0x0c;
            bytes[3] = (juce::uint8) std::vector<int> { 0x02, 0x04, 0x07, 0x08, 0x18, 0x23, 0x32, 0x36 }[(size_t) random.nextInt (8)];
        }

        if (random.nextBool())
            bytes.back() = 0xf7;

        p.handleIncomingMidiMessage (nullptr, juce::MidiMessage (bytes.data(), (int) bytes.size()));
    }

    // Parts of a dump interleaved with channel traffic: no part is a whole message.
    const auto dump = link.instrument->makeEditBufferDump();
    std::vector<juce::uint8> firstHalf (dump.getRawData(), dump.getRawData() + 400);
    firstHalf.push_back (0xf7);
    p.handleIncomingMidiMessage (nullptr, juce::MidiMessage (firstHalf.data(), (int) firstHalf.size()));
    p.handleIncomingMidiMessage (nullptr, juce::MidiMessage::controllerEvent (1, 7, 100));
    std::vector<juce::uint8> secondHalf { 0xf0 };
    secondHalf.insert (secondHalf.end(), dump.getRawData() + 400, dump.getRawData() + dump.getRawDataSize());
    p.handleIncomingMidiMessage (nullptr, juce::MidiMessage (secondHalf.data(), (int) secondHalf.size()));

    EXPECT_EQ (snapshot(), before);
}

TEST (ProcessorLink, PartialSysexCountStartsAgainForEveryMessage)
{
    Link link;
    auto& p = *link.processor;
    p.handlePartialSysexMessage (nullptr, nullptr, 1234, 0.0);
    EXPECT_EQ (p.numBytesSoFar.load(), 1234);
    p.handleIncomingMidiMessage (nullptr, sysexOf (hexBytes ("F0 04 0C 32 03 73 F7")));
    EXPECT_EQ (p.numBytesSoFar.load(), 0);
}

TEST (ProcessorLink, PortAlertsOnlyWithAnEditorAndWhenWarningsAreOn)
{
    Link link;
    auto& p = *link.processor;
    juce::StringArray alerts;
    p.portAlert = [&] (const juce::String& text)
    { alerts.add (text); };

    // No editor: nothing shown, the key keeps its value.
    EXPECT_FALSE (p.openMidiIn ("Nope", true, 1));
    EXPECT_TRUE (alerts.isEmpty());
    EXPECT_EQ (link.pref ("DefaultMidiInput"), "Dizoda");

    link.attachEditor();
    EXPECT_FALSE (p.openMidiIn ("Nope", true, 1));
    EXPECT_FALSE (p.openMidiOut ("Nope Out", true));
    EXPECT_EQ (alerts, juce::StringArray ("Could not open MIDI input 'Nope'", "Could not open MIDI output 'Nope Out'"));
    EXPECT_EQ (link.pref ("DefaultMidiInput"), "Dizoda");

    // "None" closes the keyboard-controller input, is remembered, and says nothing.
    EXPECT_FALSE (p.openMidiIn ("None", true, 2));
    EXPECT_EQ (link.pref ("KbControllerInput"), "None");
    EXPECT_EQ (alerts.size(), 2);

    p.propertiesFile->setValue ("MidiPortWarnings", false);
    EXPECT_FALSE (p.openMidiIn ("Nope", true, 1));
    EXPECT_EQ (alerts.size(), 2);

    // Opening the instrument's input again asks the librarian to reconnect while the bank is not synced.
    EXPECT_TRUE (p.openMidiIn ("Dizoda", true, 1));
    EXPECT_EQ (link.librarian.connects.load(), 1);
    link.librarian.synced = true;
    EXPECT_TRUE (p.openMidiOut ("Dizoda", true));
    EXPECT_EQ (link.librarian.connects.load(), 1);
}

TEST (ProcessorLink, InstrumentDumpsAndHostChangesRunSideBySide)
{
    // The instrument streams dumps and knob turns while the host and the message thread change and read the
    // preset and the CC map: under the sanitizers nothing may touch freed or half-written data.
    Link link;
    auto& p = *link.processor;
    link.instrument->setBehaviour (SimulatedInstrument::Behaviour::silent);
    std::atomic<bool> stop { false };

    std::thread instrumentSide ([&]
                                {
        const auto dump = link.instrument->makeEditBufferDump();
        const auto map = sysexOf (hexBytes ("F0 04 0C 18 00 00 00 00 00 00 00 00 00 00 01 00 4a 00 63 47 00 01 F7"));
        int i = 0;

        // At most about a thousand rounds a second: a real cable is far slower, and unpaced the dumps pile up
        // faster than a sanitizer build handles them, without bound.
        while (! stop)
        {
            link.instrument->sendRaw (dump);
            link.instrument->sendRaw (map);
            link.instrument->turnKnobNrpn (3, 115, (i / 128) % 128, i % 128);
            ++i;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        } });

    std::thread hostSide ([&]
                          {
        int i = 0;
        // Paced as a host's audio blocks are: unpaced, the engine thread's drain never ends and a reader that
        // flushes the queue (the state's save) waits for ever.
        while (! stop)
        {
            p.setParameter (filterCutoff, (float) (++i % 100) / 100.0f);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        } });

    for (int i = 0; i < 100; ++i)
    {
        p.sendCCMappingToHardware();
        juce::MemoryBlock state;
        p.getStateInformation (state);
        EXPECT_EQ (state.getSize(), 809u);
        p.sendActiveSequenceToHardware();
    }

    stop = true;
    instrumentSide.join();
    hostSide.join();
}

TEST (ProcessorLink, ProgramChangeTimerSettles)
{
    Link link;
    auto& p = *link.processor;
    p.programChangeSettled = false;
    p.startTimer (1, 20);
    EXPECT_TRUE (pumpUntil ([&]
                            { return p.programChangeSettled.load(); },
                            2000));
    EXPECT_FALSE (p.isTimerRunning (1));
}

namespace
{
// Waits for a condition that other threads make true, without running the message loop.
bool eventuallyWithoutMessages (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounterHiRes() >= end)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

// A processor whose ports go through the stand-in handler, with an editor and the alerts it would show.
struct LinkThroughStandIn
{
    LinkThroughStandIn()
    {
        link.attachEditor();
        link.processor->portAlert = [this] (const juce::String& text) { alerts.add (text); };
        EXPECT_TRUE (handler.created);
        EXPECT_TRUE (link.processor->startPipeTransport (handler.name));
    }

    // Asks for a port and records what the open came to (-1 while nobody said).
    bool open (const std::function<bool (PluginAudioProcessor::PortAnswer)>& ask, int& outcome)
    {
        outcome = -1;
        return ask ([&outcome] (bool opened) { outcome = opened ? 1 : 0; });
    }

    bool commandArrived (const juce::String& command, size_t times = 1)
    {
        return pumpUntil ([&] { return handler.receivedStartingWith (command).size() == times; }, 10000);
    }

    Link link;
    StandInHandler handler;
    juce::StringArray alerts;
};
} // namespace

TEST (ProcessorLink, ThroughThePortHandlerTheAnswerCompletesTheOpenOnTheMessageThread)
{
    LinkThroughStandIn rig;
    auto& p = *rig.link.processor;

    struct Case
    {
        const char* command;
        std::function<bool (PluginAudioProcessor::PortAnswer)> ask;
        const char* answer;
        const char* key;
        const char* remembered; // the key's value once the answer is in
        const char* alert;
    };

    const Case cases[] = {
        { "openMidiOut::Late Out", [&] (auto done) { return p.openMidiOut ("Late Out", true, done); }, "openMidiOut-OK", "DefaultMidiOutput", "Late Out", nullptr },
        { "openMidiOut::Refused", [&] (auto done) { return p.openMidiOut ("Refused", true, done); }, "openMidiOut-FAIL", "DefaultMidiOutput", "Late Out",
          "Could not open MIDI output 'Refused'" },
        { "openMidiIn::Late In::1", [&] (auto done) { return p.openMidiIn ("Late In", true, 1, done); }, "openMidiIn-OK", "DefaultMidiInput", "Late In", nullptr },
        { "openMidiIn::Keys::2", [&] (auto done) { return p.openMidiIn ("Keys", true, 2, done); }, "openMidiIn-OK", "KbControllerInput", "Keys", nullptr },
        { "openMidiIn::Refused::1", [&] (auto done) { return p.openMidiIn ("Refused", true, 1, done); }, "openMidiIn-FAIL", "DefaultMidiInput", "Late In",
          "Could not open MIDI input 'Refused'" },
    };

    for (const auto& c : cases)
    {
        const auto before = rig.link.pref (c.key);
        const auto connectsBefore = rig.link.librarian.connects.load();
        int outcome = -1;

        // The call comes back while the handler holds its answer: nothing is completed yet.
        EXPECT_TRUE (rig.open (c.ask, outcome)) << c.command;
        ASSERT_TRUE (rig.commandArrived (c.command)) << c.command;
        drainMessages();
        EXPECT_EQ (outcome, -1) << c.command;
        EXPECT_EQ (rig.link.pref (c.key), before) << c.command;
        EXPECT_TRUE (rig.alerts.isEmpty()) << c.command;

        ASSERT_TRUE (rig.handler.answer (c.answer));
        ASSERT_TRUE (pumpUntil ([&] { return outcome >= 0; }, 10000)) << c.command;
        EXPECT_EQ (outcome == 1, c.alert == nullptr) << c.command;
        EXPECT_EQ (rig.link.pref (c.key), c.remembered) << c.command;
        EXPECT_EQ (rig.alerts, c.alert != nullptr ? juce::StringArray (c.alert) : juce::StringArray()) << c.command;

        // The main ports, once open, ask the librarian to reconnect; the keyboard controller does not.
        const bool mainPortOpened = outcome == 1 && juce::String (c.key) != "KbControllerInput";
        EXPECT_EQ (rig.link.librarian.connects.load(), connectsBefore + (mainPortOpened ? 1 : 0)) << c.command;
        rig.alerts.clear();
    }
}

TEST (ProcessorLink, ThroughThePortHandlerTwoOpensInQuickSuccessionEndWithTheLast)
{
    LinkThroughStandIn rig;
    auto& p = *rig.link.processor;
    int first = -1, second = -1;

    EXPECT_TRUE (rig.open ([&] (auto done) { return p.openMidiOut ("First", true, done); }, first));
    EXPECT_TRUE (rig.open ([&] (auto done) { return p.openMidiOut ("Second", true, done); }, second));
    ASSERT_TRUE (rig.commandArrived ("openMidiOut::"  , 2));
    EXPECT_EQ (rig.handler.receivedStartingWith ("openMidiOut::"), (std::vector<juce::String> { "openMidiOut::First", "openMidiOut::Second" }));

    ASSERT_TRUE (rig.handler.answer ("openMidiOut-OK"));
    ASSERT_TRUE (rig.handler.answer ("openMidiOut-OK"));
    ASSERT_TRUE (pumpUntil ([&] { return first >= 0 && second >= 0; }, 10000));
    EXPECT_EQ (first, 1);
    EXPECT_EQ (second, 1);
    EXPECT_EQ (rig.link.pref ("DefaultMidiOutput"), "Second");
}

TEST (ProcessorLink, ThroughThePortHandlerNoAnswerGivesTheFailureAlertAfterTheTimeOut)
{
    LinkThroughStandIn rig;
    auto& p = *rig.link.processor;
    int outcome = -1;

    EXPECT_TRUE (rig.open ([&] (auto done) { return p.openMidiIn ("Silent", true, 1, done); }, outcome));
    ASSERT_TRUE (rig.commandArrived ("openMidiIn::Silent::1"));
    ASSERT_TRUE (pumpUntil ([&] { return outcome >= 0; }, 15000));
    EXPECT_EQ (outcome, 0);
    EXPECT_EQ (rig.alerts, juce::StringArray ("Could not open MIDI input 'Silent'"));
    EXPECT_EQ (rig.link.pref ("DefaultMidiInput"), "Dizoda");

}

TEST (ProcessorLink, ThroughThePortHandlerAnAnswerForAProcessorThatWentAwayIsDropped)
{
    LinkThroughStandIn rig;
    int outcome = -1;

    EXPECT_TRUE (rig.open ([&] (auto done) { return rig.link.processor->openMidiOut ("Late Out", true, done); }, outcome));
    ASSERT_TRUE (rig.commandArrived ("openMidiOut::Late Out"));

    // The answer, then a message behind it on the same pipe: once the message is in, the answer is on its way to
    // the message thread, which does not run until the processor is gone.
    const auto seen = rig.link.librarian.seen.load();
    ASSERT_TRUE (rig.handler.answer ("openMidiOut-OK"));
    const juce::uint8 noteOn[] = { 0x90, 0x40, 0x40 };
    ASSERT_TRUE (rig.handler.sendMessage (pipe::makeMidiPayload (noteOn, sizeof (noteOn))));
    ASSERT_TRUE (eventuallyWithoutMessages ([&] { return rig.link.librarian.seen.load() > seen; }));

    {
        const juce::ScopedLock editorGuard (rig.link.processor->editorLock);
        rig.link.processor->editor = nullptr;
        rig.link.processor->panelLibrarian = nullptr;
    }
    rig.link.processor.reset();
    drainMessages();
    EXPECT_EQ (outcome, -1);
}

#ifdef DIZODA_LOOPBACK_HANDLER
TEST (ProcessorLink, ThroughThePortHandlerAPortCountsAsOpenOnlyWhenTheHandlerOpenedIt)
{
    Link link;
    auto& p = *link.processor;
    const auto pipeName = pipe::makeUniquePipeName();

    // The handler's loopback world: nobody listens, its ports simply open (or, for "Loop Dead", never do).
    struct World final : pipe::PipeConnection
    {
        World()
            : pipe::PipeConnection (CallbackThread::readerThread) { createPipe (name, 1000); }
        ~World() override { disconnect(); }
        void connectionMade() override {}
        void connectionLost() override {}
        void messageReceived (const juce::MemoryBlock&) override {}
        juce::String name = pipe::makeUniquePipeName() + " world";
    } world;

    HandlerProcess handler (DIZODA_LOOPBACK_HANDLER, { pipeName, "--world", world.name });
    ASSERT_TRUE (handler.started);
    // The processor gives the handler one second, as a plug-in does: wait until the handler has made its pipe.
    ASSERT_TRUE (pumpUntil ([&] { return pipe::getPrivatePipeFolder().getChildFile (pipeName).exists(); }, 10000));
    ASSERT_TRUE (p.startPipeTransport (pipeName));
    EXPECT_EQ (p.transportMode, 2);

    // The handler's ports exist once it has reached its loopback world.
    ASSERT_TRUE (pumpUntil ([&] { return world.isPeerAttached(); }, 10000));

    // Each open returns once its command is out; the handler's answer completes it on the message thread.
    auto openedInTheEnd = [] (const std::function<bool (PluginAudioProcessor::PortAnswer)>& open)
    {
        int outcome = -1;
        EXPECT_TRUE (open ([&outcome] (bool opened) { outcome = opened ? 1 : 0; }));
        EXPECT_TRUE (pumpUntil ([&outcome] { return outcome >= 0; }, 15000));
        return outcome == 1;
    };

    EXPECT_TRUE (openedInTheEnd ([&] (auto done) { return p.openMidiOut ("Loop Dizoda", true, done); }));
    EXPECT_EQ (link.pref ("DefaultMidiOutput"), "Loop Dizoda");
    EXPECT_FALSE (openedInTheEnd ([&] (auto done) { return p.openMidiOut ("Loop Dead", true, done); }));
    EXPECT_EQ (link.pref ("DefaultMidiOutput"), "Loop Dizoda");
    EXPECT_TRUE (openedInTheEnd ([&] (auto done) { return p.openMidiIn ("Loop Keyboard", true, 2, done); }));
    EXPECT_EQ (link.pref ("KbControllerInput"), "Loop Keyboard");
    EXPECT_FALSE (openedInTheEnd ([&] (auto done) { return p.openMidiIn ("Not There", true, 1, done); }));
    EXPECT_EQ (link.pref ("DefaultMidiInput"), "Dizoda");

    p.closeTransport();
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! handler.isRunning(); },
                            5000));
}
#endif

TEST (ProcessorLink, ConstructionOnTheChildProcessTransportDoesNotWaitForTheChild)
{
    ScopedTempHome home;
    PortHandlerClient::setDirectTransportForTesting (false);
    setHostKindForTesting (HostKind::other, true);
    const auto dataFolder = home.folder.getChildFile (".config/Zelk Music Inc./Dizoda");
    ASSERT_TRUE (dataFolder.createDirectory());
    {
        juce::PropertiesFile preferences (dataFolder.getChildFile ("Dizoda Editor.prefs"), getPreferencesOptions (false));
        preferences.setValue ("pluginMIDIPort", "childProcess");
        ASSERT_TRUE (preferences.save());
    }

    // A child that never opens its end of the link (it ends when the test's folder goes): the start message, and
    // every open of the constructor, would wait the link's 8 s for it on the thread that constructs.
    const auto child = dataFolder.getChildFile ("Dizoda MidiPortHandlerChildProcess(x64)");
    ASSERT_TRUE (child.replaceWithText ("#!/bin/sh\nwhile [ -d '" + dataFolder.getFullPathName() + "' ]; do sleep 0.1; done\n", false, false, "\n"));
    ASSERT_TRUE (child.setExecutePermission (true));

    const auto start = juce::Time::getMillisecondCounterHiRes();
    auto processor = std::make_unique<PluginAudioProcessor>();
    EXPECT_EQ (processor->transportMode, 1);
    processor->requestPanelSound();
    processor.reset();
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 6000.0);

    setHostKindForTesting (HostKind::other, false);
}
