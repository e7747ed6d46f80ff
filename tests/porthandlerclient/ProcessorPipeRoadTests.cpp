// The whole road of a plug-in on the pipe transport: the processor installs the handler it carries, starts it,
// opens its ports through it and gets the instrument's edit buffer from the simulated instrument that sits behind
// the handler's loopback ports.
#include "DataFolder.h"
#include "HandlerTestSupport.h"
#include "HostKind.h"
#include "ParameterRows.h"
#include "PluginProcessor.h"
#include "PortHandlerClient.h"
#include "PortHandlerDeployment.h"
#include "SimulatedInstrument.h"
#include "support/MessagePump.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <mutex>

using namespace dizoda;
using namespace dizoda::test;

namespace
{
struct TempHome
{
    TempHome()
    {
        folder.createDirectory();

        if (auto* old = std::getenv ("HOME"))
            previous = old;

        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~TempHome()
    {
        if (previous.isNotEmpty())
            setenv ("HOME", previous.toRawUTF8(), 1);
        else
            unsetenv ("HOME");

        folder.deleteRecursively();
    }

    juce::File folder = juce::File::createTempFile ("dizoda-pipe-road");
    juce::String previous;
};

// Messages between the handler's loopback ports and the simulated instrument.
struct InstrumentBehindTheHandler : MidiPortLayer::InputListener
{
    InstrumentBehindTheHandler()
    {
        toInstrument = layer->openOutput (instrument.getOutputIdentifier());
        world.forward = [this] (int index, const Bytes& message)
        {
            if (index == 0)
                toInstrument->sendMessageNow (juce::MidiMessage (message.data(), (int) message.size()));
        };
        fromInstrument = layer->openInput (instrument.getInputIdentifier(), *this);
        fromInstrument->start();
    }

    ~InstrumentBehindTheHandler() override
    {
        fromInstrument.reset();
        world.forward = nullptr;
    }

    void handleIncomingMidi (MidiPortLayer::InputPort*, const juce::MidiMessage& m) override
    {
        world.inject (0, bytesOf (m.getRawData(), (size_t) m.getRawDataSize()));
    }

    std::shared_ptr<VirtualMidiPortLayer> layer = std::make_shared<VirtualMidiPortLayer>();
    SimulatedInstrument instrument { *layer };
    LoopbackWorld world;
    std::unique_ptr<MidiPortLayer::OutputPort> toInstrument;
    std::unique_ptr<MidiPortLayer::InputPort> fromInstrument;
};

// How many processes name the text on their command line (a detached handler is found by its arguments).
int countProcessesNaming (const juce::String& text)
{
    int count = 0;

    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        if (! entry.getFile().getFileName().containsOnly ("0123456789"))
            continue;

        // Read to its end: the file says it is empty, so JUCE's whole-file reads read nothing of it. Its arguments
        // are separated by zero bytes, where a text made of them would end, so blanks take their place.
        // A process that ends meanwhile makes the read fail (ESRCH): what was read of it so far is taken.
        std::string commandLine;
        const int fd = ::open (entry.getFile().getChildFile ("cmdline").getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC);

        if (fd < 0)
            continue;

        char buffer[4096];

        for (ssize_t got; (got = ::read (fd, buffer, sizeof (buffer))) > 0;)
            commandLine.append (buffer, (size_t) got);

        ::close (fd);
        std::replace (commandLine.begin(), commandLine.end(), '\0', ' ');

        if (commandLine.find (text.toStdString()) != std::string::npos)
            ++count;
    }

