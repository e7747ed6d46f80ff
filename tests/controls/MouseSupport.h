#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace dizoda::test
{
// A mouse event on a component, as the framework would deliver it: position and drag start in the
// component's coordinates.
inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::Point<float> downPosition, juce::ModifierKeys mods = {}, int clicks = 1, bool dragged = false)
{
    auto source = juce::Desktop::getInstance().getMainMouseSource();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (source, position, mods, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &component, &component, now, downPosition, now, clicks, dragged);
}

// Counts the change messages a broadcaster delivers.
struct ChangeCounter : public juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};
} // namespace dizoda::test
