// The plug-in's start of the pipe transport, and the engine's pipe transport talking to a real handler process.
#include "EmbeddedPortHandler.h"
#include "HandlerTestSupport.h"
#include "InstrumentProtocol.h"
#include "PortHandlerDeployment.h"
#include "SimulatedInstrument.h"
#include "TransportOpens.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace dizoda;
using namespace dizoda::test;

namespace
{
// Starts a handler process and talks to it over a named pipe, from a start that is refused up to a
// complete edit buffer. The start tests hand startPipeTransport a missing, deployed or replaced
// file and collect its warnings through a callback. The loopback tests launch a separate handler
// build themselves, connect by pipe name, and inject or observe MIDI through a LoopbackWorld whose
// name the process is given. Whatever the transport delivers gathers in Receiver under a lock, so
// test bodies can poll it. Ports are opened only after the connection stands, and quit comes last.
struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File folder = juce::File::createTempFile ("porthandler client");
};

// Callbacks append under the lock and the getters return copies made under it, so a test can
// compare a result while more messages arrive.
class Receiver : public MidiTransport::Receiver
{
public:
    void transportMessageReceived (const juce::MidiMessage& message, const juce::String&) override
    {
        const std::lock_guard<std::mutex> l (lock);
        midi.push_back (bytesOf (message.getRawData(), (size_t) message.getRawDataSize()));
    }

    void transportPartialSysex (juce::int64 numBytesSoFar) override
    {
        const std::lock_guard<std::mutex> l (lock);
        // Each entry is the running total passed by the transport, not the size of the latest
        // chunk.
        progress.push_back (numBytesSoFar);
    }

    std::vector<Bytes> getMidi()
    {
        const std::lock_guard<std::mutex> l (lock);
        return midi;
    }

    std::vector<juce::int64> getProgress()
    {
        const std::lock_guard<std::mutex> l (lock);
        return progress;
    }

private:
    std::mutex lock;
    std::vector<Bytes> midi;
    std::vector<juce::int64> progress;
};

// Whether a process runs the given executable (the handler is detached, so it is looked for by its file).
bool isRunningExecutable (const juce::File& executable)
{
    // Directories of /proc that are not processes have no exe link, and links of other users'
    // processes may be unreadable. In both cases readlink returns -1 and the entry is skipped.
    for (const auto& entry : juce::RangedDirectoryIterator (juce::File ("/proc"), false, "*", juce::File::findDirectories))
    {
        char target[4096];
        const auto link = entry.getFile().getChildFile ("exe").getFullPathName();
        // readlink does not terminate the text it writes, so its returned length must be passed on
        // when the string is made.
        const auto size = ::readlink (link.toRawUTF8(), target, sizeof (target) - 1);

        // Linux appends " (deleted)" to the link once the running file has been unlinked, so this
        // matches only while the executable is still at its path.
        if (size > 0 && juce::String::fromUTF8 (target, (int) size) == executable.getFullPathName())
            return true;
    }

    return false;
}

// A null midiPortWarnings leaves the preference unset, which is a different case from storing "0"
// or "1".
void expectWarning (const char* midiPortWarnings, bool warned)
{
    TempFolder temp;
    // Nothing is deployed into the fresh folder, so this path names a file that does not exist.
    const auto missing = getPortHandlerExecutable (temp.folder);
    juce::PropertySet preferences;

    if (midiPortWarnings != nullptr)
        preferences.setValue ("MidiPortWarnings", midiPortWarnings);

    Receiver receiver;
    PipeMidiTransport transport (receiver);
    juce::StringArray warnings;
    const auto embedded = getEmbeddedPortHandler();
    EXPECT_FALSE (startPipeTransport (transport, missing, { embedded.data, embedded.size, {} }, preferences, [&] (const juce::String& title, const juce::String& text)
                                      {
        warnings.add (title);
        warnings.add (text); }));

    // Nothing was started, so nothing was connected.
    EXPECT_FALSE (transport.isConnected());

    if (warned)
    {
        // The callback adds the title and the text separately, so one warning makes two entries.
        // The size is asserted first because the indexing below relies on it.
        ASSERT_EQ (warnings.size(), 2);
        EXPECT_EQ (warnings[0], "Zelk Dizoda : Could not connect to MidiPortHandler !");
        EXPECT_EQ (warnings[1], "Please make sure that the file \n" + missing.getFullPathName() + " is present on your computer.\n\nThis warning can be disabled in preferences, "
                                                                                                  "by clicking on the Zelk logo.");
    }
    else
    {
        EXPECT_TRUE (warnings.isEmpty());
    }
}

