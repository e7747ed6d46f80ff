#pragma once

#include "KernelLikePort.h"
#include "MidiPortLayer.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace dizoda::test
{
struct CableOptions
{
    double toInstrument = 3125.0; ///< bytes a second the editor's output takes
    double fromInstrument = 3125.0; ///< bytes a second the editor's input gets
    bool refuseWrites = false; ///< the output refuses every event, as a port that is gone
};

/** A MIDI cable between the instrument and the editor at the DIN rate: what the instrument sends reaches the
    editor's input one byte every 320 microseconds (3125 bytes a second), in order, with the partial SysEx counts
    the engine follows the dump's progress by (every 20 ms). What the editor sends goes as the system's ports send
    it, through the shared sequencer sender, into a kernel-like output (events larger than the pool refused, full
    while its buffer is, the wire at the cable's rate) and on to the instrument. Wraps a VirtualMidiPortLayer that
    the simulated instrument stands behind. A faster cable (`rate`) keeps tests of whole banks short. */
class DinRateLayer : public MidiPortLayer
{
public:
    static constexpr double bytesPerSecond = 3125.0;

    using Options = CableOptions;

    explicit DinRateLayer (std::shared_ptr<VirtualMidiPortLayer> inner, Options o = Options())
        : wrapped (std::move (inner)), options (o) {}

    static double wireSeconds (double numBytes) { return numBytes / bytesPerSecond; }

    juce::Array<juce::MidiDeviceInfo> getInputs() override { return wrapped->getInputs(); }
    juce::Array<juce::MidiDeviceInfo> getOutputs() override { return wrapped->getOutputs(); }

    std::unique_ptr<OutputPort> openOutput (const juce::String& identifier) override
    {
        auto inner = wrapped->openOutput (identifier);

        if (inner == nullptr)
            return nullptr;

        return std::make_unique<SequencedOutput> (std::move (inner), options.toInstrument, options.refuseWrites);
    }

    std::unique_ptr<InputPort> openInput (const juce::String& identifier, InputListener& listener) override
    {
        auto cable = std::make_unique<Cable> (listener, options.fromInstrument);
        auto inner = wrapped->openInput (identifier, *cable);

        if (inner == nullptr)
            return nullptr;

        return std::make_unique<PacedInput> (std::move (inner), std::move (cable));
    }

private:
    using Clock = std::chrono::steady_clock;

    // Receives what the instrument sends at once, and hands it on at the cable's pace on a thread of its own.
    class Cable : public InputListener
    {
    public:
        Cable (InputListener& l, double r)
            : listener (l), rate (r), worker ([this]
                                                           { run(); }) {}

        ~Cable() override
        {
            {
                const std::lock_guard<std::mutex> g (lock);
                stopping = true;
            }
            changed.notify_all();
            worker.join();
        }

        void handleIncomingMidi (InputPort*, const juce::MidiMessage& message) override
        {
            {
                const std::lock_guard<std::mutex> g (lock);
                queue.push_back (message);
            }
            changed.notify_all();
        }

    private:
        void run()
        {
            auto lineFreeAt = Clock::now();
            std::unique_lock<std::mutex> g (lock);

            for (;;)
            {
                changed.wait (g, [this]
                              { return stopping || ! queue.empty(); });

                if (stopping)
                    return;

                const auto message = queue.front();
                queue.pop_front();
                g.unlock();

                const auto start = std::max (Clock::now(), lineFreeAt);
                const int size = message.getRawDataSize();
                const auto end = start + std::chrono::microseconds ((juce::int64) (size * 1.0e6 / rate));

                while (message.isSysEx() && Clock::now() + std::chrono::milliseconds (20) < end)
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (20));
                    const auto elapsed = std::chrono::duration<double> (Clock::now() - start).count();
                    listener.handlePartialSysex (nullptr, message.getRawData(), juce::jmin (size, (int) (elapsed * rate)), 0.0);

                    if (isStopping())
                        return;
                }

                std::this_thread::sleep_until (end);
                lineFreeAt = end;
                listener.handleIncomingMidi (nullptr, message);
                g.lock();
            }
        }

        bool isStopping()
        {
            const std::lock_guard<std::mutex> g (lock);
            return stopping;
        }

        InputListener& listener;
        const double rate;
        std::mutex lock;
        std::condition_variable changed;
        std::deque<juce::MidiMessage> queue;
        bool stopping = false;
        std::thread worker;
    };

    class PacedInput : public InputPort
    {
    public:
        PacedInput (std::unique_ptr<InputPort> i, std::unique_ptr<Cable> c)
            : cable (std::move (c)), inner (std::move (i)) {}

        ~PacedInput() override
        {
            inner.reset(); // nothing more reaches the cable
            cable.reset();
        }

        juce::MidiDeviceInfo getDeviceInfo() const override { return inner->getDeviceInfo(); }
        void start() override { inner->start(); }
        void stop() override { inner->stop(); }

    private:
        std::unique_ptr<Cable> cable;
        std::unique_ptr<InputPort> inner;
    };

    // The system's output as the engine has it: the shared sender in front of a kernel-like port.
    class SequencedOutput : public OutputPort
    {
    public:
        SequencedOutput (std::unique_ptr<OutputPort> i, double rate, bool refuse)
            : inner (std::move (i)),
              output (std::make_unique<KernelLikePort> (KernelLikePort::Options { 14000, 4096, rate, refuse }, [this] (const juce::MidiMessage& m)
                                               { inner->sendMessageNow (m); }),
                      (int) rate)
        {
        }

        juce::MidiDeviceInfo getDeviceInfo() const override { return inner->getDeviceInfo(); }
        void sendMessageNow (const juce::MidiMessage& m) override { send (m, {}); }
        void send (const juce::MidiMessage& m, SendDone done) override
        {
            output.send (m.getRawData(), (size_t) m.getRawDataSize(), std::move (done));
        }

    private:
        std::unique_ptr<OutputPort> inner;
        seq::QueuedMidiOutput output;
    };

    std::shared_ptr<VirtualMidiPortLayer> wrapped;
    const Options options;
};
} // namespace dizoda::test
