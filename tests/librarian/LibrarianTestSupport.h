#pragma once

#include "BankFile.h"
#include "DinRateLink.h"
#include "HardwareSync.h"
#include "ProcessorLinkSupport.h"
#include "SysexReader.h"
#include "processor/TempFolder.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace dizoda::test
{
using ScratchFolder = TempFolder;

inline juce::uint8 patternByte (int slot, int i) { return (juce::uint8) ((slot * 31 + i * 7 + 1) % 128); }

// A bank as the instrument sends it, every slot's record holding a pattern of its own and the gaps holding junk,
// so a mix-up of slots, offsets or gaps shows.
inline juce::MemoryBlock makeSyntheticBank()
{
    juce::MemoryBlock b ((size_t) bank::bankSize, true);
    auto* d = static_cast<juce::uint8*> (b.getData());
    const juce::uint8 header[] = { 0xf0, 0x04, 0x0c, 0x01, 0x00, 0x00, 0x11, 0x22 };
    std::memcpy (d, header, sizeof (header));

    for (int slot = 0; slot < bank::numSlots; ++slot)
    {
        auto* record = d + bank::headerSize + bank::recordStride * slot;

        for (int i = 0; i < bank::presetBytes; ++i)
            record[i] = patternByte (slot, i);

        std::memset (record + bank::presetBytes, 0x55, bank::gapBytes);
    }

    d[bank::bankSize - 1] = 0xf7;
    return b;
}

// A bank of real presets: slot i holds the simulated instrument's preset of slot `from (i)`.
inline juce::MemoryBlock makeBankOfPresets (const SimulatedInstrument& instrument, const std::function<int (int)>& from)
{
    juce::MemoryBlock b ((size_t) bank::bankSize, true);
    auto* d = static_cast<juce::uint8*> (b.getData());
    std::memcpy (d, bank::computerBankHeader, bank::headerSize);
    d[4] = 0x00;

    for (int slot = 0; slot < bank::numSlots; ++slot)
    {
        const auto preset = instrument.getStoredPreset (from (slot));
        std::memcpy (d + bank::headerSize + bank::recordStride * slot, static_cast<const juce::uint8*> (preset.sysexData.getData()) + bank::headerSize,
                     bank::presetBytes);
    }

    d[bank::bankSize - 1] = 0xf7;
    return b;
}

inline juce::MemoryBlock recordOf (const juce::MemoryBlock& bankBytes, int slot)
{
    return juce::MemoryBlock (static_cast<const juce::uint8*> (bankBytes.getData()) + bank::headerSize + bank::recordStride * slot, bank::presetBytes);
}

inline juce::MemoryBlock presetBytesOfFile (const juce::File& file)
{
    juce::MemoryBlock m;
    file.loadFileAsData (m);
    return m.getSize() == (size_t) bank::slotFileSize ? juce::MemoryBlock (static_cast<const char*> (m.getData()) + bank::headerSize, bank::presetBytes)
                                                    : juce::MemoryBlock();
}

// A preset file (its folder made first) holding the name and category.
inline juce::File writePreset (const juce::File& file, const juce::String& name, int category = 0)
{
    file.getParentDirectory().createDirectory();
    SysexReader r;
    r.setPresetName (name);
    r.setPresetCategory (category);
    EXPECT_TRUE (r.writePresetToFile (file)) << r.getLastError();
    return file;
}

inline void writeBytes (const juce::File& file, const juce::MemoryBlock& bytes)
{
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));
}

// Timers the test fires by hand.
struct ManualTimers : HardwareSync::Timers
{
    void startTimer (int id, int ms) override
    {
        running[id] = ms;
        ++starts[id];
    }
    void stopTimer (int id) override { running.erase (id); }
    bool isTimerRunning (int id) const override { return running.count (id) > 0; }

    std::map<int, int> running;
    std::map<int, int> starts;
};

// The page as the sync sees it: records what it is asked and answers file choices when the test says.
struct RecordingView : HardwareSync::View
{
    void syncDisplayChanged() override { ++displayChanges; }
    void bankRowsChanged() override { ++rowChanges; }
    void activeRowsChanged (int slot, int) override { activeSlots.push_back (slot); }
    void warnAboutSync() override { ++syncWarnings; }
    void alert (const juce::String& title, const juce::String& text) override { alerts.add (title + " / " + text); }
    void chooseBankFileToSave (const juce::File& proposed, std::function<void (const juce::File&)> chosen) override
    {
        proposedSave = proposed;
        pendingSave = std::move (chosen);
    }
    void chooseBankFileToLoad (const juce::File& folder, std::function<void (const juce::File&)> chosen) override
    {
        proposedLoadFolder = folder;
        pendingLoad = std::move (chosen);
    }

