#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <type_traits>

// The few ways the pages set up their plain JUCE children: image buttons drawn from the embedded artwork, lists,
// knobs and sliders without a text box, and fixed labels. A page's constructor walks its layout table and calls
// these, so the same kind of control is made the same way on every page.
namespace dizoda::controls
{
// An embedded image through JUCE's image cache, so every page that shows it shares one copy.
juce::Image imageOf (const void* data, int size);

// One state of an image button: the image (none draws nothing), its opacity and the colour laid over it.
struct ButtonFace
{
    juce::Image image;
    float opacity = 1.0f;
    juce::Colour overlay = juce::Colours::transparentBlack;
};

struct ButtonFaces
{
    ButtonFace normal, over, down;
};

// The rectangular push key the setup and sequencer pages use, at rest.
juce::Image pushKeyImage();

// The ten-pixel up or down arrow: dimmed at rest, tinted yellow under the mouse, bright while held.
ButtonFaces arrowFaces (bool up);

// An arrow that steps a value: it fires as the mouse goes down, does not toggle, and repeats while held.
void setUpRepeatingArrow (juce::Button& arrow);

void setFaces (juce::ImageButton& button, const ButtonFaces& faces);
std::unique_ptr<juce::ImageButton> makeImageButton (const juce::String& name, const ButtonFaces& faces);

// Makes a page's control held in a std::unique_ptr member, with its component name, and returns it.
template <auto member, typename Page>
auto& makeMember (Page& page, const juce::String& name)
{
    auto& slot = page.*member;
    slot = std::make_unique<typename std::decay_t<decltype (slot)>::element_type> (name);
    return *slot;
}

// A list the musician picks from but cannot type into.
void setUpList (juce::ComboBox& list, const juce::String& textWhenNothingSelected);

// A whole-step knob or slider from 0 to maximum that shows no text box of its own.
void setUpStepSlider (juce::Slider& slider, double maximum, juce::Slider::SliderStyle style);

// The same from minimum to maximum, for the sliders that go on reporting a text box size (boxWidth x boxHeight)
// although they show no box. The box goes before the style is set: a slider is made with a text box, and while it
// has one every change of its style, colour or look builds that box anew.
void setUpSliderWithoutBox (juce::Slider& slider, double minimum, double maximum, juce::Slider::SliderStyle style,
                            int boxWidth = 80, int boxHeight = 20);

// A text field the musician types into, with its caret, scroll bars and menu: one line, or many lines that wrap
// and take Return as a new line.
void setUpTextField (juce::TextEditor& field, bool multiLine);

// A label the musician cannot edit.
void setUpFixedLabel (juce::Label& label, juce::Justification justification, juce::Colour textColour, const juce::String& text,
                      const juce::String& tooltip = {});
} // namespace dizoda::controls
