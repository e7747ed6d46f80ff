/*
 * Simulates MIDI ports on a clock that moves when advance() or advanceUntil() is called. Input
 * from sendFromSource() and output to a destination's receiver are both queued with callAfter()
 * and run inside those calls, on the calling thread. setup() comes first, as it stores the input
 * callback and decides whether the ports exist; connectSource() follows it, because setup() clears
 * the connection.
 */
#include "VirtualMidiService.h"

namespace dizoda::transfer
{
VirtualMidiService::VirtualMidiService() = default;

VirtualMidiService::~VirtualMidiService()
{
    // Queued deliveries capture this and use destinations, so they must go while the members still
    // exist.
    dropEverything();
}

int VirtualMidiService::addSource (const juce::String& name, const juce::String& deviceName)
{
    sources.push_back ({ name, deviceName });
    return (int) sources.size() - 1;
}

int VirtualMidiService::addDestination (const juce::String& name, DestinationReceiver receiver, const juce::String& deviceName)
{
    destinations.push_back ({ { name, deviceName }, std::move (receiver) });
    return (int) destinations.size() - 1;
}

void VirtualMidiService::setSystemMidiAvailable (bool available) { systemAvailable = available; }
void VirtualMidiService::setPrivateDestinationPossible (bool possible) { privatePossible = possible; }

bool VirtualMidiService::setup (const juce::String&, InputCallback onInput)
{
    ++setupCount;
    connectedSource = -1;
    // Stays null when setup fails, which makes sendFromSource() do nothing.
    input.reset();
    resetSpeeds();
    clientExists = systemAvailable;
    if (clientExists)
        input = std::make_shared<InputCallback> (std::move (onInput));
    return clientExists;
}

juce::String VirtualMidiService::getProblem() const
{
    return clientExists ? juce::String() : juce::String ("no MIDI system on this machine");
}

std::vector<MidiEndpoint> VirtualMidiService::getSources() const
{
    if (! clientExists)
        return {};
    return { sources.begin(), sources.begin() + juce::jmin ((int) sources.size(), maxEndpoints) };
}

std::vector<MidiEndpoint> VirtualMidiService::getDestinations() const
{
    std::vector<MidiEndpoint> list;
    if (clientExists)
        for (const auto& d : destinations)
            if ((int) list.size() < maxEndpoints)
                list.push_back (d.endpoint);
    return list;
}

bool VirtualMidiService::connectSource (int sourceIndex)
{
    // The old connection ends even when the new index is refused. Index -1 means disconnect and
    // counts as success.
    connectedSource = -1;
    if (! clientExists || sourceIndex < 0 || sourceIndex >= (int) sources.size())
        return sourceIndex == -1;
    connectedSource = sourceIndex;
    return true;
}

bool VirtualMidiService::createPrivateDestination (const juce::String&)
{
    privateExists = systemAvailable && privatePossible;
    return privateExists;
}

void VirtualMidiService::sendFromSource (int sourceIndex, std::vector<uint8_t> bytes)
{
    if (sourceIndex != connectedSource || input == nullptr)
        return;

    // The shared pointer keeps this callback alive for the queued delivery, even if setup()
    // replaces input before it runs.
    auto callback = input;
    callAfter (0, [callback, data = std::move (bytes)]
               {
        if (*callback)
            (*callback) (data.data(), (int) data.size()); });
}

void VirtualMidiService::advance (int64_t milliseconds)
{
    const auto end = now.load() + milliseconds;
    for (;;)
    {
        const auto next = runDueSteps();
        if (next < 0 || next > end)
            break;
        // Jumps from one due time to the next, so a task sees the clock at its own time. From 100,
        // advance (50) with tasks at 120 and 160 stops at 120, then ends at 150. jmax keeps the
        // clock from going back if a task has moved it on.
        now = juce::jmax (now.load(), next);
    }
    now = juce::jmax (now.load(), end);
    runDueSteps();
}

bool VirtualMidiService::advanceUntil (const std::function<bool()>& condition, int64_t maxMilliseconds)
{
    const auto end = now.load() + maxMilliseconds;
    runDueSteps();
    while (! condition())
    {
        const auto next = runDueSteps();
        if (next < 0 || next > end)
        {
            // Time is used up: the clock still ends at the full limit, and the condition gets one
            // last test.
            now = juce::jmax (now.load(), end);
            runDueSteps();
            return condition();
        }
        now = juce::jmax (now.load(), next);
        runDueSteps();
    }
    return true;
}

std::vector<std::vector<uint8_t>> VirtualMidiService::takePrivateDestinationWrites()
{
    const std::scoped_lock sl (privateLock);
    return std::exchange (privateWrites, {});
}

bool VirtualMidiService::isValidDestination (int destination) const
{
    if (destination == privateDestination)
        return privateExists;
    return clientExists && destination >= 0 && destination < (int) destinations.size();
}

bool VirtualMidiService::writeToWire (int destination, const uint8_t* bytes, size_t size)
{
    if (destination == privateDestination)
    {
        const std::scoped_lock sl (privateLock);
        // A new entry starts once the last one ends in 0xf7, so a SysEx written in several pieces
        // is joined into one.
        if (privateWrites.empty() || privateWrites.back().empty() || privateWrites.back().back() == 0xf7)
            privateWrites.emplace_back();
        privateWrites.back().insert (privateWrites.back().end(), bytes, bytes + size);
        return true;
    }

    if (destination < 0 || destination >= (int) destinations.size())
        return false;

    // Like a cable, the destination has the bytes when the last of them has arrived at the destination's pace.
    const auto speed = (int64_t) getMaxSysExSpeed (destination);
    // Rounds up to whole milliseconds: 100 bytes at 3000 bytes per second take 34, not 33. The
    // speed must be above zero.
    const auto travel = (int) (((int64_t) size * 1000 + speed - 1) / speed);
    // The piece is copied because delivery happens after this call has returned.
    callAfter (travel, [this, destination, piece = std::vector<uint8_t> (bytes, bytes + size)]
               {
        if (destinations[(size_t) destination].receiver)
            destinations[(size_t) destination].receiver (piece.data(), piece.size()); });
    return true;
}
} // namespace dizoda::transfer
