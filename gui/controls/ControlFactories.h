#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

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

void setFaces (juce::ImageButton& button, const ButtonFaces& faces);
std::unique_ptr<juce::ImageButton> makeImageButton (const juce::String& name, const ButtonFaces& faces);

// A list the musician picks from but cannot type into.
void setUpList (juce::ComboBox& list, const juce::String& textWhenNothingSelected);

// A whole-step knob or slider from 0 to maximum that shows no text box of its own.
void setUpStepSlider (juce::Slider& slider, double maximum, juce::Slider::SliderStyle style);

// A text field the musician types into, with its caret, scroll bars and menu: one line, or many lines that wrap
// and take Return as a new line.
void setUpTextField (juce::TextEditor& field, bool multiLine);

// A label the musician cannot edit.
void setUpFixedLabel (juce::Label& label, juce::Justification justification, juce::Colour textColour, const juce::String& text,
                      const juce::String& tooltip = {});
} // namespace dizoda::controls
