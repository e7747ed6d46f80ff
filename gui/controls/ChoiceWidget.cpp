/*
 * Shows a slider's value as lit LEDs and turns button clicks into new values, with the layout and
 * tables taken from a Design. The constructor makes the children in design order, sets the size so
 * that resized places them, and then listens to the slider's value object. A click goes through
 * buttonClicked to setValue; the value object then calls valueChanged, which sets the LEDs and
 * buttons from the value. The value is the state that counts: only the highRange toggle flips
 * first and lets the value follow.
 */
#include "ChoiceWidget.h"

#include <BinaryData.h>
#include <cmath>

const char* const ChoiceWidget::ledOff_png = BinaryData::ledOff_png;
const int ChoiceWidget::ledOff_pngSize = BinaryData::ledOff_pngSize;
const char* const ChoiceWidget::ledOn_png = BinaryData::ledOn_png;
const int ChoiceWidget::ledOn_pngSize = BinaryData::ledOn_pngSize;
const char* const ChoiceWidget::pushbutton_rectangleOff_png = BinaryData::pushbutton_rectangleOff_png;
const int ChoiceWidget::pushbutton_rectangleOff_pngSize = BinaryData::pushbutton_rectangleOff_pngSize;
const char* const ChoiceWidget::pushbutton_rectangleOn_png = BinaryData::pushbutton_rectangleOn_png;
const int ChoiceWidget::pushbutton_rectangleOn_pngSize = BinaryData::pushbutton_rectangleOn_pngSize;
const char* const ChoiceWidget::pushbutton_squareOff_png = BinaryData::pushbutton_squareOff_png;
const int ChoiceWidget::pushbutton_squareOff_pngSize = BinaryData::pushbutton_squareOff_pngSize;

namespace
{
juce::Image load (const char* data, int size)
{
    return juce::ImageCache::getFromMemory (data, size);
}

// Black at alpha 0x1a (26 of 255, about a tenth), so a held button turns slightly darker.
const juce::Colour pressedOverlay (0x1a000000);

void setImages (juce::ImageButton& button, const juce::Image& normal, const juce::Image& down, juce::Colour downOverlay)
{
    // ImageButton shows the down image while held and also while its toggle state is on, which is
    // how an LED lights. With no over image it falls back to the normal one. The zero alpha
    // threshold keeps transparent pixels clickable.
    button.setImages (false, true, true, normal, 1.0f, juce::Colours::transparentBlack, juce::Image(), 1.0f, juce::Colours::transparentBlack, down, 1.0f, downOverlay, 0.0f);
}

float fraction (int value, int size)
{
    // Rounds to four decimals: 14 / 117 becomes 0.1197, and 0.1197 * 117 = 14.005 still rounds to
    // 14.
    return (float) (std::round ((double) value / (double) size * 10000.0) / 10000.0);
}
} // namespace

ChoiceWidget::ChoiceWidget (const juce::String& name, Design d)
    : juce::Slider (name), design (std::move (d))
{
    int ledCount = 0;
    // The highest LED number sets the size, so a gap in the numbers stays null. An LED child needs
    // a number of 0 or more, because it indexes leds below.
    for (const auto& child : design.children)
        if (child.part == Part::led)
            ledCount = juce::jmax (ledCount, child.led + 1);
    leds.resize ((size_t) ledCount);

    for (const auto& child : design.children)
    {
        juce::Component* made = nullptr;
        switch (child.part)
        {
            case Part::led:
            {
                auto& led = leds[(size_t) child.led];
                led = std::make_unique<juce::ImageButton>();
                setImages (*led, load (ledOff_png, ledOff_pngSize), load (ledOn_png, ledOn_pngSize), juce::Colours::transparentBlack);
                led->addListener (this);
                made = led.get();
                break;
            }
            case Part::blankLabel:
                blankLabels.push_back (std::make_unique<juce::Label>());
                blankLabels.back()->setEditable (false);
                made = blankLabels.back().get();
                break;
            case Part::nextButton:
            case Part::downButton:
            case Part::upButton:
            case Part::toggleButton:
            {
                // There is one slot for each button part, so a second child of the same part would
                // replace the first.
                auto& slot = child.part == Part::nextButton   ? nextButton
                             : child.part == Part::downButton ? downButton
                             : child.part == Part::upButton   ? upButton
                                                              : toggleButton;
                slot = std::make_unique<juce::ImageButton>();
                slot->addListener (this);
                if (child.part == Part::toggleButton)
                    setImages (*slot, load (pushbutton_rectangleOff_png, pushbutton_rectangleOff_pngSize), load (pushbutton_rectangleOn_png, pushbutton_rectangleOn_pngSize), pressedOverlay);
                else
                    setPushButtonImages (*slot, false);
                made = slot.get();
                break;
            }
        }
        addAndMakeVisible (made);
    }

    // Must follow the creation of the children, because resized looks them up to place them.
    setSize (design.width, design.height);

    // A press on an LED passes through to the slider beneath.
    for (auto& led : leds)
        if (led != nullptr)
            led->setInterceptsMouseClicks (false, false);

    getValueObject().addListener (this);
    // A highRange design must have a toggleButton child. That button flips itself on a click; the
    // other kinds set their lights from the current value here.
    if (design.kind == Kind::highRange)
        toggleButton->setClickingTogglesState (true);
    else
        valueChanged (getValueObject());

    setScrollWheelEnabled (false);
}

