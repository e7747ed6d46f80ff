/*
 * Plays the host's part against a processor: it runs audio and MIDI through processBlock, asks for
 * parameter defaults and fixed answers, and opens editors. MIDI given to processBlock is acted on
 * later, so flushHostChanges has to run before the recorded lists handled and sent can be judged.
 * The editor tests turn on activeInstanceID, one number shared by the whole process: opening an
 * editor claims it when nobody holds it, and an instance that finds it taken goes quiet and
 * refuses to send. Processors are locals of their test, so the number is given back before the
 * next test starts.
 */
#include "ProcessorTestSupport.h"

#include <CubaseChecker.h>
#include <EditorShell.h>
#include <gtest/gtest.h>
#include <support/MessagePump.h>

using namespace dizoda;

// The tests below use JUCE's index-based parameter calls, such as getParameterName (i), which JUCE
// marks as deprecated.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// The editor tests below open the real editor shell.
const bool shellRegistered = (registerEditorShell(), true);

// The last event sits at sample 20, so a block given this MIDI needs at least 21 samples. Tests
// rely on there being three events, with the controller second.
juce::MidiBuffer someMidi()
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 74, 64), 10);
    midi.addEvent (juce::MidiMessage::noteOff (1, 60), 20);
    return midi;
}

// Equal means the same order, sample positions and raw bytes. The count is compared first because
// the loop steps through b without checking for its end.
bool sameEvents (const juce::MidiBuffer& a, const juce::MidiBuffer& b)
{
    if (a.getNumEvents() != b.getNumEvents())
        return false;

    auto ib = b.begin();

    for (const auto ea : a)
    {
        const auto eb = *ib++;

        // The sizes are compared before memcmp runs, so it never reads past the shorter message.
        if (ea.samplePosition != eb.samplePosition || ea.numBytes != eb.numBytes
            || std::memcmp (ea.data, eb.data, (size_t) ea.numBytes) != 0)
            return false;
    }

    return true;
}
} // namespace

TEST (ProcessorHost, ProcessBlockLeavesAudioAndMidiAndClearsOutputsWithoutInput)
{
    test::TempHome home;
    test::RecordingProcessor p;
    // Two inputs against four outputs leave channels 2 and 3 without an input, which is the case
    // under test. The layout has to be set before prepareToPlay, since JUCE allows bus changes
    // only while the processor isn't prepared.
    ASSERT_TRUE (p.setChannelLayoutOfBus (true, 0, juce::AudioChannelSet::stereo()));
    ASSERT_TRUE (p.setChannelLayoutOfBus (false, 0, juce::AudioChannelSet::quadraphonic()));
    ASSERT_EQ (p.getTotalNumInputChannels(), 2);
    ASSERT_EQ (p.getTotalNumOutputChannels(), 4);
    p.prepareToPlay (48000.0, 64);

    juce::AudioBuffer<float> buffer (4, 64);

    // No sample is zero: channel 2 starts at 0.03, for example. Silence found there afterwards can
    // only come from processBlock clearing it.
    for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < 64; ++i)
            buffer.setSample (ch, i, 0.01f * (float) (ch + 1) + 0.001f * (float) i);

    const juce::AudioBuffer<float> before (buffer);
    auto midi = someMidi();
    const auto midiBefore = midi;

    p.processBlock (buffer, midi);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 64; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), before.getSample (ch, i));

    for (int ch = 2; ch < 4; ++ch)
        EXPECT_EQ (buffer.getMagnitude (ch, 0, 64), 0.0f);

    EXPECT_TRUE (sameEvents (midi, midiBefore));

    // By default the host's MIDI is neither handled as the instrument's nor sent to it.
    p.flushHostChanges();
    // Checked after the flush, so an empty list means the events were dropped and not that they
    // are still waiting.
    EXPECT_TRUE (p.handled.empty());
    EXPECT_TRUE (p.sent.empty());
}

