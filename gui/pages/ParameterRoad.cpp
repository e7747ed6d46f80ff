/*
 * Carries one parameter change through fixed steps: switch sending on, open the gesture, set the
 * value, close the gesture. The constants choose which of these steps run, and setNative only
 * converts its value to 0..1 before going through set.
 */
#include "ParameterRoad.h"

#include "AutomationTimers.h"
#include "PluginProcessor.h"

const ParameterRoad ParameterRoad::timedGesture { Gesture::timed, true, true };
const ParameterRoad ParameterRoad::oneGesture { Gesture::aroundTheChange, true, true };
const ParameterRoad ParameterRoad::hostOnly { Gesture::none, false, true };
const ParameterRoad ParameterRoad::oneGestureHost { Gesture::aroundTheChange, false, true };
const ParameterRoad ParameterRoad::instrumentOnly { Gesture::none, true, false };

void ParameterRoad::set (PluginAudioProcessor& processor, int index, float value01) const
{
    // Comes before the setter, since that is the step that reaches the instrument; the flag stays
    // on afterwards.
    if (switchesSendingOn)
        processor.sendingEnabled = true;

    // The processor speaks the index-based host interface, as every page reaches it.
    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

    if (gesture == Gesture::timed && processor.automationTimers != nullptr)
        processor.automationTimers->startAutomation (index);
    else if (gesture == Gesture::aroundTheChange)
        processor.beginParameterChangeGesture (index);

    if (tellsHost)
        processor.setParameterNotifyingHost (index, value01);
    else
        processor.setParameter (index, value01);

    // Closes only the gesture begun above, as the timers close the timed one. With no timers the
    // timed way still sets the value, just without a gesture.
    if (gesture == Gesture::aroundTheChange)
        processor.endParameterChangeGesture (index);

    JUCE_END_IGNORE_WARNINGS_GCC_LIKE
}

void ParameterRoad::setNative (PluginAudioProcessor& processor, int index, float nativeValue) const
{
    set (processor, index, processor.parametersManager.convertTo01 (index, nativeValue));
}