// The engine's pipe transport attached to the handler's test build.
struct LoopbackSetup
{
    explicit LoopbackSetup (std::function<void (int, const Bytes&)> forward = {})
    {
        // Set before the process is launched, so no message from the handler can arrive while the
        // function is still missing.
        world.forward = std::move (forward);
        handler = std::make_unique<HandlerProcess> (DIZODA_LOOPBACK_HANDLER,
                                                    juce::StringArray { pipeName, "--world", world.name });
        // GoogleTest's ASSERT macros cannot be used in a constructor, so a failed connection is
        // recorded here but the test body still runs.
        EXPECT_TRUE (transport.connect (pipeName, 5000));
    }

    ~LoopbackSetup()
    {
        // Quitting comes before the wait because the handler is expected to end in response to it.
        // The result of the wait is ignored, so a slow handler does not fail the test here.
        transport.quit();
        handler->exitsWithin (3000);
    }

    // The loopback ports use one text as both name and identifier.
    static juce::MidiDeviceInfo port (const char* name) { return { name, name }; }

    // Members are destroyed in reverse order: the handler and the transport go first, while the
    // receiver and the world they work with still exist. Keep receiver above transport, whose
    // initializer uses it.
    juce::String pipeName = pipe::makeUniquePipeName();
    LoopbackWorld world;
    Receiver receiver;
    PipeMidiTransport transport { receiver, 3000 };
    std::unique_ptr<HandlerProcess> handler;
};
} // namespace

// An absent preference must behave like "1".
TEST (PortHandlerStart, MissingHandlerWarnsWhenWarningsAreAbsent) { expectWarning (nullptr, true); }
TEST (PortHandlerStart, MissingHandlerWarnsWhenWarningsAreOn) { expectWarning ("1", true); }
TEST (PortHandlerStart, MissingHandlerIsSilentWhenWarningsAreOff) { expectWarning ("0", false); }

TEST (PortHandlerStart, LaunchNeedsAnExecutableFile)
{
    TempFolder temp;
    const juce::String script = "#!/bin/sh\n";
    juce::String whyNot;
    // The 10 is the script's length in bytes: nine characters of "#!/bin/sh" and the newline.
    EXPECT_FALSE (launchPortHandler (temp.folder.getChildFile ("absent"), pipe::makeUniquePipeName(), script.toRawUTF8(), 10, &whyNot));
    EXPECT_TRUE (whyNot.isEmpty()); // missing: the plain "could not connect" warning follows
    const auto notExecutable = temp.folder.getChildFile ("plain");
    ASSERT_TRUE (notExecutable.replaceWithText (script));
    EXPECT_FALSE (launchPortHandler (notExecutable, pipe::makeUniquePipeName(), script.toRawUTF8(), 10, &whyNot));
    EXPECT_TRUE (whyNot.contains ("is not the one this plug-in carries"));
}

// The sanitizer-built handler may need more than the product's second to start on a loaded machine.
struct LongerPipeProbe
{
    LongerPipeProbe() { dizoda::setPipeProbeMsForTesting (15000); }
    // Restoring in the destructor also covers a failed ASSERT, which returns early from the test,
    // so later tests get the 1000 back.
    ~LongerPipeProbe() { dizoda::setPipeProbeMsForTesting (1000); }
};

