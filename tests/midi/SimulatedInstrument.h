#pragma once

#include "MidiPortLayer.h"
#include "ParametersManager.h"
#include "SysexReader.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace dizoda::test
{
/** The instrument as the editor meets it, behind a VirtualMidiPortLayer: an input and an output named
    "Dizoda" (by default). It keeps 256 stored presets, an edit buffer (with its sequence), the globals, a CC map
    and its current slot; it answers every request with the instrument's own message, applies parameter changes,
    stored presets, sequences, CC maps and global settings, and follows bank select and program change.

    Everything it receives is queued and handled on its own thread, in order, so it never answers from inside the
    editor's send. It can be told to stay silent, answer late, truncate its dumps or answer with garbage.
*/
class SimulatedInstrument
{
public:
    enum class Behaviour
    {
        normal,
        silent, ///< receives and applies, answers nothing
        late, ///< answers after the configured delay
        truncate, ///< dumps lose bytes before their F7
        garbage ///< every answer is a SysEx of the right header and length with garbage inside
    };

    explicit SimulatedInstrument (VirtualMidiPortLayer& layer, const juce::String& portName = "Dizoda");
    ~SimulatedInstrument();

    /** Port identifiers in the layer: the editor's input (what the instrument sends) and output (what it gets). */
    juce::String getInputIdentifier() const { return inputId; }
    juce::String getOutputIdentifier() const { return outputId; }

    void setBehaviour (Behaviour b, int lateMs = 0, int truncateBy = 1);

    //==============================================================================
    // State, all thread-safe. Words of the globals as PREFERENCES.csv places them ("StructureID").
    static constexpr int sysexIdWord = 23, receiveChannelWord = 30, lastPresetWord = 2;
    int getSysexId() const;
    void setSysexId (int id);
    int getReceiveChannel() const; ///< 1..16
    void setGlobalWord (int word, int value);
    int getGlobalWord (int word) const;
    void setFirmwareVersion (int major, int minor, int patch);

    int getCurrentSlot() const;
    void setCurrentSlot (int slot);

    /** A copy of the edit buffer / a stored preset. */
    SysexReader getEditBuffer() const;
    SysexReader getStoredPreset (int slot) const;
    void setEditBuffer (const SysexReader& preset);
    void setStoredPreset (int slot, const SysexReader& preset);

    /** The edit buffer's field of a parameter row (by its StructureID). */
    int getEditBufferField (int field) const;
    void setEditBufferField (int field, int value);

    std::map<int, int> getCcMap() const; ///< controller -> target (parameter ID + 1)
    void setCcMap (const std::map<int, int>& map);

    //==============================================================================
    // What the instrument received.
    std::vector<juce::MidiMessage> getReceived() const;
    void clearReceived();
    int getNumReceived() const;
    /** Waits (without pumping messages) until at least n messages arrived. */
    bool waitForReceived (int n, int timeoutMs = 2000) const;
    /** Waits until the instrument's thread has handled everything queued so far (answers included). */
    bool waitUntilIdle (int timeoutMs = 2000) const;

    //==============================================================================
    // The player turns knobs: messages the instrument sends on its own, from its thread.
    void turnKnobNrpn (int nrpnMsb, int nrpnLsb, int dataMsb, int dataLsb);
    void sendControlChange (int controller, int value);
    void sendProgramChange (int bankMsb, int bankLsb, int program);
    void sendPitchWheel (int value);
    void sendGlobalChanged (int settingSysexId, int value);
    void sendPresetReport (int slot);
    void sendRaw (const juce::MidiMessage& message);

    /** Builds the messages the instrument sends, for tests that inject them directly. */
    juce::MidiMessage makeEditBufferDump() const;
    juce::MidiMessage makeStoredPresetDump (int slot) const;
    juce::MidiMessage makeGlobalsDump() const;
    juce::MidiMessage makeCcMapDump() const;
    juce::MidiMessage makeSequenceDump() const;

    const ParametersManager& getParameters() const { return parameters; }

private:
    struct Outgoing
    {
        juce::MidiMessage message;
        bool isDump = false;
    };

    void receive (const juce::MidiMessage& message);
    void run();
    void handle (const juce::MidiMessage& message);
    void handleSysex (const juce::uint8* data, int size);
    void handleChannelMessage (const juce::MidiMessage& message);
    void applyParameterChange (int nm, int nl, int dm, int dl);
    void answer (const juce::MidiMessage& message, bool isDump);
    void emit (const juce::MidiMessage& message);
    juce::MidiMessage shape (const juce::MidiMessage& message, bool isDump) const;
    static juce::MidiMessage withHeader (const SysexReader& preset, juce::uint8 command, juce::uint8 b4, juce::uint8 b5, juce::uint8 b6);
    int rowByNrpn (int nm, int nl) const;

    VirtualMidiPortLayer& layer;
    ParametersManager parameters;
    juce::ValueTree settings;
    juce::String inputId, outputId;

    mutable std::mutex stateLock;
    std::vector<SysexReader> stored;
    SysexReader editBuffer;
    juce::uint16 globals[SysexReader::numGlobalWords] {};
    std::map<int, int> ccMap;
    int currentSlot = 0;
    int bankMsb = 0, bankLsb = 0;
    int nrpnMsb = 0, nrpnLsb = 0, dataMsb = 0;
    Behaviour behaviour = Behaviour::normal;
    int lateMs = 0, truncateBy = 1;
    std::vector<juce::MidiMessage> received;

    mutable std::mutex queueLock;
    mutable std::condition_variable queueChanged;
    std::deque<juce::MidiMessage> queue;
    bool busy = false, stopping = false;
    std::thread worker;

    juce::Random random { 1234 };
};
} // namespace dizoda::test
