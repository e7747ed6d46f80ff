/*
 * Declares an engine thread that walks a state machine, and the interface through which it shows
 * its progress. The machine is a tree of owned states and instructions whose links to each other
 * are names, looked up at the moment of a jump. The window's thread leaves requests in
 * pendingState or resets currentState, and the worker acts on them; lock guards this exchange. The
 * worker enters a state when previousState and currentState differ, which is the signal that ties
 * the private methods together. Several raw pointers refer into maps of the same object, so those
 * maps must keep their entries while the worker runs.
 */
#pragma once

#include "MIDIPortsSelector.h"
#include "OutsideInput.h"
#include "SysexSender.h"

#include <juce_cryptography/juce_cryptography.h>

#include <map>
#include <set>

// How the update engine reports to its window; always called on the message thread.
class FirmwareUpdaterCallback
{
public:
    FirmwareUpdaterCallback() = default;
    FirmwareUpdaterCallback (const FirmwareUpdaterCallback&) = default;
    FirmwareUpdaterCallback& operator= (const FirmwareUpdaterCallback&) = default;
    virtual ~FirmwareUpdaterCallback() = default;
    // Sent on each entry, before the state's instructions run. The old name is "none" for the
    // first state after a start or a port selection.
    virtual void stateChanged (juce::String oldStateName, juce::String newStateName) = 0;
    // The text arrives with its "?(version)" marker already replaced.
    virtual void updateTextField (juce::String name, juce::String text, bool visible) = 0;
    // Enabled is true just when the XML gives the state as "enabled".
    virtual void updateButton (juce::String name, juce::String text, bool enabled) = 0;
    virtual void print (juce::String text, bool flag) = 0;
    // A fraction, not a percentage: 250 of 1000 bytes gives 0.25. It goes back to 0 on each state
    // entry.
    virtual void downloadingProgress (double progress) = 0;
};

// The firmware updater's engine: loads the state machine of one instrument model from its XML document,
// collects and verifies the firmware archives, and runs the machine on its worker thread.
class FirmwareUpdater : public juce::Thread
{
public:
    // Has no base class, so a handler for std::exception does not catch it.
    class FirmwareUpdaterException
    {
    public:
        FirmwareUpdaterException (int code, const juce::String& text)
            : errorCode (code), message (text) {}

        int errorCode;
        juce::String message;
    };

    // States are held by pointer, so a State* stays valid while further states are added.
    class StatesMachine
    {
    public:
        // The instructions run once on entry; afterwards the worker polls and looks up the result
        // in transitions.
        class State
        {
        public:
            // The virtual destructor lets an OwnedArray delete through the base and makes
            // dynamic_cast possible. A new kind of instruction needs a branch in both
            // parseXmlInstruction and processInstructions, since the worker passes over a type it
            // does not test for.
            class Instruction
            {
            public:
                virtual ~Instruction() = default;
            };

            class TextFieldInstruction : public Instruction
            {
            public:
                juce::String name, text;
                bool visible = true;
            };

            class ButtonInstruction : public Instruction
            {
            public:
                // state controls whether the button can be pressed; gotoState is where a click
                // leads, and may be empty.
                juce::String name, text, state, gotoState;
            };

            class PrintInstruction : public Instruction
            {
            public:
                juce::String text;
                bool flag = false;
            };

            class SendSysExInstruction : public Instruction
            {
            public:
                // "erase" and "panel update state" are short built-in messages. Another
                // messageKind names an archive entry, with "$(version)" replaced and ".syx" added.
                juce::String messageKind, endPollingMode;
                // Parsing keeps this between 32 and 256.
                int packetSize = 256;
                float waitTime = 0.5f;
                // Keyed by polling result, like the state's table, but used for this transfer
                // alone.
                std::map<int, juce::String> transitions;
            };

            class WaitInstruction : public Instruction
            {
            public:
                float seconds = 0.0f;
            };

            // Changes the current state without ending the list: the instructions after it still
            // run before the new state is entered.
            class GotoStateInstruction : public Instruction
            {
            public:
                juce::String state;
            };

