// The other side of the child-process transport, for the tests: a worker process that owns virtual ports with a
// simulated instrument behind them. It opens the ports the editor names, relays MIDI both ways as "MidiMessage"
// trees, reports the progress of a long SysEx as "MidiMessagePartial", answers every open with
// "openMidiIn-OK"/"-FAIL" or "openMidiOut-OK"/"-FAIL", and ends on "quit".
#include "MidiTransport.h"
#include "SimulatedInstrument.h"

namespace
{
// Two directions meet here. Coordinator messages open ports and send MIDI to the instrument, while
// handleIncomingMidi passes the instrument's messages back; JUCE may deliver the coordinator's
// messages on a background thread.
class Worker final : public juce::ChildProcessWorker, private dizoda::MidiPortLayer::InputListener
{
public:
    Worker()
        : instrument (layer, "Dizoda")
    {
        layer.addInput ("Dizoda Keyboard");
        layer.addOutput ("Dizoda Dead"); // listed, removed before it can be opened
    }

    // Closes the input before the output; plain member destruction would take the output first and
    // leave the input able to deliver a little longer.
    ~Worker() override
    {
        input.reset();
        output.reset();
    }

    // Set by "quit" or by a lost connection; main() sleeps on it.
    juce::WaitableEvent finished;

private:
    // An open request carries the port's name inside the tree's type, so those types are matched
    // by prefix and the fixed ones by equality. Unknown types are ignored without a reply.
    void handleMessageFromCoordinator (const juce::MemoryBlock& block) override
    {
        const auto tree = dizoda::ChildProcessMidiTransport::memoryBlockToValueTree (block);
        const auto type = tree.getType().toString();

        if (type == "quit")
        {
            finished.signal();
        }
        else if (type == "MidiMessage")
        {
            juce::MemoryBlock data;
            juce::MidiMessage message;

            // Text that is not Base64, or bytes that make no MIDI message, are dropped silently.
            if (data.fromBase64Encoding (tree["MidiData"].toString())
                && dizoda::makeMidiMessageFromRawBytes (data.getData(), data.getSize(), message))
            {
                // Held during the send as well, so that an open request cannot destroy the port
                // while it is in use.
                const std::lock_guard<std::mutex> g (lock);

                if (output != nullptr)
                    output->sendMessageNow (message);
            }
        }
        else if (type.startsWith ("openMidiIn::"))
        {
            // Everything behind the first "::" is the name: "openMidiIn::Dizoda Keyboard" gives
            // "Dizoda Keyboard".
            const auto name = type.fromFirstOccurrenceOf ("openMidiIn::", false, false);
            const auto id = find (layer.getInputs(), name);
            std::unique_ptr<dizoda::MidiPortLayer::InputPort> port;

            if (id.isNotEmpty())
                port = layer.openInput (id, *this);

            if (port != nullptr)
                port->start();

            const bool ok = port != nullptr;
            {
                const std::lock_guard<std::mutex> g (lock);
                // A failed open stores null here and so closes the port that was open before. The
                // old port is destroyed under the lock; handleIncomingMidi takes no lock, so a
                // callback still running cannot block against this.
                input = std::move (port);
            }
            reply (ok ? "openMidiIn-OK" : "openMidiIn-FAIL");
        }
        else if (type.startsWith ("openMidiOut::"))
        {
            const auto name = type.fromFirstOccurrenceOf ("openMidiOut::", false, false);

            // Removing the port just before the lookup makes find() return nothing, which leads to
            // "openMidiOut-FAIL" for a port the list still showed.
            if (name == "Dizoda Dead")
                layer.removeOutput (find (layer.getOutputs(), name));

            const auto id = find (layer.getOutputs(), name);
            auto port = id.isNotEmpty() ? layer.openOutput (id) : nullptr;
            const bool ok = port != nullptr;
            {
                const std::lock_guard<std::mutex> g (lock);
                output = std::move (port);
            }
            // Sent after the port is stored, so a MidiMessage that follows the OK finds the output
            // in place.
            reply (ok ? "openMidiOut-OK" : "openMidiOut-FAIL");
        }
    }

    void handleConnectionLost() override { finished.signal(); }

    void handleIncomingMidi (dizoda::MidiPortLayer::InputPort*, const juce::MidiMessage& message) override
    {
        // A 756-byte preset dump is announced with 378 bytes before the whole message follows; a
        // 414-byte sequence dump stays below the limit and gets no progress report.
        if (message.isSysEx() && message.getRawDataSize() > 700)
        {
            juce::ValueTree partial ("MidiMessagePartial");
            partial.setProperty ("numBytesSoFar", message.getRawDataSize() / 2, nullptr);
            sendMessageToCoordinator (dizoda::ChildProcessMidiTransport::valueTreeToMemoryBlock (partial));
        }

        sendMessageToCoordinator (dizoda::ChildProcessMidiTransport::valueTreeToMemoryBlock (
            dizoda::ChildProcessMidiTransport::makeMidiMessageTree (message)));
    }

    void reply (const char* text) { sendMessageToCoordinator (dizoda::ChildProcessMidiTransport::valueTreeToMemoryBlock (juce::ValueTree (text))); }

    // Returns the identifier of the first device with exactly this name, or an empty string, which
    // callers take as "not there".
    static juce::String find (const juce::Array<juce::MidiDeviceInfo>& devices, const juce::String& name)
    {
        for (const auto& d : devices)
            if (d.name == name)
                return d.identifier;

        return {};
    }

    // Declared first because the instrument is built on it, and so destroyed after the instrument
    // and the ports.
    dizoda::VirtualMidiPortLayer layer;
    dizoda::test::SimulatedInstrument instrument;
    // Guards the input and output pointers.
    std::mutex lock;
    std::unique_ptr<dizoda::MidiPortLayer::InputPort> input;
    std::unique_ptr<dizoda::MidiPortLayer::OutputPort> output;
};
} // namespace

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;
    juce::StringArray arguments;

    for (int i = 1; i < argc; ++i)
        arguments.add (argv[i]);

    // Held by pointer so that it can be destroyed before the JUCE initialiser goes out of scope.
    auto worker = std::make_unique<Worker>();

    if (! worker->initialiseFromCommandLine (arguments.joinIntoString (" "), dizoda::ChildProcessMidiTransport::commandLineId, 4000))
        return 1;

    // At most 60 s, so a forgotten worker ends by itself; running out of time also returns 0.
    worker->finished.wait (60000);
    worker.reset();
    return 0;
}