    return count;
}

bool presetMatches (PluginAudioProcessor& processor, const SysexReader& expected)
{
    const juce::ScopedLock sl (processor.presetLock);

    if (processor.presetReader->getPresetName() != expected.getPresetName())
        return false;

    for (int field = 14; field < SysexReader::numPresetFields; ++field)
        if (processor.presetReader->preset[field] != expected.preset[field])
            return false;

    return true;
}
// The processor's own scan lists the names the handler knows, and what the plug-in carries as its handler is a
// script that runs the handler's loopback build (with the options given) in the instrument's world; it is returned.
juce::String carryLoopbackHandler (const InstrumentBehindTheHandler& behind, const juce::String& options)
{
    auto processorPorts = std::make_shared<VirtualMidiPortLayer>();
    processorPorts->addInput ("Loop Dizoda");
    processorPorts->addOutput ("Loop Dizoda");
    MidiPortLayer::setLayerForNewProcessorsForTesting (processorPorts);

    const juce::String script = "#!/bin/sh\nexec '" + juce::String (DIZODA_LOOPBACK_HANDLER) + "' \"$1\" --world '"
                                + behind.world.name + "'" + options + "\n";
    PortHandlerClient::setHandlerBytesForTesting (juce::MemoryBlock (script.toRawUTF8(), script.getNumBytesAsUTF8()));
    return script;
}
} // namespace

// The sanitizer-built handler may need more than the product's second to start on a loaded machine.
struct LongerPipeProbe
{
    LongerPipeProbe() { dizoda::setPipeProbeMsForTesting (15000); }
    ~LongerPipeProbe() { dizoda::setPipeProbeMsForTesting (1000); }
};

TEST (PortHandlerRoad, ProcessorInPipeModeGetsTheInstrumentsPresetThroughTheHandler)
{
    TempHome home;
    setHostKindForTesting (HostKind::other, true);
    InstrumentBehindTheHandler behind;

    const auto script = carryLoopbackHandler (behind, {});
    // Warnings come from the pipe's probe thread.
    juce::StringArray warnings;
    juce::CriticalSection warningsLock;
    PortHandlerClient::setWarningFunctionForTesting ([&] (const juce::String& title, const juce::String&)
                                                     {
        const juce::ScopedLock sl (warningsLock);
        warnings.add (title); });

    const LongerPipeProbe longerProbe;
    auto processor = std::make_unique<PluginAudioProcessor>();

    // First start: the handler written into the data folder, the pipe chosen and stored, the handler reached.
    const auto installed = getPortHandlerExecutable (processor->dataFolder);
    juce::MemoryBlock onDisk;
    ASSERT_TRUE (installed.loadFileAsData (onDisk));
    EXPECT_EQ (onDisk.toString(), script);
    EXPECT_EQ (processor->transportMode, 2);
    EXPECT_EQ (processor->getPropertiesFile()->getValue ("pluginMIDIPort"), "pipeConnection");
    {
        const juce::ScopedLock sl (warningsLock);
        EXPECT_TRUE (warnings.isEmpty());
    }

    // The detected ports were opened by the handler, which answered OK, so they are remembered once the answers
    // have reached the message thread.
    EXPECT_TRUE (eventually ([&]
                             { return behind.world.hasEvent ("openedOutput::0") && behind.world.hasEvent ("openedInput::0"); }));
    pumpUntil ([&]
               {
                   const auto* prefs = processor->getPropertiesFile();
                   return prefs->getValue ("DefaultMidiInput").isNotEmpty() && prefs->getValue ("DefaultMidiOutput").isNotEmpty();
               },
               10000);
    EXPECT_EQ (processor->getPropertiesFile()->getValue ("DefaultMidiInput"), "Loop Dizoda");
    EXPECT_EQ (processor->getPropertiesFile()->getValue ("DefaultMidiOutput"), "Loop Dizoda");

    // The editor's request goes out through the handler; the instrument's answer comes back through it.
    processor->requestPanelSound();
    const auto instrumentPreset = behind.instrument.getEditBuffer();
    ASSERT_TRUE (pumpUntil ([&]
                            { return presetMatches (*processor, instrumentPreset); },
                            5000));

    // The parameters follow the preset on the message thread: wait until they do (or time out and report).
    const auto nativeValue = [&] (int id, const ParameterRow& row)
    {
        const float x = processor->getParameter (id);
        return row.type == ParameterRow::Type::floating ? juce::roundToInt (x * 16383.0f)
                                                        : juce::roundToInt (processor->parametersManager.convertFrom01 (id, x));
    };
    const auto forEachPresetParameter = [] (auto&& f)
    {
        for (int id = 1; id < 191; ++id)
            if (const auto* row = ParameterRows::get().find (id); row->structureId >= 14)
                f (id, *row);
    };
    pumpUntil ([&]
               {
                   bool all = true;
                   forEachPresetParameter ([&] (int id, const ParameterRow& row)
                                           { all = all && nativeValue (id, row) == instrumentPreset.preset[row.structureId]; });
                   return all;
               },
               5000);

    forEachPresetParameter ([&] (int id, const ParameterRow& row)
                            { EXPECT_EQ (nativeValue (id, row), instrumentPreset.preset[row.structureId]) << "parameter " << id; });

    // Destroying the processor leaves the handler running for its grace period (one keep-alive period), for a next
    // processor of this plug-in; nobody comes, so it then lets its ports go and ends.
    processor.reset();
    EXPECT_TRUE (eventually ([&]
                             { return behind.world.hasEvent ("closedOutput::0") && behind.world.hasEvent ("closedInput::0"); },
                             30000));
    EXPECT_TRUE (eventually ([&] { return countProcessesNaming (behind.world.name) == 0; }, 30000));

    MidiPortLayer::setLayerForNewProcessorsForTesting (nullptr);
    PortHandlerClient::setHandlerBytesForTesting ({});
    PortHandlerClient::setWarningFunctionForTesting ({});
    setHostKindForTesting (HostKind::other, false);
}