            class CheckInstruction : public Instruction
            {
            public:
                // The worker evaluates "versionNumber"; with another name the nested list is
                // skipped.
                juce::String name;
                // The outcome that lets the nested list run: true for the same version, false for
                // a different one.
                bool value = false;
                juce::OwnedArray<Instruction> instructions;
            };

            juce::String name;
            // Holds the XML attributes of the state except its name.
            std::map<juce::String, juce::String> attributes;
            juce::OwnedArray<Instruction> instructions;
            // Maps a polling result to the name of the next state. Results of 0 or below are not
            // looked up.
            std::map<int, juce::String> transitions;

            // A missing attribute and an empty one look the same to the caller.
            juce::String getAttribute (const juce::String& key) const
            {
                auto it = attributes.find (key);
                return it != attributes.end() ? it->second : juce::String();
            }
        };

        juce::String initialState;
        std::map<juce::String, std::unique_ptr<State>> states;

        // Gives null for an unknown name, which the parser uses to test targets.
        State* getState (const juce::String& stateName) const
        {
            auto it = states.find (stateName);
            return it != states.end() ? it->second.get() : nullptr;
        }
    };

    // Throws FirmwareUpdaterException when the document is refused. The callback is not owned and
    // may be null, in which case the window calls are skipped. The worker does not run until start
    // is called.
    FirmwareUpdater (juce::String xmlText,
                     juce::String deviceName,
                     bool consoleMode,
                     FirmwareUpdaterCallback* callback,
                     juce::StringArray& searchPaths,
                     bool unused);
    FirmwareUpdater (juce::File xmlFile,
                     juce::String deviceName,
                     bool consoleMode,
                     FirmwareUpdaterCallback* callback,
                     juce::StringArray& searchPaths,
                     bool unused);
    ~FirmwareUpdater() override;

    void run() override;
    void start();
    // Asks the worker to stop and waits until it has ended; every wait of the worker wakes on this.
    void stopWorker();

    // Changing the mode while the worker runs stops and restarts it, so the machine goes back to
    // its initial state.
    void setAdvancedMode (bool advanced);
    bool isAdvancedMode() const { return advancedMode; }

    juce::String getLatestAvailableFirmware() const;
    juce::StringArray getAvailableFirmwares() const;
    bool selectFirmware (juce::String version);

    juce::StringArray getAvailableMidiInputs() const;
    juce::StringArray getAvailableMidiOutputs() const;
    // Also sends a started machine back to its initial state, as does selectMidiOutputName.
    int selectMidiInputName (juce::String& name);
    int selectMidiOutputName (juce::String& name);

    void buttonClicked (juce::String buttonName);

    // Definition loading.
    void parseXml (const juce::XmlElement* root);
    juce::OwnedArray<StatesMachine::State::Instruction> parseXmlInstruction (juce::XmlElement* element,
                                                                             StatesMachine* machine,
                                                                             StatesMachine::State* state);

    // Firmware archives.
    void collectAvailableFirmwares (juce::StringArray& searchPaths);
    void findFirmwareStreams (juce::ZipFile& archive);
    void findFirmwareStreams (const juce::File& path);
    void findFirmwareStreams (const juce::Array<juce::File>& files);
    void findFirmwareStreams (juce::StringArray& searchPaths);
    int checkFirmwareFile (const juce::File& file);
    int checkFirmwareFile (juce::InputStream& stream);

    // Accessors for the window and the tests.
    juce::uint16 getDeviceNumber() const { return deviceNumber; }
    // In seconds, 0 or more.
    int getTimeout() const { return timeout; }
    juce::String getTimeoutState() const { return timeoutState; }
    int getTrailingByteCount() const { return trailingByteCount; }
    const StatesMachine* getMachine() const;
    juce::String getCurrentStateName() const;
    juce::String getSelectedVersion() const;
    double getProgress() const { return progress.load(); }

    // The archive-name prefix of a device ("dizoda" for the Dizoda); empty for unknown devices.
    static juce::String getDevicePrefix (const juce::String& deviceName);

