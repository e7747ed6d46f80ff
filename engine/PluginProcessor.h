#pragma once

#include "DataFolder.h"
#include "EditorServices.h"
#include "HostChangeQueue.h"
#include "HostKind.h"
#include "InstanceArbitration.h"
#include "MidiTransport.h"
#include "ParameterNameMap.h"
#include "ParametersManager.h"
#include "SysexReader.h"
#include "ZelkInterprocessConnection.h"
#include "ZelkMasterProcess.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <vector>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

class AutomationTimers;
class AbletonVSTAutomationLoopFixer;

struct ParameterRow;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

// The editor engine's processor: one per plug-in instance (the standalone holds one). It makes no sound; it holds the
// 196 host parameters and the current preset, lays out the data folder and keeps the preferences, owns the MIDI link
// to the instrument, and saves and restores the plug-in state.
class PluginAudioProcessor : public juce::AudioProcessor,
                             public juce::MidiInputCallback,
                             public ZelkInterprocessConnection,
                             public ZelkMasterProcess,
                             public juce::MultiTimer,
                             public juce::ChangeBroadcaster
{
public:
    PluginAudioProcessor();
    ~PluginAudioProcessor() override;

    //==============================================================================
    // Host interface
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    void reset() override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumParameters() override;
    juce::String getParameterID (int index) override;
    const juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    float getParameterDefaultValue (int index) override;
    const juce::String getParameterText (int index) override;
    void setParameter (int index, float newValue) override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int index) const override;
    bool isOutputChannelStereoPair (int index) const override;
    bool silenceInProducesSilenceOut() const override;

    //==============================================================================
    // MIDI link to the instrument (ports, transports, incoming and outgoing messages)
    void handleIncomingMidiMessage (juce::MidiInput* source, const juce::MidiMessage& message) override;
    void handlePartialSysexMessage (juce::MidiInput* source, const juce::uint8* messageData, int numBytesSoFar, double timestamp) override;
    void timerCallback (int timerID) override;
    void messageReceived (const juce::MemoryBlock& message) override;
    void handleMessageFromSlave (const juce::MemoryBlock& message) override;

    // Ports and transports.
    // Fills midiInputNames and midiOutputNames from the devices present, duplicate names numbered.
    void rescanMidiPorts();
    // Gets what an open came to: true when the port opened.
    using PortAnswer = std::function<void (bool opened)>;
    // Opens the main input (whichInput 1) or the keyboard-controller input (2) by its listed name. Returns true when
    // the port opened or, through the port handler or the child process, when the command went out; it never waits
    // for their answer. The answer completes the open on the message thread (the port is remembered, or the alert
    // shows) and is then handed to `answered`. `answered` is called once: before the call returns when the outcome
    // is known at once, else on the message thread when the answer comes or the time-out passes.
    bool openMidiIn (const juce::String& name, bool reconnect, int whichInput, PortAnswer answered = {});
    // Opens the output by its listed name, as openMidiIn does.
    bool openMidiOut (const juce::String& name, bool reconnect, PortAnswer answered = {});
    // Closes the keyboard-controller input (the setup page, when the main input takes its port).
    void closeKbControllerInput();
    // Opens the remembered or detected ports: the last step of construction.
    void openRememberedMidiPorts();
    // True when this process holds both the main input and the output open (the direct transport); the other
    // transports leave the ports to another process.
    bool holdsOpenMainPorts() const;
    // False when no output is open to reach the instrument through (the direct transport holds none); the port
    // handler and the child process hold their output themselves and count as open.
    bool isOutputOpen() const;
    // Says goodbye to the port handler or child process when that transport is in use (a port handler that can serve
    // the next processor of this plug-in is left running for it instead, see PipeMidiTransport::leave).
    void closeTransport();
    // The port-handler client starts transport 2 or 1 with these, at the transport step of construction.
    // startPipeTransport probes the handler before it returns; startPipeTransportInBackground does not wait for the
    // handler: startHandler runs on the connection's own thread, what is sent until the handler attaches goes out
    // behind the probe, and whenUnreachable runs (on that thread) when it was not started or never attaches.
    bool startPipeTransport (const juce::String& pipeName);
    // With a handler identity (the plug-in's start), the transport first takes over a handler of that identity that a
    // processor before it left running (see PipeMidiTransport::leave); startHandler then returns the started
    // handler's process id.
    bool startPipeTransportInBackground (const juce::String& pipeName, std::function<bool()> startHandler, std::function<void()> whenUnreachable);
    bool startPipeTransportInBackground (const juce::String& pipeName, const dizoda::PipeMidiTransport::HandlerIdentity& identity,
                                         std::function<int()> startHandler, std::function<void()> whenUnreachable);
    // Waits until the transport reaches its other side (direct ports and the child process: at once); false when it
    // did not within the time-out.
    bool waitUntilTransportReady (int timeoutMs);
    bool startChildProcessTransport (const juce::File& executable);
    bool sendMessageToPipe (juce::uint8 kind, const juce::MemoryBlock& body);
    bool sendMessageToPipe (const juce::ValueTree& tree);

    // The one path by which anything reaches the instrument. Sends nothing while the instance is inactive.
    bool sendMidiMessage (const juce::MidiMessage& message);
    // The same, telling `done` when the message has left the port or why it could not (on a thread of the
    // transport's own, or at once): for the long SysEx whose sender goes on once it is out (a bank restore).
    void sendMidiMessage (const juce::MidiMessage& message, dizoda::MidiPortLayer::SendDone done);

    // Outgoing instrument messages.
    void createAndSendSysex (const juce::String& text);
    void sendValueTo14BitsMSBLSB (int index, float value, const ParameterRow& row);
    void sendValueToSteppedMSB (int index, float value, const ParameterRow& row);
    void sendValueToOnOffMSB (int index, float value, const ParameterRow& row);
    void setSelectedparameterAndValue (int nrpnMsb, int nrpnLsb, int dataMsb, int dataLsb);
    void setSelectedParameter (int nrpnMsb, int nrpnLsb);
    void sendValueToOnOffMSB (int ignored, float value);
    void createCCMidiMessage (int controller, int value);
    void sendActiveSequenceToHardware();
    void sendToPanelSound (SysexReader preset);
    void sendToPanelSound(); // the current preset
    void requestPanelSound();
    void requestPreset (int slot);
    void requestAllPresets();
    void requestGlobal();
    void requestCurrentNrpn();
    void requestNrpnParameter (int nrpnMsb, int nrpnLsb);
    void requestMapping();
    void sendCCMappingToHardware();
    void sendGlobalSysexToHardware (int settingSysexId, int valueHigh, int valueLow);
    void cancellGet();
    void log (const juce::String& text);

    // Runs, on the calling thread, every host change and host MIDI message queued so far (the engine thread does the
    // same whenever something is queued). Not for the host's audio thread.
    void flushHostChanges();

    // Makes the reader's preset the current preset and tells the host every parameter.
    void loadPreset (SysexReader reader, bool echo);
    void loadPreset (const juce::File& file, bool echo);

    // Where the hardware-bank mirror lives.
    juce::File getHardwareBankFolder() const;
    // The mirror's file of a hardware slot 0..255 ("000.syx" to "255.syx").
    juce::File getHardwareSlotFile (int slot) const;
    // Whether the mirror can give a slot's preset: the slot's file is there and holds a whole preset message.
    bool isSlotInHardwareMirror (int slot) const;
    // Switches the instrument to a hardware slot 0..255: control change 0 = slot / 16384, control change 32 =
    // slot / 128 and program change slot mod 128, on the instrument's receive channel. Nothing for another slot.
    void sendBankSelectAndProgramChange (int slot);

    //==============================================================================
    int getParameterIDFromName (const juce::String& name) const;
    static juce::ValueTree createValueTreeFromCsvBinary (const void* data, int size);
    static bool createFileAndFillFromMemory (const juce::String& path, const char* data, size_t size);

    // The host asked for the editor: the active-instance rule runs here (message thread). True when this instance
    // became the active one (it took the active number or was inactive before).
    bool applyInstanceRuleForEditor();
    // Starts the open editor's setup-page globals request (SetupPageTimer::globalsRequest) at 20 ms.
    void startSetupPageGlobalsRequest();
    static constexpr int setupPageGlobalsDelayMs = 20;

    // What went wrong while this processor set itself up (folders or files that could not be written).
    juce::StringArray getStartupProblems() const { return startupLog.getProblems(); }

    const dizoda::DataFolderPaths& getDataFolderPaths() const noexcept { return paths; }
    dizoda::PreferencesFile* getPropertiesFile() const noexcept { return propertiesFile.get(); }

    // The counters shared by the processors of this module (a copy, for display and tests).
    static dizoda::InstanceCounters getInstanceCounters();

    //==============================================================================
    // Carries one parameter change to the message thread.
    class ParameterChangedMessage : public juce::Message
    {
    public:
        ParameterChangedMessage (int index, float value)
            : parameterIndex (index), parameterValue (value) {}

        int parameterIndex;
        float parameterValue;
    };

    // Applies ParameterChangedMessages on the message thread.
    class Messagehandler : public juce::MessageListener
    {
    public:
        explicit Messagehandler (PluginAudioProcessor* p)
            : processor (p) {}
        void handleMessage (const juce::Message& message) override;

    private:
        PluginAudioProcessor* processor;
    };

    //==============================================================================
    // Members, in the order the rest of the engine relies on.
    EditorServices* editor = nullptr;
    int instanceID = 0;
    std::unique_ptr<dizoda::PreferencesFile> propertiesFile;
    LibrarianServices* panelLibrarian = nullptr;

    // Held while the engine uses `editor` or `panelLibrarian` (from any thread) and while they are set or
    // cleared, so an editor that closes never disappears under a MIDI thread that is calling into it.
    juce::CriticalSection editorLock;

    // Reports a problem the musician should see (any thread). The engine opens no dialog: the open editor shows
    // it, or the next one to open.
    void reportProblem (const juce::String& title, const juce::String& message);
    // Hands the start-up log's notices (the data folder, the settings file) to the editor, each once per process.
    void reportStartupNotices();
    const std::shared_ptr<EngineProblemQueue> problems = std::make_shared<EngineProblemQueue>();
    ParametersManager parametersManager;
    int currentProgram = 0;
    juce::ValueTree ccMapping { "CCMAPPING" };
    juce::ValueTree cvSpecialValues { "CVSpecialValues" };
    // The ports live in the transport (the direct one holds the main input, the keyboard-controller input and
    // the output); the lists are the names of the last scan and the devices they stand for.
    juce::StringArray midiInputNames, midiOutputNames;
    juce::Array<juce::MidiDeviceInfo> scannedInputs, scannedOutputs;
    // Read by every host change: on a cache line of its own, away from the flags other threads write.
    alignas (64) std::atomic<bool> sendingEnabled { false };
    alignas (64) std::atomic<bool> stateRestoredAndLoaded { false };
    std::atomic<bool> pluginInstanceIsActive { true };
    std::atomic<bool> programChangeSettled { true };
    std::atomic<bool> parametersChanged { false };
    std::atomic<bool> sysexReceived { false };
    // The same for every processor (built from the embedded table once per process), read only.
    std::shared_ptr<const ParameterNameMap> parameterIndexByName;
    juce::File dataFolder;
    juce::File presetsLibraryFolder;
    juce::File programChangeFolder;
    juce::File categoriesFile;
    juce::File presetSelectorFolder;
    juce::ValueTree globalSettings;
    juce::OwnedArray<SysexReader> selectorPresets;
    std::atomic<int> bankMSB { 0 }, bankLSB { 0 };
    std::atomic<int> currentPreset { -1 };
    std::atomic<int> nrpnMSB { 0 }, nrpnLSB { 0 };
    std::atomic<int> dataMSB { 0 }, dataLSB { 0 };
    std::atomic<int> currentNrpnID { 0 };
    std::atomic<juce::int64> numBytesSoFar { 0 };
    std::unique_ptr<SysexReader> presetReader;
    SysexReader::CArpeg sequence;
    std::atomic<int> pitchWheel { 8192 };
    juce::PluginHostType hostType { dizoda::getHostOfThisProcess() };
    dizoda::HostKind hostKind = dizoda::detectHostKind();
    std::unique_ptr<AutomationTimers> automationTimers;
    std::unique_ptr<AbletonVSTAutomationLoopFixer> automationLoopFixer;
    int transportMode = 0;
    std::unique_ptr<Messagehandler> messageHandler;

    // The engine's locks, always taken in this order (a thread holding one never asks for one above it):
    //   1. hostWorkLock (private): whoever applies queued host changes and host MIDI (the engine thread, and
    //      flushHostChanges); held across the incoming handler and the send. Never taken while holding another,
    //      except by the message thread's bounded try in completeQueuedChangesHere, which never waits for it.
    //   2. editorLock (above).
    //   3. presetLock, then the current preset's own lock (SysexReader::getLock).
    //   4. ccMappingLock.
    //   5. the transport's own locks, taken inside sendMidiMessage and the port opens: the output's; the pipe's and
    //      the child's command lock, then (the pipe's probe lock, then) their writer's lock (OrderedWriter: what
    //      waits for its thread). Their queue of unanswered opens is taken with no probe or writer lock held. The
    //      pipe's link lock (its writer's probe (re)connecting, or closing the connection to wake that probe) is
    //      taken with no sender's lock held, and the probe lock may be taken inside it, never the other way round.
    //      The pipe connection's write lock is taken only by the pipe's writer thread (and the probe on it), and the
    //      child link's pipe is written only by the child's writer thread, with none of these held, so no sender waits
    //      for the pipe or the child; closeTransport's last "quit" is written once the pipe's writer thread has
    //      ended, again with none of these held. Answers to port opens are handed over with none of them held and
    //      completed on the message thread.
    // The parameter store takes no lock: its values are atomics, and its tree is written on the message thread with
    // no lock held, so a tree listener may take any of them. The host's audio thread takes none of them.

    // Guards the current preset between the host's threads and the MIDI threads.
    juce::CriticalSection presetLock;

    // Guards ccMapping between the MIDI threads and the message thread.
    juce::CriticalSection ccMappingLock;

    // Shows a port alert ("Could not open MIDI input ..."); a native alert box unless a test puts its own.
    std::function<void (const juce::String&)> portAlert;

    static constexpr int bankOnIndex = 193, bankNumIndex = 194;

    // The one-shot timer that sets programChangeSettled again; callers clear the flag and start it.
    static constexpr int programChangeGuardTimer = 1;

