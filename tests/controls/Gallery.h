#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace dizoda::gallery
{
struct Page
{
    juce::String name;
    std::unique_ptr<juce::Component> component;
};

// One panel per family of controls, every control in several states, ready to be painted.
std::vector<Page> makePages();
} // namespace dizoda::gallery