TEST (PortHandlerRoad, TransportChoiceOfAProcessor)
{
    struct Case
    {
        const char* value;
        int mode;
    };

    for (const auto& c : { Case { "directAccess", 0 }, Case { "DirectAccess", 0 }, Case { "childProcess", 1 } })
    {
        TempHome home;
        const auto dataFolder = home.folder.getChildFile (".config/Zelk Music Inc./Dizoda");
        ASSERT_TRUE (dataFolder.createDirectory());
        {
            juce::PropertiesFile preferences (dataFolder.getChildFile ("Dizoda Editor.prefs"), getPreferencesOptions (false));
            preferences.setValue ("pluginMIDIPort", c.value);
            ASSERT_TRUE (preferences.save());
        }

        auto processor = std::make_unique<PluginAudioProcessor>();
        EXPECT_EQ (processor->transportMode, c.mode) << c.value;
        EXPECT_EQ (processor->getPropertiesFile()->getValue ("pluginMIDIPort"), c.value);

        // The handler is installed whatever the transport.
        EXPECT_TRUE (getPortHandlerExecutable (dataFolder).existsAsFile()) << c.value;
    }
}

TEST (PortHandlerRoad, AHandlerThatCannotBeInstalledIsNotStartedAndTheWarningSaysWhy)
{
    // The handler's place in the data folder is taken by a folder (as good as an unwritable data folder, and it
    // holds even for root): nothing is written, nothing started, nothing waited for, and the warning says why.
    TempHome home;
    const auto dataFolder = home.folder.getChildFile (".config/Zelk Music Inc./Dizoda");
    ASSERT_TRUE (getPortHandlerExecutable (dataFolder).getChildFile ("in the way").create());

    const auto marker = home.folder.getChildFile ("handler ran");
    const juce::String script = "#!/bin/sh\ntouch '" + marker.getFullPathName() + "'\n";
    PortHandlerClient::setHandlerBytesForTesting (juce::MemoryBlock (script.toRawUTF8(), script.getNumBytesAsUTF8()));
    juce::StringArray warnings;
    PortHandlerClient::setWarningFunctionForTesting ([&] (const juce::String& title, const juce::String& text)
                                                     { warnings.add (title + " / " + text); });

    auto processor = std::make_unique<PluginAudioProcessor>();

    EXPECT_EQ (processor->transportMode, 2);
    ASSERT_EQ (warnings.size(), 1);
    EXPECT_TRUE (warnings[0].contains ("could not be installed at " + getPortHandlerExecutable (dataFolder).getFullPathName())) << warnings[0];
    processor.reset();
    juce::Thread::sleep (100);
    EXPECT_FALSE (marker.exists());

    PortHandlerClient::setHandlerBytesForTesting ({});
    PortHandlerClient::setWarningFunctionForTesting ({});
}

