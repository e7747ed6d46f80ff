#pragma once

class PluginAudioProcessor;

/**
    The one road from a control's value to its parameter: the host's change gesture, the value for the host, and
    through the processor's setter to the instrument (the setter sends nothing when the stored value is already
    that value). Each page names the way it takes; the ways differ in three things:

    | way            | gesture                          | sending switched on first | host told |
    |----------------|----------------------------------|---------------------------|-----------|
    | timedGesture   | opened or prolonged, ends 750 ms | yes                       | yes       |
    |                | after the last change            |                           |           |
    | oneGesture     | begun and ended around the change| yes                       | yes       |
    | hostOnly       | none                             | no                        | yes       |
    | oneGestureHost | begun and ended around the change| no                        | yes       |
    | instrumentOnly | none                             | yes                       | no        |

    Sending is switched on because a change that came from the instrument may have left it off meanwhile.
    All of it runs on the message thread.
*/
struct ParameterRoad
{
    enum class Gesture
    {
        none,
        timed, // the automation timers' gesture, closed 750 ms after the last change
        aroundTheChange // begun and ended around the one change
    };

    Gesture gesture = Gesture::none;
    bool switchesSendingOn = false;
    bool tellsHost = true;

    static const ParameterRoad timedGesture, oneGesture, hostOnly, oneGestureHost, instrumentOnly;

    // value01 is the host's 0..1 form of the value.
    void set (PluginAudioProcessor& processor, int index, float value01) const;
    // nativeValue is in the parameter's own units (between its "Min" and "Max").
    void setNative (PluginAudioProcessor& processor, int index, float nativeValue) const;
};
