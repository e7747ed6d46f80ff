/*
 * Opens and ends host change gestures with one flag and one timer per parameter index, while
 * lastIndex names the gesture opened last. startAutomation opens or prolongs a gesture, and the
 * timer ends it.
 */
#include "AutomationTimers.h"

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

AutomationTimers::AutomationTimers (juce::AudioProcessor* p)
    : processor (p) {}

AutomationTimers::~AutomationTimers()
{
    for (int i = 0; i < numFlags; ++i)
    {
        gestureOpen[i] = false;
        stopTimer (i);
    }
}

void AutomationTimers::startAutomation (int parameterIndex)
{
    if (parameterIndex < 0 || parameterIndex >= numFlags)
        return;

    if (! gestureOpen[parameterIndex] && processor != nullptr)
    {
        const int last = lastIndex.load();

        if (last != -1)
        {
            // Going from parameter 5 to 7 ends the gesture of 5 before that of 7 begins.
            processor->endParameterChangeGesture (last);
            gestureOpen[last] = false;
        }

        processor->beginParameterChangeGesture (parameterIndex);
        gestureOpen[parameterIndex] = true;
        lastIndex = parameterIndex;
    }

    // Every further change restarts the countdown, so a steady movement stays one gesture.
    startTimer (parameterIndex, gestureMs);
}

void AutomationTimers::timerCallback (int timerID)
{
    if (timerID < 0 || timerID >= numFlags)
        return;

    // A gesture that startAutomation has already ended for another parameter is not ended twice.
    if (gestureOpen[timerID] && processor != nullptr)
        processor->endParameterChangeGesture (timerID);

    lastIndex = -1;
    gestureOpen[timerID] = false;
    stopTimer (timerID);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