TEST (PortHandlerStart, DeployedHandlerStartsConnectsAndQuits)
{
    // A data folder whose path would need quoting in a shell: the handler is started without one.
    TempFolder temp;
    const auto dataFolder = temp.folder.getChildFile ("Zelk Music Inc. (test)").getChildFile ("Dizoda $HOME;");
    const auto embedded = getEmbeddedPortHandler();
    ASSERT_EQ (deployPortHandler (dataFolder, embedded.data, embedded.size), DeploymentResult::written);
    const auto exe = getPortHandlerExecutable (dataFolder);

    Receiver receiver;
    PipeMidiTransport transport (receiver, 3000);
    // Left empty, which keeps warnings on, so an unset warned flag below really means there was
    // nothing to report.
    juce::PropertySet preferences;
    bool warned = false;
    const LongerPipeProbe longerProbe;
    ASSERT_TRUE (startPipeTransport (transport, exe, { embedded.data, embedded.size, {} }, preferences, [&] (auto&, auto&)
                                     { warned = true; }));
    EXPECT_FALSE (warned);
    EXPECT_TRUE (isRunningExecutable (exe));

    // No MIDI devices here: switching the keyboard controller off is the one open that succeeds.
    EXPECT_TRUE (openInputAndWait (transport, { "None", "None" }, 2));
    EXPECT_FALSE (openOutputAndWait (transport, { "Dizoda", "Dizoda" }));
    transport.sendRescanNotice();

    transport.quit();
    // The detached handler ends some time after quit, so its executable is polled for instead of
    // being checked once.
    EXPECT_TRUE (eventually ([&]
                             { return ! isRunningExecutable (exe); },
                             3000));
}

TEST (PortHandlerStart, OnlyTheFileJustComparedIsEverStarted)
{
    // The handler in the data folder is compared with what the plug-in carries and started from that very file:
    // another file put in its place before the start is refused, one put there after the comparison never runs.
    TempFolder temp;
    const auto embedded = getEmbeddedPortHandler();
    const auto marker = temp.folder.getChildFile ("replacement ran");
    const auto replacement = temp.folder.getChildFile ("replacement");
    ASSERT_TRUE (replacement.replaceWithText ("#!/bin/sh\ntouch '" + marker.getFullPathName() + "'\n"));
    ASSERT_EQ (::chmod (replacement.getFullPathName().toRawUTF8(), 0700), 0);

    struct Case
    {
        const char* what;
        bool swapBeforeTheStart; // false: swapped between the comparison and the start
        bool startsAndConnects;
    };

    const Case cases[] = { { "replaced after deployment", true, false }, { "replaced during the start", false, true } };

    for (const auto& c : cases)
    {
        const auto dataFolder = temp.folder.getChildFile (c.what);
        ASSERT_EQ (deployPortHandler (dataFolder, embedded.data, embedded.size), DeploymentResult::written);
        const auto exe = getPortHandlerExecutable (dataFolder);
        // Moving a sibling into place makes the path name a different file and leaves the contents
        // of the earlier one unwritten. A failed ASSERT in here returns from the lambda only, not
        // from the test.
        auto swap = [&] { ASSERT_TRUE (replacement.copyFileTo (exe.getSiblingFile ("swap")) && exe.getSiblingFile ("swap").moveFileTo (exe)); };

        if (c.swapBeforeTheStart)
            swap();
        else
            setLaunchHookForTesting (swap);

        Receiver receiver;
        PipeMidiTransport transport (receiver, 3000);
        juce::PropertySet preferences;
        juce::StringArray warnings;
        const bool connected = startPipeTransport (transport, exe, { embedded.data, embedded.size, {} }, preferences, [&] (auto& title, auto& text)
                                                   { warnings.add (title + " / " + text); });
        // The hook refers to exe and other locals of this round, so it must be cleared before they
        // go out of scope.
        setLaunchHookForTesting ({});

        EXPECT_EQ (connected, c.startsAndConnects) << c.what;
        // An absence cannot be polled for, so a fixed time passes before the marker is looked for.
        juce::Thread::sleep (200);
        EXPECT_FALSE (marker.exists()) << c.what;

        if (c.startsAndConnects)
        {
            EXPECT_TRUE (warnings.isEmpty()) << c.what;
            transport.quit();
        }
        else
        {
            ASSERT_EQ (warnings.size(), 1) << c.what;
            EXPECT_TRUE (warnings[0].contains ("is not the one this plug-in carries, so it was not started")) << warnings[0];
        }
    }
}