TEST (PortHandlerRoad, ProcessorsDestroyedRightAfterConstructionEndEverythingTheyStarted)
{
    // A processor starts its engine thread, its pipe's reader and probe and a handler process of its own;
    // destroyed at once, while those are still starting, it must neither hang nor leave a handler running, and it
    // warns about nothing: it is gone before its handler could be late.
    setHostKindForTesting (HostKind::other, true);
    LoopbackWorld world;
    const juce::String reachable = "#!/bin/sh\nexec '" + juce::String (DIZODA_LOOPBACK_HANDLER) + "' \"$1\" --world '" + world.name + "'\n";
    const juce::String silent = "#!/bin/sh\nsleep 2\n"; // started, but never opens its pipe

    struct Case
    {
        const char* what;
        bool direct;
        const juce::String* handler;
    };

    const Case cases[] = { { "direct ports", true, nullptr },
                           { "handler that answers", false, &reachable },
                           { "handler that never opens its pipe", false, &silent } };

    for (const auto& c : cases)
    {
        TempHome home;
        PortHandlerClient::setDirectTransportForTesting (c.direct);

        if (c.handler != nullptr)
            PortHandlerClient::setHandlerBytesForTesting (juce::MemoryBlock (c.handler->toRawUTF8(), c.handler->getNumBytesAsUTF8()));

        std::atomic<int> warnings { 0 };
        PortHandlerClient::setWarningFunctionForTesting ([&] (const juce::String&, const juce::String&)
                                                         { ++warnings; });

        for (int round = 0; round < 6; ++round)
        {
            auto processor = std::make_unique<PluginAudioProcessor>();
            EXPECT_EQ (processor->transportMode, c.direct ? 0 : 2) << c.what;

            // The engine thread has work in hand when the destruction begins.
            processor->setParameter (5, round % 2 == 0 ? 0.25f : 0.75f);
            processor.reset();
        }

        EXPECT_EQ (warnings.load(), 0) << c.what;

        if (c.handler == &reachable)
        {
            EXPECT_TRUE (eventually ([&]
                                     { return countProcessesNaming (world.name) == 0; },
                                     15000))
                << c.what << ": a handler still runs";
        }

        PortHandlerClient::setDirectTransportForTesting (false);
        PortHandlerClient::setHandlerBytesForTesting ({});
        PortHandlerClient::setWarningFunctionForTesting ({});
    }

    setHostKindForTesting (HostKind::other, false);
}

TEST (PortHandlerRoad, AHandlerThatNeverAttachesIsWarnedAboutAfterTheProbeWithoutHoldingUpConstruction)
{
    // The constructor does not wait for the handler: what it sends is held behind the probe, and when the handler
    // has not attached within the probe time the warning comes from the probe's own thread.
    TempHome home;
    setHostKindForTesting (HostKind::other, true);
    const juce::String silent = "#!/bin/sh\nsleep 3\n";
    PortHandlerClient::setHandlerBytesForTesting (juce::MemoryBlock (silent.toRawUTF8(), silent.getNumBytesAsUTF8()));
    std::mutex lock;
    juce::StringArray warnings;
    PortHandlerClient::setWarningFunctionForTesting ([&] (const juce::String& title, const juce::String& text)
                                                     {
        const std::lock_guard<std::mutex> g (lock);
        warnings.add (title + " / " + text); });
    const auto warningsSoFar = [&]
    {
        const std::lock_guard<std::mutex> g (lock);
        return warnings;
    };

    auto processor = std::make_unique<PluginAudioProcessor>();
    EXPECT_EQ (processor->transportMode, 2);
    processor->requestPanelSound(); // held behind the probe; dropped with it

    EXPECT_FALSE (processor->waitUntilTransportReady (10000));
    ASSERT_TRUE (eventually ([&]
                             { return warningsSoFar().size() == 1; }));
    EXPECT_TRUE (warningsSoFar()[0].startsWith ("Zelk Dizoda : Could not connect to MidiPortHandler ! / Please make sure that the file \n"
                                                + getPortHandlerExecutable (processor->dataFolder).getFullPathName()))
        << warningsSoFar()[0];

    processor.reset();
    EXPECT_EQ (warningsSoFar().size(), 1);

    PortHandlerClient::setHandlerBytesForTesting ({});
    PortHandlerClient::setWarningFunctionForTesting ({});
    setHostKindForTesting (HostKind::other, false);
}

