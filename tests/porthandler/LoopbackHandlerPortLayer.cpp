/*
 * Stands in for the system's MIDI ports by carrying their traffic over a pipe to the test program.
 * Bytes from the world reach Layer on the pipe's reader thread, which passes them to each open
 * Input of that index; the Input cuts them into messages for its callback. In the other direction
 * an Output hands messages to a queued sender, whose simulated port returns them to Layer for the
 * pipe. Inputs and outputs hold a reference to the Layer and call it from their destructors, so
 * they must be destroyed before it.
 */
#include "LoopbackHandlerPortLayer.h"

#include "KernelLikePort.h"

#include <map>
#include <mutex>

namespace dizoda::porthandler::loopback
{
namespace
{
    class Layer;

    class Input final : public MidiInputPort
    {
    public:
        Input (Layer& l, int i, juce::String n, MidiInputPortCallback& c)
            : layer (l), index (i), name (std::move (n)), callback (c) {}
        ~Input() override;

        void start() override { started = true; }
        juce::String getName() const override { return name; }

        // Called by the layer under its lock, on the world link's thread: parses bytes as a MIDI port would.
        void deliver (const std::uint8_t* data, size_t size)
        {
            // Bytes that arrive before start() are dropped, not kept for later.
            if (! started)
                return;

            size_t pos = 0;

            while (pos < size)
            {
                // A non-empty sysex means an earlier piece is still open, so these bytes continue
                // it whatever they start with. Take "f0 01 02", then "03 f7 90 3c 40": the first
                // call stores three bytes and reports them as partial; the second finds f7 at
                // index 1, delivers the five-byte SysEx and goes on at index 2 with the note.
                if (! sysex.isEmpty() || data[pos] == 0xf0)
                {
                    size_t end = pos;

                    while (end < size && data[end] != 0xf7)
                        ++end;

                    if (end < size)
                    {
                        sysex.append (data + pos, end + 1 - pos);
                        const juce::MidiMessage whole (sysex.getData(), (int) sysex.getSize(), 0.0);
                        // Emptied before the callback and the next round, since a non-empty buffer
                        // would make the following bytes count as SysEx. The message holds its own
                        // copy.
                        sysex.reset();
                        callback.handleIncomingMidiMessage (this, whole);
                        pos = end + 1;
                        continue;
                    }

                    sysex.append (data + pos, size - pos);
                    // The callback gets everything gathered since f0, not just the newest piece.
                    callback.handlePartialSysexMessage (this, static_cast<const juce::uint8*> (sysex.getData()), (int) sysex.getSize(), 0.0);
                    return;
                }

                int used = 0;
                // Passing the last status supports running status: in "90 3c 40 3e 40" the first
                // message uses three bytes, and the second starts at 3e, borrows 90 and uses two.
                const juce::MidiMessage message (data + pos, (int) (size - pos), used, (juce::uint8) lastStatus, 0.0, false);
                lastStatus = message.getRawData()[0];
                callback.handleIncomingMidiMessage (this, message);
                // Moves on by at least one byte, so data the parser makes nothing of cannot hold
                // the loop in place.
                pos += (size_t) juce::jmax (1, used);
            }
        }

        Layer& layer;
        const int index;
        const juce::String name;
        MidiInputPortCallback& callback;
        // Atomic because start() may run on another thread than deliver().
        std::atomic<bool> started { false };
        // The unfinished SysEx, from its f0 on; empty whenever none is open, which deliver()
        // relies on.
        juce::MemoryBlock sysex;
        int lastStatus = 0;
    };

    // Sends as the system's output does, through the shared sequencer sender, into a kernel-like port (events
    // above its pool refused, full while its buffer is) whose wire leads to the loopback world.
    class Output final : public MidiOutputPort
    {
    public:
        Output (Layer& l, int i, juce::String n);
        ~Output() override;

        void sendMessageNow (const juce::MidiMessage& message) override
        {
            sender->send (message.getRawData(), (size_t) message.getRawDataSize());
        }

        juce::String getName() const override { return name; }

        Layer& layer;
        const int index;
        const juce::String name;
        std::unique_ptr<seq::QueuedMidiOutput> sender;
    };

    class Layer final : public HandlerPortLayer, private pipe::PipeConnection
    {
    public:
        Layer (const juce::String& world, juce::StringArray ins, juce::StringArray outs)
            : pipe::PipeConnection (CallbackThread::readerThread), inputNames (std::move (ins)), outputNames (std::move (outs))
        {
            connectToPipe (world, 1000);
        }

