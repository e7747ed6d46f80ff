#pragma once

// The conformance walk finds every control whose component name is a parameter and drives it the plain way:
// a slider by its value over its own range, a combo box by its item ids (id = native value + 1), a button by its
// toggle state. A control that takes another road (a text field, a two-part value, a widget whose value is not
// its position) registers how to move it and how to read it back here, in its page's test file:
//
//     static const dizoda::test::ControlRoadRegistrar road ("p_Some_Name", { ... });
//
// Nothing else lists controls: naming a control after its parameter is what puts it under the walk.
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <map>

namespace dizoda::test
{
struct ControlRoad
{
    // Moves the control as a user would, towards the host value `target` (0..1).
    std::function<void (juce::Component& control, float target)> move;

    // The host value (0..1) the control shows now.
    std::function<float (juce::Component& control)> read;

    // The control is bound but never sends (shown for information only).
    bool sendsNothing = false;

    // The control reaches the instrument but not the host (the instrument's own modes, such as its bank switch).
    bool hostNotTold = false;

    // For a global-setting control whose value is not its position (a list of labels standing for codes): the
    // value its setting message carries now.
    std::function<int (juce::Component& control)> settingValue;
};

inline std::map<juce::String, ControlRoad>& controlRoads()
{
    static std::map<juce::String, ControlRoad> roads;
    return roads;
}

struct ControlRoadRegistrar
{
    ControlRoadRegistrar (const juce::String& controlName, ControlRoad road) { controlRoads()[controlName] = std::move (road); }
};
} // namespace dizoda::test
