#pragma once

#include <juce_events/juce_events.h>

#include <functional>

// Sends the whole sequence at most once per window: a drag of a slider on the sequencer page changes the sequence
// many times a second, and each change would put a 414-byte message on a link that carries about 3000 bytes a
// second. The first request goes out at once; requests during the window that follows leave one send pending,
// which goes out when the window ends and reads the sequence as it is then, so the last state always goes out.
// Message thread only.
class SequenceSendCoalescer : private juce::Timer
{
public:
    static constexpr int defaultWindowMs = 150;

    explicit SequenceSendCoalescer (std::function<void()> sendSequence, int windowMs = defaultWindowMs);
    // A send still pending goes out now.
    ~SequenceSendCoalescer() override;

    void requestSend();
    // Sends a pending request now (and starts a new window).
    void flush();
    bool isSendPending() const noexcept { return pending; }

private:
    void timerCallback() override;
    void sendOrWait();
    void sendNow();

    std::function<void()> send;
    int windowMs;
    bool pending = false;
    double lastSendTime = 0;
};