// Two independent preferences decide what happens to host MIDI. "DAW" as DefaultMidiInput makes
// the processor handle it, and "1" for EchoMIDIFromHost passes it on to the instrument. The pair
// "Dizoda" and "1" shows they don't depend on each other: nothing is handled, yet all three events
// are sent.
TEST (ProcessorHost, HostMidiRoutingFollowsThePreferences)
{
    struct Case
    {
        const char* defaultMidiInput;
        const char* echo; // nullptr: key absent
        bool expectHandled, expectSent;
    };

    const Case cases[] = {
        { "DAW", "1", true, true },
        { "DAW", nullptr, true, false },
        { "Dizoda", "1", false, true },
        { "Dizoda", "0", false, false },
        { "", nullptr, false, false },
    };

    for (const auto& c : cases)
    {
        test::TempHome home;
        test::RecordingProcessor p;
        auto* prefs = p.getPropertiesFile();
        prefs->setValue ("DefaultMidiInput", c.defaultMidiInput);

        // Removing the key tests real absence, whatever the processor wrote into its preferences
        // at startup. The "DAW" row without the key expects no echo, so a missing key counts as
        // off.
        if (c.echo != nullptr)
            prefs->setValue ("EchoMIDIFromHost", c.echo);
        else
            prefs->removeValue ("EchoMIDIFromHost");

        // The setting reaches the audio thread through the message thread, not by reading the file per block.
        test::pumpMessages (50);

        juce::AudioBuffer<float> buffer (2, 32);
        buffer.clear();
        auto midi = someMidi();
        p.processBlock (buffer, midi);
        p.flushHostChanges(); // the engine thread handles and echoes host MIDI

        // Three is the full count from someMidi: a setting lets the whole block through or none of
        // it.
        EXPECT_EQ (p.handled.size(), c.expectHandled ? 3u : 0u) << c.defaultMidiInput << " / " << (c.echo ? c.echo : "absent");
        EXPECT_EQ (p.sent.size(), c.expectSent ? 3u : 0u) << c.defaultMidiInput << " / " << (c.echo ? c.echo : "absent");

        if (c.expectSent)
        {
            // Index 1 is the controller in someMidi, so this also shows that the echo keeps the
            // order of events.
            EXPECT_TRUE (p.sent[1].isControllerOfType (74));
        }
    }
}

TEST (ProcessorHost, HostsSeeTheTablesDefaults)
{
    // A host's "reset to default" (and an LV2 host's first values) come from these: they must be the table's.
    test::TempHome home;
    PluginAudioProcessor p;

    struct Case
    {
        const char* name;
        float expected;
    };

    // Pitch Wheel is the telling row: its centre, 8192 of 16383, is about 0.50003 and not exactly
    // 0.5.
    const Case cases[] = {
        { "Filter Cutoff", 1.0f },
        { "Pitch Wheel", 8192.0f / 16383.0f },
        { "LFO1 Range", 0.0f },
    };

    ASSERT_EQ (p.getNumParameters(), 196);
    int notZero = 0;

    for (int i = 0; i < p.getNumParameters(); ++i)
    {
        // The table keeps defaults in each parameter's own units. They are converted to the host's
        // 0 to 1 scale and clamped, because a host expects nothing outside that range.
        const float expected = juce::jlimit (0.0f, 1.0f, p.parametersManager.convertTo01 (i, p.parametersManager.getDefaultValue (i)));
        EXPECT_FLOAT_EQ (p.getParameterDefaultValue (i), expected) << i;
        notZero += expected != 0.0f ? 1 : 0;
    }

    // Without this, a table that yielded zero for every default would still pass the loop above,
    // with zero compared to zero.
    EXPECT_GT (notZero, 20);

    for (const auto& c : cases)
    {
        // Stays -1 when no name matches, and the assertion below then stops the test before the
        // index is used. The search doesn't break early, so the last match would win.
        int index = -1;

        for (int i = 0; i < p.getNumParameters(); ++i)
            if (p.getParameterName (i) == c.name)
                index = i;

        ASSERT_GE (index, 0) << c.name;
        EXPECT_FLOAT_EQ (p.getParameterDefaultValue (index), c.expected) << c.name;
    }
}

