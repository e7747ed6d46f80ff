#pragma once

#include <condition_variable>
#include <thread>

#include "ScheduledMidiService.h"

namespace dizoda::transfer
{
// The MIDI service over the ALSA sequencer, used directly through libasound so that every SysEx piece, also a
// continuation piece that does not begin with F0, reaches the wire as it is. On a machine without a sequencer
// (no /dev/snd/seq) setup() fails cleanly, the port lists stay empty and getProblem() says why.
class AlsaMidiService : public ScheduledMidiService
{
public:
    AlsaMidiService();
    ~AlsaMidiService() override;

    bool setup (const juce::String& clientName, InputCallback onInput) override;
    bool isAvailable() const override;
    juce::String getProblem() const override;
    std::vector<MidiEndpoint> getSources() const override;
    std::vector<MidiEndpoint> getDestinations() const override;
    bool connectSource (int sourceIndex) override;
    bool createPrivateDestination (const juce::String& name) override;
    int64_t getMillisecondCounter() const override;

protected:
    bool writeToWire (int destination, const uint8_t* bytes, size_t size) override;
    void scheduleChanged() override;
    bool isValidDestination (int destination) const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    void runWorker();
    void runInput();

    std::thread worker, inputThread;
    std::mutex workerLock;
    std::condition_variable workerWake;
    bool workerShouldStop = false, scheduleDirty = false;
};
} // namespace dizoda::transfer