    // The program file searched for an appended archive; tests point it elsewhere.
    static void setApplicationFileForSearch (const juce::File& file);

    // Static, so engines in the same process share one port selection.
    static MIDIPortsSelector _MIDISelector;

private:
    struct Firmware
    {
        // sendFirmwarePart rewinds this stream and opens it as a zip for each part.
        std::unique_ptr<juce::InputStream> stream;
        std::map<juce::String, juce::String> partDigests; // entry name -> SHA-256 (lower-case hex)
    };

    FirmwareUpdater (juce::String deviceName, bool consoleMode, FirmwareUpdaterCallback* callback);
    void load (dizoda::outside::XmlResult document, juce::StringArray& searchPaths);
    void addFirmware (int version, std::unique_ptr<juce::InputStream> stream, std::map<juce::String, juce::String> digests);
    int verifyArchive (juce::InputStream& stream, std::map<juce::String, juce::String>* digests);
    void validateReferences (StatesMachine& machine);

    // Worker steps.
    bool enterState();
    // False means that the rest of the list must not run, either because the thread is to stop or
    // because a part failed.
    bool processInstructions (const juce::OwnedArray<StatesMachine::State::Instruction>& list);
    bool sendFirmwarePart (const StatesMachine::State::SendSysExInstruction& instruction);
    void sendShortMessage (const juce::uint8* data, int size);
    // Gives -1 for an unknown mode; results above 0 may cause a transition.
    int poll (const juce::String& mode);
    void applyTransition (int result, const std::map<int, juce::String>& table);
    // Sets currentState and leaves previousState alone, so that run notices the difference.
    bool switchToState (const juce::String& name);
    void switchToTimeoutState();
    juce::String takePendingState();
    bool pendingStateSet() const;
    bool samePreviousAndCurrent() const;
    bool callWindow (std::function<void (FirmwareUpdaterCallback&)> function);
    bool pauseBriefly();

    static void stateChange (FirmwareUpdater* engine);
    static void updateDownloadPrc (FirmwareUpdater* engine);

    int trailingByteCount = 2;
    juce::String deviceName;
    bool consoleMode = false;
    juce::uint16 deviceNumber = 0;
    bool advancedMode = false;
    int timeout = 0;
    juce::String timeoutState;
    std::unique_ptr<juce::ZipFile> applicationArchive;
    // Keyed by version number. A std::map does not move its entries on insertion, so
    // selectedFirmware stays valid when others are added.
    std::map<int, Firmware> availableFirmwares;
    Firmware* selectedFirmware = nullptr;
    juce::String selectedVersion;
    std::map<std::pair<juce::String, bool>, std::unique_ptr<StatesMachine>> machines;
    // Milliseconds of the selector's clock, from which the timeout is counted. The worker alone
    // uses it, so it needs no lock.
    double entryTime = 0.0;
    // Null until run has looked it up; methods called before the start must allow for that.
    StatesMachine* machine = nullptr;
    // The state that was last entered. Null forces an entry, even into the state that is already
    // current.
    StatesMachine::State* previousState = nullptr;
    StatesMachine::State* currentState = nullptr;
    // Target of the last button click, empty when there is none. A newer click replaces an older
    // one.
    juce::String pendingState;
    // Atomic because getProgress reads it without the lock while the worker writes it.
    std::atomic<double> progress { 0.0 };

    // Parts of the selected firmware that did not go out in full since the machine last started over; while
    // any is outstanding, the version check never takes its "same version" branch.
    std::set<juce::String> incompleteParts;

    FirmwareUpdaterCallback* _callback = nullptr;
    // Mutable so that const getters can take it.
    mutable juce::CriticalSection lock;
    std::atomic<bool> restartRequested { false };

    JUCE_DECLARE_NON_COPYABLE (FirmwareUpdater)
};

// Archive names (FirmwareArchives.cpp): the name without folder and extension, the extension with its dot, and the
// version a manifest's name carries (-1 when none).
juce::String getFileNameWithoutExtension (const juce::String& path);
juce::String getFileExtension (const juce::String& path);
int versionFromFileName (const juce::String& name);
