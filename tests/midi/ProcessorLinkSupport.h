#pragma once

#include "HostKind.h"
#include "MidiPortLayer.h"
#include "PluginProcessor.h"
#include "PortHandlerClient.h"
#include "SimulatedInstrument.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

namespace dizoda::test
{
// HOME in a fresh temporary folder for one test (the data folder lands below it). Plug-in processors made
// meanwhile open their ports directly (no port handler is installed or started).
struct ScopedTempHome
{
    ScopedTempHome()
        : folder (juce::File::createTempFile ("dizoda-midi"))
    {
        PortHandlerClient::setDirectTransportForTesting (true);
        folder.createDirectory();

        // Copied into a String at once, because the pointer from getenv may no longer hold after
        // setenv.
        if (auto* old = std::getenv ("HOME"))
            previous = old;

        setenv ("HOME", folder.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedTempHome()
    {
        PortHandlerClient::setDirectTransportForTesting (false);
        // An empty previous stands for a HOME that was not set, and the variable is then removed
        // again.
        if (previous.isNotEmpty())
            setenv ("HOME", previous.toRawUTF8(), 1);
        else
            unsetenv ("HOME");

        folder.deleteRecursively();
    }

    juce::File folder;
    juce::String previous;
};

// The editor as the engine sees it: it records what the engine asks of it.
struct FakeEditor : EditorServices
{
    // Commands and timers are only written down: nothing is carried out, and a timer the engine
    // starts here never fires.
    void postEditorCommand (int id) override
    {
        const std::lock_guard<std::mutex> g (lock);
        commands.push_back (id);
    }
    void startEditorTimer (int id, int ms) override
    {
        const std::lock_guard<std::mutex> g (lock);
        timers.emplace_back (id, ms);
    }
    void triggerMidiLed() override { ++ledFlashes; }
    void setMappingReceived (bool r) override { mappingReceived = r; }
    void setUiActive (bool) override {}

    // Guards commands and timers; a test that reads them directly has to take it too.
    std::mutex lock;
    std::vector<int> commands;
    std::vector<std::pair<int, int>> timers;
    std::atomic<int> ledFlashes { 0 };
    std::atomic<bool> mappingReceived { false };
};

// The librarian page as the engine sees it.
struct FakeLibrarian : LibrarianServices
{
    void handleIncomingMidiMessage (juce::MidiInput*, const juce::MidiMessage&) override { ++seen; }
    void postLibrarianCommand (int id) override
    {
        const std::lock_guard<std::mutex> g (lock);
        commands.push_back (id);
    }
    void setRowActive (int row, int) override { activeRow = row; }
    void connectToHardware() override { ++connects; }
    void cancelPendingGet() override { ++cancels; }
    bool isHardwareBankSynced() const override { return synced; }
    // Looks the slot up with find(), so asking for an unknown one adds no entry; it gives an empty
    // name.
    juce::String getMirrorPresetName (int slot) const override
    {
        const std::lock_guard<std::mutex> g (lock);
        const auto it = mirrorNames.find (slot);
        return it != mirrorNames.end() ? it->second : juce::String();
    }
    bool hasWrittenBankDump() const override { return bankWritten; }
    void setSelectorsRefresh() override { ++selectorRefreshes; }
    void setCurrentPresetFile (const juce::File& f) override
    {
        const std::lock_guard<std::mutex> g (lock);
        currentFile = f;
    }
    void loadHardwarePreset (int slot) override { loadedSlot = slot; }

    // Hands out a copy made under the lock, so the caller can compare it while the engine goes on
    // posting.
    std::vector<int> getCommands()
    {
        const std::lock_guard<std::mutex> g (lock);
        return commands;
    }

    mutable std::mutex lock;
    std::vector<int> commands;
    std::map<int, juce::String> mirrorNames;
    juce::File currentFile;
    // -100 means "never called". It is neither a slot number nor the -1 the processor uses for an
    // unknown slot.
    std::atomic<int> seen { 0 }, activeRow { -100 }, connects { 0 }, cancels { 0 }, selectorRefreshes { 0 }, loadedSlot { -100 };
    // Set by the test and read by the engine, unlike the counters above.
    std::atomic<bool> synced { false }, bankWritten { false };
};

// What the host sees of the processor.
struct HostListener : juce::AudioProcessorListener
{
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        const std::lock_guard<std::mutex> g (lock);
        changes.emplace_back (index, value);
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    // Begin and end go into one list as text, such as "begin 98", so their order can be checked as
    // well.
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        const std::lock_guard<std::mutex> g (lock);
        gestures.add ("begin " + juce::String (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        const std::lock_guard<std::mutex> g (lock);
        gestures.add ("end " + juce::String (index));
    }

    std::vector<std::pair<int, float>> changesOf (int index)
    {
        const std::lock_guard<std::mutex> g (lock);
        std::vector<std::pair<int, float>> result;
        for (auto& c : changes)
            if (c.first == index)
                result.push_back (c);
        return result;
    }

    juce::StringArray getGestures()
    {
        const std::lock_guard<std::mutex> g (lock);
        return gestures;
    }

    void clear()
    {
        const std::lock_guard<std::mutex> g (lock);
        changes.clear();
        gestures.clear();
    }

    std::mutex lock;
    std::vector<std::pair<int, float>> changes;
    juce::StringArray gestures;
};

// A processor on the virtual port layer with the simulated instrument behind ports named "Dizoda".
struct Link
{
    explicit Link (HostKind host = HostKind::other, std::function<void (juce::File)> prepareDataFolder = {})
    {
        // Host kind and port layer have to be set before the processor is made, since its
        // constructor already opens ports. The instrument comes before it too, as its ports must
        // exist when the processor looks for the name "Dizoda".
        setHostKindForTesting (host, true);
        MidiPortLayer::setLayerForNewProcessorsForTesting (layer);
        instrument = std::make_unique<SimulatedInstrument> (*layer);

        // Runs before the processor exists, so preferences written here are the ones it starts
        // with. The folder is only named, not created; the callback has to do that.
        if (prepareDataFolder)
            prepareDataFolder (home.folder.getChildFile (".config/Zelk Music Inc./Dizoda"));

        processor = std::make_unique<PluginAudioProcessor>();
        // Added after construction, so host notifications from the constructor are not recorded.
        processor->addListener (&host_);
    }

    ~Link()
    {
        // A test may already have destroyed the processor itself, after detaching the editor in
        // the same way.
        if (processor != nullptr)
        {
            {
                // As the editor lets go: under the lock the engine holds while it hands MIDI to the librarian.
                const juce::ScopedLock editorGuard (processor->editorLock);
                processor->editor = nullptr;
                processor->panelLibrarian = nullptr;
            }
            processor->removeListener (&host_);
            processor.reset();
        }

        // Goes after the processor, which may use the instrument's ports until its end.
        instrument.reset();
        MidiPortLayer::setLayerForNewProcessorsForTesting (nullptr);
        setHostKindForTesting (HostKind::other, false);
    }

    void attachEditor()
    {
        // A separate step, because the processor behaves differently without an editor: it shows
        // no port alerts and ignores the pitch wheel, for example.
        processor->editor = &editor;
        processor->panelLibrarian = &librarian;
    }

    // What the instrument received after the first n messages, as byte vectors.
    std::vector<std::vector<int>> receivedBytes (size_t from = 0)
    {
        // Bytes are kept as int to match hexBytes(). A start past the last message gives an empty
        // list.
        std::vector<std::vector<int>> result;
        const auto all = instrument->getReceived();
        for (size_t i = from; i < all.size(); ++i)
        {
            std::vector<int> bytes;
            for (int b = 0; b < all[i].getRawDataSize(); ++b)
                bytes.push_back (all[i].getRawData()[b]);
            result.push_back (bytes);
        }
        return result;
    }

    // Waits for queued host changes to go out and for the instrument's answers to reach the processor (they are
    // handled on the instrument's thread).
    void settle()
    {
        // The order matters: queued changes must be sent before waiting for the instrument, or it
        // could count as idle with a change still on its way. The message loop runs last, for what
        // the answers posted to it.
        processor->flushHostChanges(); // host changes are sent from the engine thread
        instrument->waitUntilIdle();
        pumpMessages (5);
    }

    juce::String pref (const char* key) { return processor->propertiesFile->getValue (key); }

    // The first member, so it is destroyed last: HOME and the folder stay until the processor and
    // the instrument are gone.
    ScopedTempHome home;
    std::shared_ptr<VirtualMidiPortLayer> layer = std::make_shared<VirtualMidiPortLayer>();
    std::unique_ptr<SimulatedInstrument> instrument;
    std::unique_ptr<PluginAudioProcessor> processor;
    HostListener host_;
    FakeEditor editor;
    FakeLibrarian librarian;
};

// Reads blank-separated hex in either case: "F0 04 4a" gives 240, 4, 74. An empty text gives an
// empty list.
inline std::vector<int> hexBytes (const char* text)
{
    std::vector<int> result;
    for (const auto& token : juce::StringArray::fromTokens (text, " ", {}))
        result.push_back (token.getHexValue32());
    return result;
}

// Takes the bytes as they are and adds no framing, so the caller supplies F0 and F7.
inline juce::MidiMessage sysexOf (const std::vector<int>& bytes)
{
    std::vector<juce::uint8> b (bytes.begin(), bytes.end());
    return juce::MidiMessage (b.data(), (int) b.size());
}
} // namespace dizoda::test