TEST (ProcessorHost, FixedAnswers)
{
    test::TempHome home;
    PluginAudioProcessor p;

    EXPECT_EQ (p.getName(), "Dizoda Editor");
    // Channel names count from one while indexes count from zero, so index 3 is named "4".
    EXPECT_EQ (p.getInputChannelName (0), "1");
    EXPECT_EQ (p.getOutputChannelName (3), "4");
    EXPECT_TRUE (p.isInputChannelStereoPair (0));
    EXPECT_TRUE (p.isOutputChannelStereoPair (1));
    EXPECT_TRUE (p.acceptsMidi());
    EXPECT_TRUE (p.producesMidi());
    EXPECT_FALSE (p.silenceInProducesSilenceOut());
    EXPECT_EQ (p.getTailLengthSeconds(), 0.0);

    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getProgramName (0), "Default");
    EXPECT_EQ (p.getProgramName (1), "");
    EXPECT_EQ (p.getProgramName (-1), "");
    // The number is kept as given, although getNumPrograms reports a single program. Renaming, by
    // contrast, is ignored.
    p.setCurrentProgram (7);
    EXPECT_EQ (p.getCurrentProgram(), 7);
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getProgramName (0), "Default");

    EXPECT_EQ (p.getNumParameters(), 196);
    EXPECT_EQ (p.getParameterName (98), "Filter Cutoff");
}

TEST (ProcessorHost, HostCheckRunsAtMostOnceIn20Seconds)
{
    test::TempHome home;
    PluginAudioProcessor p;
    // The counter belongs to the process and may already have been raised by other tests, so only
    // the difference counts.
    const int before = CubaseChecker::getNumChecksRun();

    // hasEditor does more than answer: the first call runs the check and stores its time in the
    // preferences, and the second finds that time recent and skips the check.
    EXPECT_TRUE (p.hasEditor());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (CubaseChecker::getNumChecksRun(), before + 1);
    EXPECT_GT (p.getPropertiesFile()->getValue ("CubaseCheckerWarningTime").getLargeIntValue(), 0);

    // Text that isn't a number can't count as a recent time, so the next call checks again without
    // the test waiting 20 seconds.
    p.getPropertiesFile()->setValue ("CubaseCheckerWarningTime", "not a number");
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (CubaseChecker::getNumChecksRun(), before + 2);
}

//==============================================================================
TEST (ProcessorEditor, EditorSetsAndClearsThePointerAndRequestsOnce)
{
    test::TempHome home;
    PluginAudioProcessor p;

    // The caller owns what createEditor returns. Being declared after the processor, the editor is
    // also destroyed before it.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_NE (p.editor, nullptr);
    // No state was restored here, and this flag starts out false, so opening the editor is what
    // set it.
    EXPECT_TRUE (p.stateRestoredAndLoaded);
    EXPECT_TRUE (p.pluginInstanceIsActive);

    // Painted headless.
    auto image = editor->createComponentSnapshot (editor->getLocalBounds());
    EXPECT_EQ (image.getWidth(), editor->getWidth());

    editor.reset();
    EXPECT_EQ (p.editor, nullptr);
}

