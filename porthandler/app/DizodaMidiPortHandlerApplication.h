#pragma once

#include "DizodaVersions.h"
#include "HandlerPortLayer.h"
#include "PipeConnection.h"

#include <juce_events/juce_events.h>

namespace dizoda::porthandler
{
// The windowless port handler: owns the MIDI ports for one editor processor and relays port commands and MIDI
// between them and the processor over the handler's pipe. The pipe's name is the one argument on the command
// line (the base name when there is none).
class DizodaMidiPortHandlerApplication : public juce::JUCEApplicationBase,
                                         private pipe::PipeConnection,
                                         private juce::MultiTimer,
                                         private MidiInputPortCallback
{
public:
    struct Timing
    {
        int keepAliveMs = 4000; // timer 2
        int quitAfterLostMs = 10000; // timer 1
        int openRetryForMs = 1000; // a port is tried every 10 ms for this long
    };

    DizodaMidiPortHandlerApplication();
    ~DizodaMidiPortHandlerApplication() override;

    const juce::String getApplicationName() override { return "Dizoda MidiPortHandler"; }
    const juce::String getApplicationVersion() override { return dizoda::versions::portHandler; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String&) override {}
    void systemRequestedQuit() override;
    void suspended() override {}
    void resumed() override {}
    void unhandledException (const std::exception*, const juce::String&, int) override {}

protected:
    // The ports and time-outs this build runs with; a test build gives a loopback backend and shorter times.
    virtual std::unique_ptr<HandlerPortLayer> createPortLayer (const juce::StringArray& arguments);
    virtual Timing getTiming (const juce::StringArray& arguments);

private:
    enum TimerIds
    {
        quitAfterLostTimer = 1,
        keepAliveTimer = 2
    };

    void connectionMade() override;
    void connectionLost() override;
    void peerLeft() override;
    void messageReceived (const juce::MemoryBlock& message) override;
    void timerCallback (int timerId) override;
    void handleIncomingMidiMessage (MidiInputPort* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (MidiInputPort* source, const juce::uint8* data, int numBytesSoFar, double timestamp) override;

    bool openMidiIn (const juce::String& name, int slot);
    bool openMidiOut (const juce::String& name);
    void closeInput (int slot);
    void closeOutput();
    void reply (const char* text);

    template <typename Opener>
    bool tryToOpen (Opener&& opener);

    std::unique_ptr<MidiInputPort> instrumentInput;
    std::unique_ptr<MidiInputPort> kbControllerInput;
    juce::StringArray inputNames;
    juce::String instrumentInputName;
    juce::String kbControllerInputName;
    std::unique_ptr<MidiOutputPort> output;
    juce::StringArray outputNames;
    juce::String outputName;

    std::unique_ptr<HandlerPortLayer> portLayer;
    Timing timing;

    // Guards the output and the identity of the keyboard-controller input, which the inputs' threads read while
    // the message thread replaces them. Never held while a port is deleted.
    juce::CriticalSection portLock;
    const MidiInputPort* thruSource = nullptr;

    // Clients gone whose grace period has been started (peerLeft); the pipe counts them as they go.
    int peersLeftSeen = 0;

    JUCE_DECLARE_NON_COPYABLE (DizodaMidiPortHandlerApplication)
};
} // namespace dizoda::porthandler
