#pragma once

#include "InstrumentProtocol.h"
#include "MidiPortLayer.h"
#include "MidiTransport.h"
#include "ProcessorLink.h"
#include "SysexReader.h"

#include <mutex>

namespace dizoda::test
{
// The engine services the controls use, built from the engine's own parts: the current preset in a SysexReader,
// the sequence message from the instrument protocol, sent through a direct transport over the virtual port
// layer, whose output records what reaches the instrument.
class SimulatedEngine : public ProcessorLink, private dizoda::MidiTransport::Receiver
{
public:
    SimulatedEngine()
        : transport (layer, *this)
    {
        const auto id = layer.addOutput ("Dizoda",
                                         [this] (const juce::MidiMessage& m)
                                         {
                                             const std::lock_guard<std::mutex> guard (sentLock);
                                             sent.push_back (m);
                                         });
        transport.openOutput (juce::MidiDeviceInfo ("Dizoda", id));
    }

    bool editCurrentPreset (const std::function<void (SysexReader&)>& edit) override
    {
        const juce::ScopedLock guard (presetLock);
        edit (preset);
        return true;
    }

    void sendActiveSequenceToHardware() override
    {
        const juce::ScopedLock guard (presetLock);
        transport.send (dizoda::protocol::messageFromText (dizoda::protocol::sequenceText (preset)));
    }

    void cancellGet() override
    {
        ++cancelRequests;
        transport.send (dizoda::protocol::messageFromText (dizoda::protocol::cancelGetText()));
    }

    juce::Component* getLibrarianPage() override { return librarianPage; }

    std::vector<juce::MidiMessage> takeSent()
    {
        const std::lock_guard<std::mutex> guard (sentLock);
        auto result = sent;
        sent.clear();
        return result;
    }

    SysexReader preset;
    juce::CriticalSection presetLock; // the engine's guard of the current preset
    juce::Component* librarianPage = nullptr;
    int cancelRequests = 0;

private:
    void transportMessageReceived (const juce::MidiMessage&, const juce::String&) override {}
    void transportPartialSysex (juce::int64) override {}

    dizoda::VirtualMidiPortLayer layer;
    dizoda::DirectMidiTransport transport;
    std::mutex sentLock;
    std::vector<juce::MidiMessage> sent;
};
} // namespace dizoda::test