TEST (ProcessorEditor, OnlyTheActiveInstanceTalksToTheInstrument)
{
    test::TempHome home;
    test::RecordingProcessor a, b;
    const auto note = juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100);

    // Neither editor opened yet: both may send.
    EXPECT_TRUE (a.sendMidiMessage (note));
    EXPECT_TRUE (b.sendMidiMessage (note));

    // The order decides: a's editor opens first and claims the number, so b turns quiet when its
    // own editor opens.
    std::unique_ptr<juce::AudioProcessorEditor> editorA (a.createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editorB (b.createEditor());

    EXPECT_TRUE (a.pluginInstanceIsActive);
    EXPECT_FALSE (b.pluginInstanceIsActive);
    EXPECT_EQ (PluginAudioProcessor::getInstanceCounters().activeInstanceID, a.instanceID);

    // Both lists already hold the note sent before the editors opened, which would spoil the
    // counts below.
    a.sent.clear();
    b.sent.clear();
    EXPECT_TRUE (a.sendMidiMessage (note));
    EXPECT_FALSE (b.sendMidiMessage (note));
    a.cancellGet();
    b.cancellGet();
    // One entry is the note and the other comes from cancelGet. For b both are held back, so
    // cancelGet passes the same gate as sendMidiMessage.
    EXPECT_EQ (a.sent.size(), 2u);
    EXPECT_TRUE (b.sent.empty());

    // The saved state remembers who was quiet.
    const auto state = test::stateOf (b);
    // The text starts at byte 764, after a 756-byte preset and 8 bytes of marker and length, and
    // is 44 bytes long.
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) state.getData() + 764, 44), "<PLUGINSETTINGS pluginInstanceIsActive=\"0\"/>");
}

TEST (ProcessorEditor, AQuietInstanceTakesOverWhenNobodyHoldsTheNumber)
{
    test::TempHome home;
    // Held by pointer so that it can be destroyed in the middle of the test while b lives on.
    auto a = std::make_unique<test::RecordingProcessor>();
    test::RecordingProcessor b;

    std::unique_ptr<juce::AudioProcessorEditor> editorA (a->createEditor());
    std::unique_ptr<juce::AudioProcessorEditor> editorB (b.createEditor());
    ASSERT_FALSE (b.pluginInstanceIsActive);

    // Editors go before the processors they belong to. Once a is gone the number is -1, and b
    // doesn't inherit it just by being alive.
    editorB.reset();
    editorA.reset();
    a.reset();
    EXPECT_EQ (PluginAudioProcessor::getInstanceCounters().activeInstanceID, -1);

    // Opening an editor is the moment the rule is applied again, so b finds the number free and
    // claims it.
    editorB.reset (b.createEditor());
    EXPECT_TRUE (b.pluginInstanceIsActive);
    EXPECT_EQ (PluginAudioProcessor::getInstanceCounters().activeInstanceID, b.instanceID);
    EXPECT_TRUE (b.sendMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));

    // A newcomer now stays quiet.
    test::RecordingProcessor c;
    std::unique_ptr<juce::AudioProcessorEditor> editorC (c.createEditor());
    EXPECT_FALSE (c.pluginInstanceIsActive);
}

TEST (ProcessorEditor, ALoneInstanceRestoredInactiveBecomesActiveWhenItsEditorOpens)
{
    test::TempHome home;
    test::RecordingProcessor p;
    juce::MemoryBlock state (test::makePresetMessage ("Project Sound"));
    {
        // The stream appends to the preset. The inner scope matters: the block gets its final size
        // when the stream is destroyed, and getSize is read after that.
        juce::MemoryOutputStream out (state, true);
        const juce::String xml ("<PLUGINSETTINGS pluginInstanceIsActive=\"0\"/>");
        // Written as the bytes 56 43 32 21, low byte first. The length that follows doesn't count
        // the closing zero byte.
        out.writeInt (0x21324356);
        out.writeInt ((int) xml.getNumBytesAsUTF8());
        out.write (xml.toRawUTF8(), xml.getNumBytesAsUTF8());
        out.writeByte (0);
    }

    p.setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_FALSE (p.pluginInstanceIsActive);

    // The restored "0" holds only until the editor opens: nobody has the number, so this instance
    // claims it and may send again.
    std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
    EXPECT_TRUE (p.pluginInstanceIsActive);
    EXPECT_TRUE (p.sendMidiMessage (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)));
}