        // Stops the reader thread while the map and lock it uses still exist.
        ~Layer() override { disconnect(); }

        juce::StringArray getInputNames() override { return inputNames; }
        juce::StringArray getOutputNames() override { return outputNames; }

        std::unique_ptr<MidiInputPort> openInput (int index, MidiInputPortCallback& callback) override
        {
            // A refused port gives null and sends no event, so the world hears only of ports that
            // open.
            if (! juce::isPositiveAndBelow (index, inputNames.size()) || inputNames[index].contains ("Dead"))
                return {};

            auto input = std::make_unique<Input> (*this, index, inputNames[index], callback);

            {
                // The reader thread walks this map, so it may change only under the lock.
                const std::lock_guard<std::mutex> l (lock);
                inputs.emplace (input.get(), index);
            }

            // Sent once the input is registered, so bytes injected after this event find it,
            // though they count only after start().
            event ("openedInput::" + juce::String (index));
            return input;
        }

        std::unique_ptr<MidiOutputPort> openOutput (int index) override
        {
            if (! juce::isPositiveAndBelow (index, outputNames.size()) || outputNames[index].contains ("Dead"))
                return {};

            event ("openedOutput::" + juce::String (index));
            return std::make_unique<Output> (*this, index, outputNames[index]);
        }

        // Taking the lock waits for a delivery in progress, so afterwards the reader thread no
        // longer reaches this input. Callbacks run under the same lock, which is not recursive, so
        // an input must not be destroyed from within its own callback.
        void removeInput (Input* input)
        {
            {
                const std::lock_guard<std::mutex> l (lock);
                inputs.erase (input);
            }

            event ("closedInput::" + juce::String (input->index));
        }

        void event (const juce::String& text)
        {
            juce::MemoryBlock payload;
            payload.append (&eventTag, 1);
            payload.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
            sendMessage (payload);
        }

        void sendToWorld (int index, const juce::MidiMessage& message)
        {
            juce::MemoryBlock payload;
            const std::uint8_t head[] = { outputTag, (std::uint8_t) index };
            payload.append (head, 2);
            payload.append (message.getRawData(), (size_t) message.getRawDataSize());
            sendMessage (payload);
        }

    private:
        void connectionMade() override {}
        void connectionLost() override {}

        void messageReceived (const juce::MemoryBlock& message) override
        {
            auto* bytes = static_cast<const std::uint8_t*> (message.getData());

            // Two bytes are tag and index; a frame of just these passes but delivers nothing.
            if (message.getSize() < 2 || bytes[0] != inputTag)
                return;

            const std::lock_guard<std::mutex> l (lock);

            // Looks at the whole map rather than stopping at a match, because one index may be
            // open several times and each of those inputs gets the bytes.
            for (auto& [input, index] : inputs)
                if (index == bytes[1])
                    input->deliver (bytes + 2, message.getSize() - 2);
        }

        const juce::StringArray inputNames, outputNames;
        std::mutex lock;
        // Keyed by pointers it does not own: the caller of openInput() owns the input, whose
        // destructor takes it out again.
        std::map<Input*, int> inputs;
    };

    // Defined down here because it needs the complete Layer.
    Input::~Input() { layer.removeInput (this); }
    // Given to both the simulated port and the sender, so that the two work at the same rate.
    constexpr double loopbackBytesPerSecond = 1.0e6;

    Output::Output (Layer& l, int i, juce::String n)
        : layer (l), index (i), name (std::move (n))
    {
        test::KernelLikePort::Options options;
        options.bytesPerSecond = loopbackBytesPerSecond;
        // The wire function captures this Output, so the sender must not outlive it.
        sender = std::make_unique<seq::QueuedMidiOutput> (std::make_unique<test::KernelLikePort> (options, [this] (const juce::MidiMessage& m)
                                                                                                  { layer.sendToWorld (index, m); }),
                                                          (int) loopbackBytesPerSecond);
    }

    Output::~Output()
    {
        // The sender goes first, while layer and index still serve its wire function, and so that
        // anything it sends while ending goes ahead of the closed event.
        sender.reset();
        layer.event ("closedOutput::" + juce::String (index));
    }
} // namespace

std::unique_ptr<HandlerPortLayer> createLoopbackHandlerPortLayer (const juce::String& worldPipeName,
                                                                  const juce::StringArray& inputNames,
                                                                  const juce::StringArray& outputNames)
{
    return std::make_unique<Layer> (worldPipeName, inputNames, outputNames);
}
} // namespace dizoda::porthandler::loopback
