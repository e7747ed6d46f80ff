/*
 * Spaces out requested sends with a pending flag, the last send time and a repeating timer, which
 * stops once a window ends with nothing pending; flush and the destructor skip the wait.
 */
#include "SequenceSendCoalescer.h"

#include <cmath>

SequenceSendCoalescer::SequenceSendCoalescer (std::function<void()> sendSequence, int window)
    : send (std::move (sendSequence)), windowMs (juce::jmax (1, window))
{
}

SequenceSendCoalescer::~SequenceSendCoalescer()
{
    stopTimer();
    if (pending)
        sendNow();
}

void SequenceSendCoalescer::requestSend()
{
    pending = true;
    if (! isTimerRunning())
        sendOrWait();
}

void SequenceSendCoalescer::flush()
{
    if (pending)
        sendNow();
}

void SequenceSendCoalescer::timerCallback()
{
    if (pending)
        sendOrWait();
    else
        stopTimer();
}

void SequenceSendCoalescer::sendOrWait()
{
    // Timer callbacks can come early after a late one: measure the window rather than trust the timer.
    const auto elapsed = juce::Time::getMillisecondCounterHiRes() - lastSendTime;
    if (lastSendTime > 0 && elapsed < windowMs)
        startTimer (juce::jmax (1, (int) std::ceil (windowMs - elapsed)));
    else
        sendNow();
}

void SequenceSendCoalescer::sendNow()
{
    // Flag, time and timer are set before the callback runs, so a requestSend made inside it stays
    // pending for the next window.
    pending = false;
    lastSendTime = juce::Time::getMillisecondCounterHiRes();
    startTimer (windowMs);
    if (send)
        send();
}
