#include "EmbeddedPortHandler.h"
#include "HandlerTestSupport.h"
#include "PortHandlerConnection.h"

using namespace dizoda;
using namespace dizoda::test;

namespace
{
struct TempFolder
{
    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }
    juce::File folder = juce::File::createTempFile ("porthandler client");
};

class Receiver : public PortHandlerConnection::Receiver
{
public:
    void handlePortHandlerMidi (const juce::MidiMessage& message) override
    {
        const std::lock_guard<std::mutex> l (lock);
        midi.push_back (bytesOf (message.getRawData(), (size_t) message.getRawDataSize()));
    }

    void handlePortHandlerProgress (juce::int64 numBytesSoFar) override
    {
        const std::lock_guard<std::mutex> l (lock);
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

// A client attached to the handler's test build, its loopback world echoing output 0 into input 0.
struct LoopbackSetup
{
    LoopbackSetup()
    {
        world.echo = true;
        handler = std::make_unique<HandlerProcess> (DIZODA_LOOPBACK_HANDLER,
                                                    juce::StringArray { pipeName, "--world", world.name });
        EXPECT_TRUE (client.connectTo (pipeName));
        EXPECT_TRUE (eventually ([this]
                                 { return client.isAttached(); }));
    }

    ~LoopbackSetup()
    {
        client.quit();
        handler->exitsWithin (3000);
    }

    juce::String pipeName = pipe::makeUniquePipeName();
    LoopbackWorld world;
    Receiver receiver;
    PortHandlerConnection client { receiver };
    std::unique_ptr<HandlerProcess> handler;
};

void expectWarning (const char* midiPortWarnings, bool warned)
{
    TempFolder temp;
    const auto missing = temp.folder.getChildFile ("Dizoda MidiPortHandler(x64)");
    juce::PropertySet preferences;

    if (midiPortWarnings != nullptr)
        preferences.setValue ("MidiPortWarnings", midiPortWarnings);

    Receiver receiver;
    PortHandlerConnection client (receiver);
    juce::StringArray warnings;
    const auto start = juce::Time::getMillisecondCounter();
    EXPECT_FALSE (startPipeTransport (client, missing, preferences, [&] (const juce::String& title, const juce::String& text)
                                      {
        warnings.add (title);
        warnings.add (text); }));

    // About one second of probing: 101 sends 10 ms apart.
    const auto elapsed = juce::Time::getMillisecondCounter() - start;
    EXPECT_GE (elapsed, 950u);
    EXPECT_LE (elapsed, 4000u);

    if (warned)
    {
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
} // namespace

TEST (PortHandlerConnection, MissingHandlerWarnsWhenWarningsAreAbsent) { expectWarning (nullptr, true); }
TEST (PortHandlerConnection, MissingHandlerWarnsWhenWarningsAreOn) { expectWarning ("1", true); }
TEST (PortHandlerConnection, MissingHandlerIsSilentWhenWarningsAreOff) { expectWarning ("0", false); }

TEST (PortHandlerConnection, LaunchNeedsAnExecutableFile)
{
    TempFolder temp;
    EXPECT_FALSE (launchPortHandler (temp.folder.getChildFile ("absent"), pipe::makeUniquePipeName()));
    const auto notExecutable = temp.folder.getChildFile ("plain");
    ASSERT_TRUE (notExecutable.replaceWithText ("#!/bin/sh\n"));
    EXPECT_FALSE (launchPortHandler (notExecutable, pipe::makeUniquePipeName()));
}

TEST (PortHandlerConnection, DeployedHandlerStartsConnectsAndQuits)
{
    // A data folder whose path needs quoting in a shell: the handler is started without one.
    TempFolder temp;
    const auto dataFolder = temp.folder.getChildFile ("Zelk Music Inc. (test)").getChildFile ("Dizoda $HOME;");
    const auto embedded = getEmbeddedPortHandler();
    ASSERT_EQ (deployPortHandler (dataFolder, embedded.data, embedded.size), DeploymentResult::written);
    const auto exe = dataFolder.getChildFile ("Dizoda MidiPortHandler(x64)");

    Receiver receiver;
    PortHandlerConnection client (receiver);
    juce::PropertySet preferences;
    bool warned = false;
    const auto start = juce::Time::getMillisecondCounter();
    ASSERT_TRUE (startPipeTransport (client, exe, preferences, [&] (auto&, auto&)
                                     { warned = true; }));
    EXPECT_FALSE (warned);
    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 1000u);

    // No MIDI devices here: switching the keyboard controller off is the one open that succeeds.
    EXPECT_TRUE (client.openMidiIn ("None", 2));
    EXPECT_TRUE (client.sendRescanNotice());

    const auto socket = pipe::getPrivatePipeFolder().getChildFile (client.getPipeName());
    EXPECT_TRUE (socket.exists());
    client.quit();
    EXPECT_TRUE (eventually ([&]
                             { return ! socket.exists(); },
                             3000)); // the handler closed its pipe on the way out
}

TEST (PortHandlerConnection, OpenSucceedsOnlyOnTheHandlersOk)
{
    LoopbackSetup setup;
    EXPECT_TRUE (setup.client.openMidiOut ("Loop Dizoda"));
    EXPECT_TRUE (setup.client.openMidiIn ("Loop Dizoda", 1));
    EXPECT_FALSE (setup.client.openMidiIn ("Loop Dizoda", 3));
    EXPECT_FALSE (setup.client.openMidiIn ("Loop Dizoda 2", 1)); // a numbered name the handler does not know

    // An answer that comes after the client gave up is not taken for the next command's.
    setup.client.setReplyTimeoutMs (100);
    EXPECT_FALSE (setup.client.openMidiOut ("Loop Dead"));
    setup.client.setReplyTimeoutMs (3000);
    EXPECT_TRUE (setup.client.openMidiOut ("Loop Dizoda"));
}

TEST (PortHandlerConnection, MidiAndProgressReachTheReceiver)
{
    LoopbackSetup setup;
    ASSERT_TRUE (setup.client.openMidiOut ("Loop Dizoda"));
    ASSERT_TRUE (setup.client.openMidiIn ("Loop Dizoda", 1));

    const Bytes request { 0xf0, 0x04, 0x0c, 0x37, 0x05, 0xf7 };
    EXPECT_TRUE (setup.client.sendMidi (juce::MidiMessage (request.data(), (int) request.size())));
    ASSERT_TRUE (eventually ([&]
                             { return setup.receiver.getMidi().size() == 1; }));
    EXPECT_EQ (setup.receiver.getMidi()[0], request);

    Bytes dump (pipe::largestMidiMessageSize, 0x22);
    dump.front() = 0xf0;
    dump.back() = 0xf7;
    setup.world.inject (0, Bytes (dump.begin(), dump.begin() + 100000));
    setup.world.inject (0, Bytes (dump.begin() + 100000, dump.end()));
    ASSERT_TRUE (eventually ([&]
                             { return setup.receiver.getMidi().size() == 2; }));
    EXPECT_EQ (setup.receiver.getMidi()[1], dump);
    EXPECT_EQ (setup.receiver.getProgress(), std::vector<juce::int64> { 100000 });
}
