/*
 * Sets up plain JUCE controls through free functions that keep no state of their own. Image
 * buttons are built in steps: imageOf fetches the artwork, a ButtonFaces value groups the three
 * states, and setFaces applies them, either to an existing button or to one that makeImageButton
 * creates. The other functions configure a control the caller already owns.
 */
#include "ControlFactories.h"

#include <BinaryData.h>

namespace dizoda::controls
{
juce::Image imageOf (const void* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

juce::Image pushKeyImage()
{
    return imageOf (BinaryData::pushbutton_rectangleOff_png, BinaryData::pushbutton_rectangleOff_pngSize);
}

ButtonFaces arrowFaces (bool up)
{
    const auto off = up ? imageOf (BinaryData::arrow_upOff_10px_png, BinaryData::arrow_upOff_10px_pngSize)
                        : imageOf (BinaryData::arrow_downOff_10px_png, BinaryData::arrow_downOff_10px_pngSize);
    const auto on = up ? imageOf (BinaryData::arrow_upOn_10px_png, BinaryData::arrow_upOn_10px_pngSize)
                       : imageOf (BinaryData::arrow_downOn_10px_png, BinaryData::arrow_downOn_10px_pngSize);
    // The over face has no image, so ImageButton shows the normal one, now at full opacity under
    // yellow of alpha 0x30 (48 of 255, about a fifth).
    return { { off, 0.8f, {} }, { {}, 1.0f, juce::Colour (0x30ffff00) }, { on, 1.0f, {} } };
}

void setUpRepeatingArrow (juce::Button& arrow)
{
    arrow.setClickingTogglesState (false);
    arrow.setTriggeredOnMouseDown (true);
    // In milliseconds: the first repeat comes after 700, the next ones 150 apart, shortening
    // towards 50 while the button stays held.
    arrow.setRepeatSpeed (700, 150, 50);
}

void setFaces (juce::ImageButton& button, const ButtonFaces& faces)
{
    // The button keeps its size and the image scales to fit with its proportions kept. The zero
    // alpha threshold makes transparent pixels clickable too.
    button.setImages (false, true, true,
                      faces.normal.image, faces.normal.opacity, faces.normal.overlay,
                      faces.over.image, faces.over.opacity, faces.over.overlay,
                      faces.down.image, faces.down.opacity, faces.down.overlay, 0.0f);
}

std::unique_ptr<juce::ImageButton> makeImageButton (const juce::String& name, const ButtonFaces& faces)
{
    auto button = std::make_unique<juce::ImageButton> (name);
    setFaces (*button, faces);
    return button;
}

void setUpList (juce::ComboBox& list, const juce::String& textWhenNothingSelected)
{
    list.setEditableText (false);
    list.setJustificationType (juce::Justification::centredLeft);
    list.setTextWhenNothingSelected (textWhenNothingSelected);
    list.setTextWhenNoChoicesAvailable (TRANS ("(no choices)"));
}

void setUpStepSlider (juce::Slider& slider, double maximum, juce::Slider::SliderStyle style)
{
    setUpSliderWithoutBox (slider, 0.0, maximum, style, 0, 0);
}

void setUpSliderWithoutBox (juce::Slider& slider, double minimum, double maximum, juce::Slider::SliderStyle style, int boxWidth,
                            int boxHeight)
{
    // The interval of 1 snaps values to whole steps from the minimum: with minimum 0, 2.6 becomes
    // 3.
    slider.setRange (minimum, maximum, 1.0);
    slider.setTextBoxStyle (juce::Slider::NoTextBox, false, boxWidth, boxHeight);
    slider.setSliderStyle (style);
}

void setUpTextField (juce::TextEditor& field, bool multiLine)
{
    // The second argument is word wrap, so it goes on and off together with multi-line mode.
    field.setMultiLine (multiLine, multiLine);
    field.setReturnKeyStartsNewLine (multiLine);
    field.setReadOnly (false);
    field.setScrollbarsShown (true);
    field.setCaretVisible (true);
    field.setPopupMenuEnabled (true);
}

void setUpFixedLabel (juce::Label& label, juce::Justification justification, juce::Colour textColour, const juce::String& text,
                      const juce::String& tooltip)
{
    label.setEditable (false, false, false);
    label.setJustificationType (justification);
    label.setColour (juce::Label::textColourId, textColour);
    // Label listeners are not told about this first text.
    label.setText (text, juce::dontSendNotification);
    label.setTooltip (tooltip);
}
} // namespace dizoda::controls