TEST (PortHandlerStart, MidiAndProgressReachTheTransportsReceiver)
{
    LoopbackSetup setup;
    // With echo on, the request sent to the output comes back at the input, which makes it the
    // receiver's first message.
    setup.world.echo = true;
    ASSERT_TRUE (openOutputAndWait (setup.transport, LoopbackSetup::port ("Loop Dizoda")));
    ASSERT_TRUE (openInputAndWait (setup.transport, LoopbackSetup::port ("Loop Dizoda"), 1));

    const Bytes request { 0xf0, 0x04, 0x0c, 0x37, 0x05, 0xf7 };
    setup.transport.send (juce::MidiMessage (request.data(), (int) request.size()));
    ASSERT_TRUE (eventually ([&]
                             { return setup.receiver.getMidi().size() == 1; }));
    EXPECT_EQ (setup.receiver.getMidi()[0], request);

    // The largest message the pipe takes: 0x22 is a valid data byte, and the first and last bytes
    // are replaced by the SysEx start and end.
    Bytes dump (pipe::largestMidiMessageSize, 0x22);
    dump.front() = 0xf0;
    dump.back() = 0xf7;
    // The first 100000 bytes carry no closing 0xf7, so they yield a progress report and no
    // message. The second chunk completes the dump, which arrives whole as message two without
    // another progress entry.
    setup.world.inject (0, Bytes (dump.begin(), dump.begin() + 100000));
    setup.world.inject (0, Bytes (dump.begin() + 100000, dump.end()));
    ASSERT_TRUE (eventually ([&]
                             { return setup.receiver.getMidi().size() == 2; }));
    EXPECT_EQ (setup.receiver.getMidi()[1], dump);
    EXPECT_EQ (setup.receiver.getProgress(), std::vector<juce::int64> { 100000 });
}

TEST (PortHandlerStart, EditBufferFromTheSimulatedInstrumentBehindTheHandler)
{
    // The simulated instrument sits behind the handler's loopback ports: what the handler sends to its output
    // reaches the instrument, and the instrument's answers arrive at the handler's input.
    VirtualMidiPortLayer layer;
    SimulatedInstrument instrument (layer);
    auto toInstrument = layer.openOutput (instrument.getOutputIdentifier());
    ASSERT_NE (toInstrument, nullptr);

    // Declared empty before the bridge because the two need each other: creating the setup
    // launches the handler, and the bridge's function reaches the world through this pointer.
    std::unique_ptr<LoopbackSetup> setup;
    struct Bridge : MidiPortLayer::InputListener
    {
        // Empty until assigned below, and calling an empty std::function throws, so the
        // instrument's input is started only afterwards.
        std::function<void (const Bytes&)> toHandler;
        void handleIncomingMidi (MidiPortLayer::InputPort*, const juce::MidiMessage& m) override
        {
            toHandler (bytesOf (m.getRawData(), (size_t) m.getRawDataSize()));
        }
    } bridge;

    setup = std::make_unique<LoopbackSetup> ([&] (int index, const Bytes& message)
                                             {
        // Only port 0 of the loopback world is wired to the instrument; messages for other ports
        // are dropped.
        if (index == 0)
            toInstrument->sendMessageNow (juce::MidiMessage (message.data(), (int) message.size())); });
    bridge.toHandler = [&] (const Bytes& message)
    { setup->world.inject (0, message); };
    auto fromInstrument = layer.openInput (instrument.getInputIdentifier(), bridge);
    ASSERT_NE (fromInstrument, nullptr);
    fromInstrument->start();

    ASSERT_TRUE (openOutputAndWait (setup->transport, LoopbackSetup::port ("Loop Dizoda")));
    ASSERT_TRUE (openInputAndWait (setup->transport, LoopbackSetup::port ("Loop Dizoda"), 1));

    // Taken before the request, as the reference for the bytes that come back through the handler.
    const auto expected = instrument.makeEditBufferDump();
    setup->transport.send (protocol::messageFromText (protocol::requestPanelSoundText (instrument.getSysexId())));
    ASSERT_TRUE (eventually ([&]
                             { return ! setup->receiver.getMidi().empty(); }));
    EXPECT_EQ (setup->receiver.getMidi()[0], bytesOf (expected.getRawData(), (size_t) expected.getRawDataSize()));
    EXPECT_EQ (setup->receiver.getMidi()[0].size(), 756u);

    // The input goes first because its callback dereferences setup; with setup gone, a late
    // message would go through a null pointer. On an early return, reverse destruction of the
    // locals gives the same order.
    fromInstrument.reset();
    setup.reset();
}
