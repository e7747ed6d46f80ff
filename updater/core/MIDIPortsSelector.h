#pragma once

#include "UpdaterMidiPorts.h"
#include "UpdaterTiming.h"

// What an identity reply says, read from its data bytes (after F0, without F7).
struct IdentityReply
{
    bool accepted = false; // a reply of the requested family (or the bootloader family of 0008)
    bool setsVersion = false; // version and bootloader below replace the stored ones
    juce::String version;
    bool bootloader = false;
    juce::String logText; // the device line for the log, empty when none
};

// Reads an identity reply for the requested device family. Replies shorter than the bytes a family reads
// are not accepted.
IdentityReply decodeIdentityReply (juce::uint16 requestedDeviceID, const juce::uint8* data, int size);

// Version texts x.y.z and x.y.zpN as comparable numbers: x * 1000000 + y * 10000 + z * 100 + N (N = 99 without
// "p"). A text whose number does not fit an int gives -1.
int stringVersionToInt (const juce::String& version);
juce::String intVersionToString (int version);

// Finds the instrument on the MIDI ports, asks it who it is and answers the update engine's polls.
class MIDIPortsSelector : private UpdaterMidiInputCallback
{
public:
    enum Result
    {
        noResult = 0,
        noDevice = 1,
        deviceDetected = 2,
        bootloaderDetected = 3,
        panelModeDetected = 4,
        panelNoUpdate = 5,
        panelErased = 6,
        panelFirmwareSending = 7,
        panelFirmwareSucceeded = 8,
        panelUpdateFailed = 9
    };

    // The names by which state-machine documents name the results 1..9 (lower case).
    static const juce::StringArray& resultNames();
    // 1..9 for a name (any case); 1 ("no device") for any other text.
    static int resultFromName (const juce::String& name);

    MIDIPortsSelector();
    ~MIDIPortsSelector() override;

    // The port layer, the clock and the message-thread hand-over. The program keeps the defaults; tests set
    // their own before anything polls.
    void setEnvironment (std::shared_ptr<UpdaterMidiPorts> ports,
                         std::shared_ptr<UpdaterClock> clock,
                         std::shared_ptr<MessageThreadCaller> caller);
    std::shared_ptr<UpdaterMidiPorts> getPorts() const;
    std::shared_ptr<UpdaterClock> getClock() const;
    std::shared_ptr<MessageThreadCaller> getCaller() const;

    // Back to the state of a fresh program start ("Auto" ports, nothing received).
    void reset();

    bool selectMidiInputByIndex (int index);
    bool selectMidiOutputByIndex (int index);
    bool selectMidiInputByName (const juce::String& name);
    bool selectMidiOutputByName (const juce::String& name);

    juce::String getSelectedInputName() const;
    juce::String getSelectedOutputName() const;

    int processMIDIDeviceInquiry (juce::uint16 deviceID, bool checkPanelMode, int waitMs);
    int sendDeviceInquiryRequest (const juce::String& outputName, int waitMs);
    std::unique_ptr<UpdaterMidiOutput> getSelectedMidiOutput();
    int getPanelState();
    int checkMIDIPorts();

    juce::String getVersion() const;
    bool isBootloader() const;

    // Opens a port; from a worker thread the opening is handed to the message thread and waited for.
    static std::unique_ptr<UpdaterMidiInput> midiInputOpenDevice (const int* index);
    static std::unique_ptr<UpdaterMidiOutput> midiOutputOpenDevice (const int* index);

    static MIDIPortsSelector* _midiInputCallback;

private:
    void handleIncomingMidiMessage (const juce::String& sourceName, const juce::MidiMessage& message) override;

    int queryOutputs (int waitMs);
    int checkFamily000C (bool checkPanelMode, int waitMs);
    std::unique_ptr<UpdaterMidiInput> openSelectedInput();
    void recordSourceInput (const juce::String& sourceName);
    void log (const juce::String& line) const;
    juce::String deviceLine (const juce::String& text) const;

    mutable juce::CriticalSection lock;
    int selectedInputIndex = -1;
    int selectedOutputIndex = -1;
    juce::String selectedInputName { "Auto" };
    juce::String selectedOutputName { "Auto" };
    juce::uint16 deviceID = 0xFFFF;
    juce::String version { "Unknown" };
    bool bootloader = false;
    bool replyReceived = false;
    bool alternativeReplyReceived = false;
    int panelState = 0;

    mutable juce::CriticalSection environmentLock;
    std::shared_ptr<UpdaterMidiPorts> ports;
    std::shared_ptr<UpdaterClock> clock;
    std::shared_ptr<MessageThreadCaller> caller;
};
