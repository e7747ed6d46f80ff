#pragma once

#include "MidiPortLayer.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

namespace dizoda::test
{
/** A MIDI cable between the instrument and the editor at the DIN rate: what the instrument sends reaches the
    editor's input one byte every 320 microseconds (3125 bytes a second), in order, with the partial SysEx counts
    the engine follows the dump's progress by (every 20 ms). Wraps a VirtualMidiPortLayer that the simulated
    instrument stands behind; the editor's outgoing messages pass unpaced (they are a few bytes here). */
class DinRateLayer : public MidiPortLayer
{
public:
    static constexpr double bytesPerSecond = 3125.0;

    explicit DinRateLayer (std::shared_ptr<VirtualMidiPortLayer> inner)
        : wrapped (std::move (inner)) {}

    static double wireSeconds (double numBytes) { return numBytes / bytesPerSecond; }

    juce::Array<juce::MidiDeviceInfo> getInputs() override { return wrapped->getInputs(); }
    juce::Array<juce::MidiDeviceInfo> getOutputs() override { return wrapped->getOutputs(); }
    std::unique_ptr<OutputPort> openOutput (const juce::String& identifier) override { return wrapped->openOutput (identifier); }

    std::unique_ptr<InputPort> openInput (const juce::String& identifier, InputListener& listener) override
    {
        auto cable = std::make_unique<Cable> (listener);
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
        explicit Cable (InputListener& l)
            : listener (l), worker ([this]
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
                const auto end = start + std::chrono::microseconds ((juce::int64) (size * 1.0e6 / bytesPerSecond));

                while (message.isSysEx() && Clock::now() + std::chrono::milliseconds (20) < end)
                {
                    std::this_thread::sleep_for (std::chrono::milliseconds (20));
                    const auto elapsed = std::chrono::duration<double> (Clock::now() - start).count();
                    listener.handlePartialSysex (nullptr, message.getRawData(), juce::jmin (size, (int) (elapsed * bytesPerSecond)), 0.0);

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

    std::shared_ptr<VirtualMidiPortLayer> wrapped;
};
} // namespace dizoda::test
