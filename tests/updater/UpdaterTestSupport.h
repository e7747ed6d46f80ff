#pragma once

#include "FirmwareUpdater.h"
#include "UpdaterLog.h"

#include <deque>
#include <mutex>

namespace updater_test
{
// A clock that never waits: each sleep is recorded and moves the time on.
class InstantClock : public UpdaterClock
{
public:
    double nowMs() override
    {
        std::lock_guard<std::mutex> g (mutex);
        return now;
    }

    bool sleep (double ms) override
    {
        {
            std::lock_guard<std::mutex> g (mutex);
            sleeps.push_back (ms);
            now += ms;
        }
        return ! updaterShouldStop();
    }

    std::vector<double> getSleeps()
    {
        std::lock_guard<std::mutex> g (mutex);
        return sleeps;
    }

private:
    std::mutex mutex;
    double now = 0.0;
    std::vector<double> sleeps;
};

// Runs message-thread calls on the calling thread (for tests without a message loop on another thread).
class DirectCaller : public MessageThreadCaller
{
public:
    bool call (std::function<void()> f) override
    {
        f();
        return true;
    }
};

// Builds the bytes of an identity reply: F0 7E 7F 06 02 04, the family, d7..d12, F7.
juce::MemoryBlock identityReply (juce::uint16 family, std::initializer_list<int> d7to12);

// The simulated instrument behind the updater's port layer. It sits on one input/output pair among others,
// answers identity, alternative and panel-state requests as the given model does in its current state, and
// takes firmware parts; "unplugged" removes its ports for a while.
class SimulatedInstrument : public UpdaterMidiPorts
{
public:
    enum class Mode
    {
        normal,
        bootloader,
        silent
    };

    SimulatedInstrument (juce::uint16 family, std::shared_ptr<UpdaterClock> clock);

    // Port names: the instrument's own pair plus the others given.
    juce::StringArray otherInputs, otherOutputs;
    juce::String portName { "Dizoda MIDI 1" };

    // Behaviour (set by the test; read under the lock).
    void setMode (Mode m);
    Mode getMode();
    void setVersionBytes (std::vector<int> d9to12);
    void setReplyTruncatedTo (int bytes); // identity replies cut to this many data bytes (0: whole)
    void setLateReplies (bool late); // identity replies come after the next port action instead
    void setPanelStateByte (int value); // what a panel-state request answers (-1: silence)
    void unplugFor (double ms); // the ports vanish for that long on the given clock
    void setUnplugged (bool gone); // the ports vanish until told otherwise
    void setAfterIdentityReply (std::function<void()> action); // runs once after the next identity reply

    // A firmware part the instrument expects: when as many bytes of it as given arrived, the action runs.
    void expectPart (int partId, int bytesToComplete, std::function<void()> onComplete);
    int getPartBytesReceived (int partId);
    int countMessagesStartingWith (std::initializer_list<int> prefix);
    std::vector<juce::MemoryBlock> getSentMessages();
    int getEraseCount();

    juce::StringArray getInputNames() override;
    juce::StringArray getOutputNames() override;
    std::unique_ptr<UpdaterMidiInput> openInput (int index, UpdaterMidiInputCallback& callback) override;
    std::unique_ptr<UpdaterMidiOutput> openOutput (int index) override;

    // Called by the simulated output when the updater sends on the instrument's port.
    void receive (const juce::MidiMessage& message);
    void detachInput (void* input);

private:
    struct Input
    {
        juce::String name;
        UpdaterMidiInputCallback* callback;
        bool started = false;
    };

    bool present();
    void reply (const juce::MemoryBlock& data, bool mayBeLate);
    void deliver (const juce::MemoryBlock& data);
    void flushLate();

    std::recursive_mutex mutex;
    std::shared_ptr<UpdaterClock> clock;
    juce::uint16 family;
    Mode mode = Mode::normal;
    std::vector<int> versionBytes { 0, 1, 2, 0 };
    int truncateTo = 0;
    bool late = false;
    int panelByte = 0;
    double unpluggedUntil = -1.0;
    bool unplugged = false;
    std::vector<std::unique_ptr<Input>> inputs;
    std::deque<juce::MemoryBlock> lateQueue;
    std::vector<juce::MemoryBlock> sent;
    int erases = 0;
    std::function<void()> afterIdentityReply;

    struct ExpectedPart
    {
        int bytesToComplete;
        std::function<void()> onComplete;
        int received = 0;
        bool done = false;
    };
    std::map<int, ExpectedPart> parts;
    int receivingPart = -1;
};

// Firmware archives for the tests.
struct ArchiveEntry
{
    juce::String name;
    juce::MemoryBlock data;
};

juce::MemoryBlock makeZip (const std::vector<ArchiveEntry>& entries, bool deflate = false);
// A manifest listing the given parts in sha256sum's "<digest> *<name>" form.
juce::String manifestFor (const std::vector<ArchiveEntry>& parts, bool upperCase = false);
// A firmware part: a SysEx message F0 04 0C 70 <id> ... F7 of the given total length.
juce::MemoryBlock makePart (int partId, int length);
// The Dizoda archive of a version: dizoda-<v>.sha and parts fw2, fw3, fw4 (sizes as given).
std::vector<ArchiveEntry> dizodaParts (const juce::String& version, int fw2 = 1200, int fw3 = 300, int fw4 = 1500);
juce::MemoryBlock makeFirmwareArchive (const juce::String& manifestName,
                                       const std::vector<ArchiveEntry>& parts,
                                       bool upperCaseDigest = false,
                                       const std::vector<juce::String>& extraListedParts = {});
// A zip appended to other bytes, its offsets counted from the start of the whole file (as a program file
// carrying its archives).
juce::MemoryBlock appendZip (const juce::MemoryBlock& prefix, const juce::MemoryBlock& zip);
juce::File writeFile (const juce::File& file, const juce::MemoryBlock& data);

// Points HOME at a fresh temporary folder for the life of the object.
class TemporaryHome
{
public:
    TemporaryHome();
    ~TemporaryHome();
    juce::File folder;

private:
    juce::String oldHome;
};
} // namespace updater_test