ChoiceWidget::~ChoiceWidget()
{
    // The value object belongs to the Slider base, which outlives this part of the object, so it
    // must drop the listener now.
    getValueObject().removeListener (this);
}

void ChoiceWidget::setPushButtonImages (juce::ImageButton& button, bool lit)
{
    // The square key has a single picture, so lit makes no difference to it.
    if (design.squareButton)
    {
        auto image = load (pushbutton_squareOff_png, pushbutton_squareOff_pngSize);
        setImages (button, image, image, pressedOverlay);
        return;
    }
    auto image = lit ? load (pushbutton_rectangleOn_png, pushbutton_rectangleOn_pngSize)
                     : load (pushbutton_rectangleOff_png, pushbutton_rectangleOff_pngSize);
    setImages (button, image, image, pressedOverlay);
}

void ChoiceWidget::mouseDown (const juce::MouseEvent& event)
{
    // Without the base call a press does not start a slider drag.
    if (design.keepsSliderPresses)
        juce::Slider::mouseDown (event);
}

void ChoiceWidget::paint (juce::Graphics&)
{
}

juce::Rectangle<int> ChoiceWidget::childBounds (const Design& d, const Child& child, int width, int height)
{
    // For example, a child at x 14 with width 36 in a design 117 wide, shown at 234, gets x =
    // 0.1197 * 234 = 28 and width = 0.3077 * 234 = 72.
    auto heightFraction = fraction (child.height, d.height);
    if (child.part == Part::led && d.ledHeightFraction > 0)
        heightFraction = d.ledHeightFraction;
    return { juce::roundToInt (fraction (child.x, d.width) * (float) width),
             juce::roundToInt (fraction (child.y, d.height) * (float) height),
             juce::roundToInt (fraction (child.width, d.width) * (float) width),
             juce::roundToInt (heightFraction * (float) height) };
}

void ChoiceWidget::resized()
{
    size_t labelIndex = 0;
    for (const auto& child : design.children)
    {
        juce::Component* target = nullptr;
        switch (child.part)
        {
            case Part::led:
                target = leds[(size_t) child.led].get();
                break;
            case Part::blankLabel:
                // Labels have no number, so they are matched by counting them in the same design
                // order in which the constructor made them.
                target = blankLabels[labelIndex++].get();
                break;
            case Part::nextButton:
                target = nextButton.get();
                break;
            case Part::downButton:
                target = downButton.get();
                break;
            case Part::upButton:
                target = upButton.get();
                break;
            case Part::toggleButton:
                target = toggleButton.get();
                break;
        }
        if (target != nullptr)
            target->setBounds (childBounds (design, child, getWidth(), getHeight()));
    }
}

std::vector<int> ChoiceWidget::litLedsFor (const Design& d, double value)
{
    // With the Arp_Range_k table, 6 gives LEDs 4 and 2, while 1.5 or 7 gives none.
    for (size_t v = 0; v < d.litLeds.size(); ++v)
        if (value == (double) v)
            return d.litLeds[v];
    return {};
}

int ChoiceWidget::nextValue (const Design& d, double value)
{
    // With cycleEnd 2 the clicks go 0, 1, 2, 0. A value above the end also returns to 0.
    return value < (double) d.cycleEnd ? (int) value + 1 : 0;
}

void ChoiceWidget::valueChanged (juce::Value&)
{
    const auto value = getValue();
    // Clear first, so that LEDs of the previous value do not stay lit. A notifying toggle change
    // would also count as a click and call buttonClicked.
    for (auto& led : leds)
        if (led != nullptr)
            led->setToggleState (false, juce::dontSendNotification);

    if (design.kind == Kind::highRange)
    {
        // Any other value leaves the toggle as it was.
        if (value == 0.0 || value == 1.0)
            toggleButton->setToggleState (false, juce::dontSendNotification);
        else if (value == 2.0)
            toggleButton->setToggleState (true, juce::dontSendNotification);
        return;
    }

    for (auto index : litLedsFor (design, value))
        if (juce::isPositiveAndBelow (index, (int) leds.size()) && leds[(size_t) index] != nullptr)
            leds[(size_t) index]->setToggleState (true, juce::dontSendNotification);

    // A sendClock design must have a nextButton child, whose picture is swapped here: lit for 2,
    // unlit for 0 and 1.
    if (design.kind == Kind::sendClock && (value == 0.0 || value == 1.0 || value == 2.0))
        setPushButtonImages (*nextButton, value == 2.0);
}

void ChoiceWidget::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;
    // setValue keeps the result within the slider's range, so stepping down at the minimum or up
    // at the maximum changes nothing. The toggle has already flipped when it is read: lit gives 2
    // and unlit gives 1, so a click on it never gives 0.
    if (button == nextButton.get())
        setValue (nextValue (design, getValue()), juce::sendNotificationAsync);
    else if (button == downButton.get())
        setValue (getValue() - 1, juce::sendNotificationAsync);
    else if (button == upButton.get())
        setValue (getValue() + 1, juce::sendNotificationAsync);
    else if (button == toggleButton.get())
        setValue (toggleButton->getToggleState() ? 2 : 1, juce::sendNotificationAsync);
}
