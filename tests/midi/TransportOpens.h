#pragma once

// Opening a port through a transport and waiting, on the test's thread, for what the open came to: at once for the
// direct ports, the other side's answer (or the transport's time-out) for the port handler and the child process.
#include "MidiTransport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>

namespace dizoda::test
{
inline bool waitForOpen (const std::function<MidiTransport::OpenResult (MidiTransport::OpenAnswer)>& open, int timeoutMs)
{
    auto answer = std::make_shared<std::promise<bool>>();
    auto answered = answer->get_future();
    const auto result = open ([answer] (bool opened) { answer->set_value (opened); });

    if (result != MidiTransport::OpenResult::answerPending)
        return result == MidiTransport::OpenResult::opened;

    if (answered.wait_for (std::chrono::milliseconds (timeoutMs)) != std::future_status::ready)
    {
        ADD_FAILURE() << "the transport never said what the open came to";
        return false;
    }

    return answered.get();
}

inline bool openInputAndWait (MidiTransport& transport, const juce::MidiDeviceInfo& device, int slot, int timeoutMs = 15000)
{
    return waitForOpen ([&] (MidiTransport::OpenAnswer answer) { return transport.openInput (device, slot, std::move (answer)); }, timeoutMs);
}

inline bool openOutputAndWait (MidiTransport& transport, const juce::MidiDeviceInfo& device, int timeoutMs = 15000)
{
    return waitForOpen ([&] (MidiTransport::OpenAnswer answer) { return transport.openOutput (device, std::move (answer)); }, timeoutMs);
}
} // namespace dizoda::test
