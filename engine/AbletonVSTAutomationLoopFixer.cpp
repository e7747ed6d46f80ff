/*
 * Gives each parameter index below numFlags its own flag and timer, with the index serving as the
 * timer ID.
 */
#include "AbletonVSTAutomationLoopFixer.h"

AbletonVSTAutomationLoopFixer::AbletonVSTAutomationLoopFixer (juce::AudioProcessor* p)
    : processor (p) {}

AbletonVSTAutomationLoopFixer::~AbletonVSTAutomationLoopFixer()
{
    for (int i = 0; i < numFlags; ++i)
    {
        flags[i] = false;
        stopTimer (i);
    }
}

void AbletonVSTAutomationLoopFixer::flagHasJustBeenChanged (int parameterIndex)
{
    if (parameterIndex < 0 || parameterIndex >= numFlags)
        return;

    flags[parameterIndex] = true;
    // Starting a running timer restarts its countdown, so changes at 0 and 300 ms keep the flag
    // set until about 633 ms.
    startTimer (parameterIndex, guardMs);
}

bool AbletonVSTAutomationLoopFixer::hasJustBeenChanged (int parameterIndex) const
{
    return parameterIndex >= 0 && parameterIndex < numFlags && flags[parameterIndex];
}

void AbletonVSTAutomationLoopFixer::timerCallback (int timerID)
{
    if (timerID < 0 || timerID >= numFlags)
        return;

    flags[timerID] = false;
    // A JUCE timer repeats until it is stopped.
    stopTimer (timerID);
}