    void answerSave (const juce::File& f)
    {
        ASSERT_TRUE (pendingSave != nullptr);
        auto cb = std::move (pendingSave);
        pendingSave = nullptr;
        cb (f);
    }
    void answerLoad (const juce::File& f)
    {
        ASSERT_TRUE (pendingLoad != nullptr);
        auto cb = std::move (pendingLoad);
        pendingLoad = nullptr;
        cb (f);
    }

    int displayChanges = 0, rowChanges = 0, syncWarnings = 0;
    std::vector<int> activeSlots;
    juce::StringArray alerts;
    juce::File proposedSave, proposedLoadFolder;
    std::function<void (const juce::File&)> pendingSave, pendingLoad;
};

// The processor on the simulated instrument with the sync core in the librarian page's place, timers by hand.
struct SyncRig
{
    enum class Link
    {
        instant, ///< the instrument's answers arrive at once; the test fires the sync's timers by hand
        dinRate, ///< a MIDI cable (3125 bytes a second unless `cable` says otherwise); the sync's own timers run
        cable ///< a MIDI cable as `cable` says; the test fires the sync's timers by hand
    };

    explicit SyncRig (Link link = Link::instant, DinRateLayer::Options cable = {})
    {
        if (link == Link::instant)
            MidiPortLayer::setLayerForNewProcessorsForTesting (layer);
        else
            MidiPortLayer::setLayerForNewProcessorsForTesting (std::make_shared<DinRateLayer> (layer, cable));

        instrument = std::make_unique<SimulatedInstrument> (*layer);
        processor = std::make_unique<PluginAudioProcessor>();
        sync = std::make_unique<HardwareSync> (*processor, processor->getHardwareBankFolder(), view);

        if (link != Link::dinRate)
        {
            auto t = std::make_unique<ManualTimers>();
            timers = t.get();
            sync->setTimers (std::move (t));
        }

        sync->setAutoSend (false);
        processor->editor = &editor;
        processor->panelLibrarian = sync.get();
    }

    ~SyncRig()
    {
        {
            // Under the lock the engine holds while it hands incoming MIDI to the librarian, as the editor does:
            // a message still on its way on the cable's thread must not reach the sync as it goes.
            const juce::ScopedLock editorGuard (processor->editorLock);
            processor->editor = nullptr;
            processor->panelLibrarian = nullptr;
        }
        sync.reset();
        processor.reset();
        instrument.reset();
        MidiPortLayer::setLayerForNewProcessorsForTesting (nullptr);
    }

    // Puts another sync in the librarian page's place. The engine may be handing it a message on the cable's thread
    // right now: the pointer changes under the engine's lock, and the old sync goes only after that.
    void replaceSync (std::unique_ptr<HardwareSync> next)
    {
        auto old = std::move (sync);
        {
            const juce::ScopedLock editorGuard (processor->editorLock);
            processor->panelLibrarian = next.get();
        }
        sync = std::move (next);
        old.reset();
    }

    // Lets the instrument answer and the answers reach the message thread.
    void settle()
    {
        instrument->waitUntilIdle (20000);
        drainMessages();
        pumpMessages (5);
    }

    void fire (int timerId)
    {
        ASSERT_TRUE (timers->isTimerRunning (timerId)) << "timer " << timerId;
        sync->timerCallback (timerId);
    }

    // GET up to the end of the mirror writing.
    bool get()
    {
        sync->pressGet();
        settle();
        sync->timerCallback (HardwareSync::connectionCheckTimer);
        settle();
        const bool written = pumpUntil ([this]
                                        { return sync->isSynced() && ! sync->isWriting(); },
                                        10000);
        settle(); // the globals asked for after the writing have come back
        return written;
    }

    juce::File mirrorFolder() const { return processor->getHardwareBankFolder(); }

    std::vector<juce::MidiMessage> receivedSince (size_t from) const
    {
        auto all = instrument->getReceived();
        return std::vector<juce::MidiMessage> (all.begin() + (long) juce::jmin (from, all.size()), all.end());
    }

    ScopedTempHome home;
    std::shared_ptr<VirtualMidiPortLayer> layer = std::make_shared<VirtualMidiPortLayer>();
    std::unique_ptr<SimulatedInstrument> instrument;
    std::unique_ptr<PluginAudioProcessor> processor;
    FakeEditor editor;
    RecordingView view;
    std::unique_ptr<HardwareSync> sync;
    ManualTimers* timers = nullptr;
};

inline bool isRequest (const juce::MidiMessage& m, int kind)
{
    const auto* d = m.getRawData();
    return m.isSysEx() && m.getRawDataSize() == 17 && d[3] == 0x06 && d[4] == kind;
}

inline int countRequests (const std::vector<juce::MidiMessage>& messages, int kind)
{
    return (int) std::count_if (messages.begin(), messages.end(), [kind] (const auto& m)
                                { return isRequest (m, kind); });
}
} // namespace dizoda::test
