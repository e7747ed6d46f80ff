#pragma once

#include "DataFolder.h"
#include "EditorServices.h"
#include "InstanceArbitration.h"
#include "ParameterNameMap.h"
#include "ParametersManager.h"
#include "SysexReader.h"
#include "ZelkInterprocessConnection.h"
#include "ZelkMasterProcess.h"

#include <atomic>
#include <juce_audio_devices/juce_audio_devices.h>
#include <juce_audio_processors/juce_audio_processors.h>

class AutomationTimers;
class AbletonVSTAutomationLoopFixer;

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
    const juce::String getParameterName (int index) override;
    float getParameter (int index) override;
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

    // Fills midiInputNames and midiOutputNames from the devices present.
    void rescanMidiPorts();
    // Opens the main input (slot 1) or the keyboard-controller input (slot 2) by name.
    bool openMidiIn (const juce::String& name, bool showAlert, int slot);
    // Opens the output by name.
    bool openMidiOut (const juce::String& name, bool showAlert);
    // Opens the remembered or detected ports: the last step of construction.
    void openRememberedMidiPorts();
    // Says goodbye to the port handler or child process when that transport is in use.
    void closeTransport();

    // The one path by which anything reaches the instrument. Sends nothing while the instance is inactive.
    bool sendMidiMessage (const juce::MidiMessage& message);

    // Requests and senders of the instrument protocol used by the processor itself.
    void requestPanelSound();
    void sendToPanelSound();
    void cancellGet();

    // Makes the reader's preset the current preset and tells the host every parameter.
    void loadPreset (SysexReader reader, bool echo);
    void loadPreset (const juce::File& file, bool echo);

    //==============================================================================
    int getParameterIDFromName (const juce::String& name) const;
    static juce::ValueTree createValueTreeFromCsvBinary (const void* data, int size);
    static bool createFileAndFillFromMemory (const juce::String& path, const char* data, size_t size);

    // The host asked for the editor: the active-instance rule runs here (message thread).
    void applyInstanceRuleForEditor();

    // What went wrong while this processor set itself up (folders or files that could not be written).
    juce::StringArray getStartupProblems() const { return startupLog.getProblems(); }

    const dizoda::DataFolderPaths& getDataFolderPaths() const noexcept { return paths; }
    juce::PropertiesFile* getPropertiesFile() const noexcept { return propertiesFile.get(); }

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
    std::unique_ptr<juce::PropertiesFile> propertiesFile;
    LibrarianServices* panelLibrarian = nullptr;
    ParametersManager parametersManager;
    int currentProgram = 0;
    juce::ValueTree ccMapping { "CCMAPPING" };
    juce::ValueTree cvSpecialValues { "CVSpecialValues" };
    std::unique_ptr<juce::MidiInput> midiInput;
    std::unique_ptr<juce::MidiInput> kbControllerInput;
    std::unique_ptr<juce::MidiOutput> midiOutput;
    juce::StringArray midiInputNames, midiOutputNames;
    std::atomic<bool> sendingEnabled { false };
    std::atomic<bool> stateRestoredAndLoaded { false };
    std::atomic<bool> pluginInstanceIsActive { true };
    std::atomic<bool> programChangeSettled { true };
    std::atomic<bool> parametersChanged { false };
    std::atomic<bool> sysexReceived { false };
    std::unique_ptr<ParameterNameMap> parameterIndexByName;
    juce::File dataFolder;
    juce::File presetsLibraryFolder;
    juce::File programChangeFolder;
    juce::File categoriesFile;
    juce::File presetSelectorFolder;
    juce::ValueTree globalSettings;
    juce::OwnedArray<SysexReader> selectorPresets;
    int bankMSB = 0, bankLSB = 0;
    std::atomic<int> currentPreset { -1 };
    int nrpnMSB = 0, nrpnLSB = 0;
    int dataMSB = 0, dataLSB = 0;
    int currentNrpnID = 0;
    std::atomic<juce::int64> numBytesSoFar { 0 };
    std::unique_ptr<SysexReader> presetReader;
    SysexReader::CArpeg sequence;
    int pitchWheel = 8192;
    juce::PluginHostType hostType;
    std::unique_ptr<AutomationTimers> automationTimers;
    std::unique_ptr<AbletonVSTAutomationLoopFixer> automationLoopFixer;
    int transportMode = 0;
    std::unique_ptr<Messagehandler> messageHandler;
    juce::ValueTree programsTree;

    // Guards the current preset between the host's threads and the MIDI threads.
    juce::CriticalSection presetLock;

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
    void closeOutputOfInactiveInstance();

    dizoda::StartupLog startupLog;
    dizoda::DataFolderPaths paths;
    HostMidiSettings hostMidiSettings { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginAudioProcessor)
};

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
