#pragma once

#include <deque>
#include <map>
#include <mutex>

#include "MidiService.h"
#include "SequencerOutput.h"

namespace dizoda::transfer
{
// The part that every MIDI service shares: timed tasks and the paced SysEx queue, run by whichever thread the
// concrete service dedicates to them (a worker thread of its own, or a test driving a simulated clock).
class ScheduledMidiService : public MidiService
{
public:
    bool sendSysEx (int destination, std::shared_ptr<SysExSendRequest> request) override;
    void callAfter (int milliseconds, Task task) override;
    bool setMaxSysExSpeed (int destination, int bytesPerSecond) override;
    int getMaxSysExSpeed (int destination) const override;

    // Bytes are written to the wire in pieces of at most this size, each when the pace allows it.
    static constexpr size_t wireChunkSize = dizoda::seq::maxSysexEventBytes;

protected:
    // Writes bytes to a destination; called on the service thread without the service's lock held.
    virtual bool writeToWire (int destination, const uint8_t* bytes, size_t size) = 0;

    // Tells the service thread that the schedule changed (a worker thread waits on it; a simulation does not).
    virtual void scheduleChanged() {}

    // True when the destination exists (index of the last scan or privateDestination).
    virtual bool isValidDestination (int destination) const = 0;

    // Runs every task and send step due at the service's clock. Returns the time of the next due step, or -1.
    int64_t runDueSteps();

    // Drops every queued send and task (completions of dropped sends still run once, from this call).
    void dropEverything();

    // Forgets per-destination speeds, after the port lists were scanned anew.
    void resetSpeeds();

private:
    struct Outgoing
    {
        int destination;
        std::shared_ptr<SysExSendRequest> request;
        int64_t startTime = -1;
        size_t written = 0;
    };

    void startSendStepLocked (int64_t when);
    int speedForLocked (int destination) const;

    mutable std::mutex lock;
    std::multimap<int64_t, Task> tasks;
    std::deque<Outgoing> sendQueue;
    bool sendStepPending = false;
    std::map<int, int> speeds;
};
} // namespace dizoda::transfer