TEST (PortHandlerRoad, AProcessorMadeRightAfterAnotherWentAwayTakesOverItsHandlerWhichEndsWhenNobodyComes)
{
    // A host destroying an instance and creating the next (a project loading, a scan): the handler the first one
    // started is left running and serves the second, which compares and starts nothing. After the last one has
    // gone the handler ends by itself.
    TempHome home;
    setHostKindForTesting (HostKind::other, true);
    InstrumentBehindTheHandler behind;
    // A long grace period for a loaded machine (the handler's keep-alive period).
    carryLoopbackHandler (behind, " --keepalive 6000");
    std::atomic<int> warnings { 0 };
    PortHandlerClient::setWarningFunctionForTesting ([&] (const juce::String&, const juce::String&) { ++warnings; });
    std::atomic<int> starts { 0 };
    setLaunchHookForTesting ([&] { ++starts; });
    const LongerPipeProbe longerProbe;
    setLeftHandlerTakeOverMsForTesting (3000);

    auto first = std::make_unique<PluginAudioProcessor>();
    ASSERT_TRUE (first->waitUntilTransportReady (15000));
    ASSERT_TRUE (eventually ([&] { return behind.world.hasEvent ("openedOutput::0") && behind.world.hasEvent ("openedInput::0"); }, 15000));
    pumpUntil ([&] { return first->getPropertiesFile()->getValue ("DefaultMidiOutput").isNotEmpty()
                            && first->getPropertiesFile()->getValue ("DefaultMidiInput").isNotEmpty(); },
               15000);
    first.reset();
    EXPECT_EQ (countProcessesNaming (behind.world.name), 1);
    EXPECT_FALSE (behind.world.hasEvent ("closedOutput::0"));

    // The next one is served by that handler: no second start, one handler process, and the instrument's edit
    // buffer reaches it through the handler.
    auto second = std::make_unique<PluginAudioProcessor>();
    EXPECT_EQ (second->transportMode, 2);
    ASSERT_TRUE (second->waitUntilTransportReady (15000));
    EXPECT_EQ (starts.load(), 1);
    EXPECT_EQ (countProcessesNaming (behind.world.name), 1);

    second->requestPanelSound();
    const auto instrumentPreset = behind.instrument.getEditBuffer();
    EXPECT_TRUE (pumpUntil ([&] { return presetMatches (*second, instrumentPreset); }, 15000));

    // The last one goes: after its grace period the handler lets its ports go (once more than the second
    // processor's opens, which replaced them, have) and ends, with nobody telling it.
    const auto closes = [&] (const char* event)
    {
        const auto events = behind.world.getEvents();
        return (int) std::count (events.begin(), events.end(), juce::String (event));
    };
    const auto outputClosesBefore = closes ("closedOutput::0"), inputClosesBefore = closes ("closedInput::0");
    second.reset();
    EXPECT_TRUE (eventually ([&] { return closes ("closedOutput::0") > outputClosesBefore && closes ("closedInput::0") > inputClosesBefore; }, 60000));
    EXPECT_TRUE (eventually ([&] { return countProcessesNaming (behind.world.name) == 0; }, 15000));
    EXPECT_EQ (warnings.load(), 0);

    setLeftHandlerTakeOverMsForTesting (2000);
    setLaunchHookForTesting ({});
    MidiPortLayer::setLayerForNewProcessorsForTesting (nullptr);
    PortHandlerClient::setHandlerBytesForTesting ({});
    PortHandlerClient::setWarningFunctionForTesting ({});
    setHostKindForTesting (HostKind::other, false);
}