protected:
    // Hands one message to the active transport; sendMidiMessage has already checked the instance may talk.
    virtual void sendToTransport (const juce::MidiMessage& message);

private:
    // Keeps the two settings processBlock needs in step with the preferences, so the audio thread never reads the
    // preferences file.
    struct HostMidiSettings : public juce::ChangeListener
    {
        explicit HostMidiSettings (PluginAudioProcessor& p)
            : processor (p) {}
        void changeListenerCallback (juce::ChangeBroadcaster*) override { refresh(); }
        void refresh();

        PluginAudioProcessor& processor;
        std::atomic<bool> hostIsMidiInput { false };
        std::atomic<bool> echoMidiFromHost { false };
    };

    bool isStandaloneBuild() const;

    // Host changes: starting and stopping the engine thread, queueing host MIDI, and what applying one change does.
    void startHostChanges();
    void stopHostChanges();
    void pushHostMidi (const juce::MidiBuffer& midiMessages);
    void applyParameterChange (int index, float hostValue, bool send);
    void applyHostRecord (const dizoda::HostChangeQueue::Record& record);
    void closeOutputOfInactiveInstance();

    // What the transport delivers, on its own thread.
    struct TransportReceiver : dizoda::MidiTransport::Receiver
    {
        explicit TransportReceiver (PluginAudioProcessor& p)
            : processor (p) {}
        void transportMessageReceived (const juce::MidiMessage& message, const juce::String& sourceName) override;
        void transportPartialSysex (juce::int64 numBytesSoFar) override;

        PluginAudioProcessor& processor;
    };

    // Ports and transports.
    void createDirectTransport();
    bool openPort (bool isInput, const juce::String& name, int whichInput, std::function<void (bool opened, bool alertAllowed)> complete,
                   PortAnswer answered);
    void completeInputOpen (const juce::String& name, bool reconnect, int whichInput, bool opened, bool alertAllowed);
    void completeOutputOpen (const juce::String& name, bool reconnect, bool opened, bool alertAllowed);
    void reconnectLibrarian (bool reconnect);
    void showPortAlert (const juce::String& message);
    void stopMainInput();
    void closePorts();
    void runPortWatch();

    // Outgoing.
    int getSysexId() const;
    bool isSendingAllowed() const;

    // Incoming.
    void handleIncoming (const juce::MidiMessage& message, const juce::String& sourceName);
    void handleInstrumentSysex (const juce::MidiMessage& message);
    void receiveEditBuffer (const juce::MidiMessage& message);
    void receiveStoredPreset (const juce::MidiMessage& message);
    // Writes a preset the instrument stored into its mirror file (and follows it when no program change is pending).
    void writeStoredPreset (const juce::MidiMessage& message, int slot, const juce::String& presetName);
    void receiveGlobals (const juce::MidiMessage& message);
    void receiveOneGlobal (const juce::MidiMessage& message);
    void receiveCcMap (const juce::MidiMessage& message);
    void receiveSequence (const juce::MidiMessage& message);
    void recordInvalidSysex (int length);
    void selectNrpn (int msb, int lsb);
    void receivePresetReport (int slot);
    int findParameterByNrpn (int msb, int lsb) const;
    void handleChannelMessage (const juce::MidiMessage& message);
    void handleControlChange (int controller, int value);
    void handleProgramChange (int program);
    void mapControllerToRow (int controller, int value, const ParameterRow& row);
    void deliverFromInstrument (int parameterIndex, float hostValue);

    // A change made on the message thread runs the queue there (see setParameter); false when the engine thread
    // kept its work lock too long, so that it takes the change along.
    bool completeQueuedChangesHere();

    // What every host change reads, on a cache line of its own: the engine thread writes its lock and scratch
    // space all the time, and sharing their line made each change on the host's thread wait for it.
    alignas (64) juce::Thread::ThreadID messageThreadId = nullptr;
    std::unique_ptr<dizoda::HostChangeQueue> hostChanges;
    std::unique_ptr<dizoda::HostChangeWorker> hostWorker;

    alignas (64) std::recursive_mutex hostWorkLock;
    dizoda::ReusedByteBlock::Ptr hostMidiScratch; // not cleared: pop() writes what is read

    dizoda::StartupLog startupLog;
    dizoda::DataFolderPaths paths;
    HostMidiSettings hostMidiSettings { *this };

    // True until the processor starts going away: an answer to a port open that reaches the message thread later is
    // then dropped.
    std::shared_ptr<std::atomic<bool>> portAnswersWanted = std::make_shared<std::atomic<bool>> (true);

    // Declared last: the transport goes first when the processor is destroyed, before anything it delivers to.
    std::shared_ptr<dizoda::MidiPortLayer> portLayer = dizoda::MidiPortLayer::getLayerForNewProcessor();
    TransportReceiver transportReceiver { *this };
    std::unique_ptr<dizoda::MidiTransport> transport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginAudioProcessor)
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
