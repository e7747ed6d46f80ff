/*
 * Connects a sound page's controls with the processor's parameters, matching them by component
 * name. Edits are converted to 0..1 and go out through ParameterRoad, while refreshControls brings
 * stored values back without notification. A typed value takes a longer path: openValueEditor
 * notes the parameter in editedParamId, labelTextChanged uses it up, and Escape drops it. The
 * page's hover state and pop-up are shared through `state`, and the pop-up may be missing.
 */
#include "SoundPageBinding.h"

#include "DizodaPopValue.h"
#include "ParameterRoad.h"
#include "ParameterRows.h"
#include "PluginProcessor.h"

#include <cmath>

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
bool isRotary (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::Rotary || style == juce::Slider::RotaryHorizontalDrag || style == juce::Slider::RotaryVerticalDrag;
}

std::optional<juce::Slider::SliderStyle> knobStyleFor (const juce::String& behaviour)
{
    if (behaviour == "Rotary")
        return juce::Slider::Rotary;
    if (behaviour == "Vertical")
        return juce::Slider::RotaryVerticalDrag;
    if (behaviour == "Horizontal")
        return juce::Slider::RotaryHorizontalDrag;
    // An empty or unknown setting gives no style, and refreshControls then leaves the knobs as
    // they are.
    return std::nullopt;
}

float limitTo01 (double x)
{
    // Infinity goes to the end it points at and NaN to 0; juce::jlimit alone would let NaN
    // through.
    if (! std::isfinite (x))
        return x > 0.0 ? 1.0f : 0.0f;

    return (float) juce::jlimit (0.0, 1.0, x);
}
} // namespace

SoundPageBinding::Options SoundPageBinding::mainPanel()
{
    return { &KnobGestures::mainPanel, Options::ButtonRounding::halfToEven, true };
}

SoundPageBinding::Options SoundPageBinding::extendedPage()
{
    return { &KnobGestures::extendedPage, Options::ButtonRounding::halfAwayFromZero, false };
}

SoundPageBinding::SoundPageBinding (PluginAudioProcessor& p, juce::Component& pageComponent, juce::Slider::Listener& listener,
                                    PageState pageState, Options pageOptions)
    : processor (p), page (pageComponent), pageListener (listener), state (pageState), options (pageOptions)
{
}

int SoundPageBinding::indexOf (const juce::Component& control) const
{
    return processor.getParameterIDFromName (control.getName());
}

juce::Label* SoundPageBinding::popupLabel() const
{
    return state.valuePopup != nullptr ? state.valuePopup->getLabel() : nullptr;
}

void SoundPageBinding::setWithHostGesture (int index, float value01)
{
    ParameterRoad::timedGesture.set (processor, index, value01);
}

//==============================================================================
int SoundPageBinding::sliderValueChanged (juce::Slider& slider)
{
    const int index = indexOf (slider);

    if (index < 0)
        return -1;

    // Runs before getValue below, so if the gesture code adjusts the slider, the adjusted value is
    // the one sent.
    options.gestures->valueChanged (slider, slider.getDoubleClickReturnValue());
    setWithHostGesture (index, processor.parametersManager.convertTo01 (index, (float) slider.getValue()));
    return index;
}

int SoundPageBinding::buttonClicked (juce::Button& button)
{
    const int index = indexOf (button);

    if (index < 0)
        return -1;

    // The timed gesture needs both the page's option and Ableton Live as host; otherwise every
    // click is a complete gesture of its own.
    const bool timed = options.timedButtonGestureUnderLive && processor.hostKind == dizoda::HostKind::abletonLive;
    (timed ? ParameterRoad::timedGesture : ParameterRoad::oneGesture).setNative (processor, index, button.getToggleState() ? 1.0f : 0.0f);
    return index;
}

int SoundPageBinding::comboBoxChanged (juce::ComboBox& list)
{
    const int index = indexOf (list);

    if (index < 0)
        return -1;

    // Item ids start at 1 and values at 0, so id 3 sends 2; refreshControls adds the 1 back.
    setWithHostGesture (index, processor.parametersManager.convertTo01 (index, (float) (list.getSelectedId() - 1)));

    if (state.valuePopup != nullptr)
        state.valuePopup->hide();

    return index;
}

//==============================================================================
void SoundPageBinding::sliderDragStarted (juce::Slider& slider)
{
    const int index = indexOf (slider);

    if (index >= 0)
    {
        options.gestures->dragStarted (slider);

        state.currentParamId = index;
        // Goes through the page and not straight to this class, so steps the page adds also run.
        // The value is thus sent at the grab, before any movement.
        pageListener.sliderValueChanged (&slider);

        auto* popup = state.valuePopup.get();

        // Only moves a pop-up that is already showing for another component; a hidden one is not
        // opened here.
        if (popup != nullptr && popup->isVisible() && popup->getAttachedComponent() != &slider)
            popup->showAt (&slider, index);
    }

    // Set for a slider without a parameter too, matching sliderDragEnded, which clears it for any
    // slider.
    state.isDragging = true;
}

void SoundPageBinding::sliderDragEnded (juce::Slider& slider)
{
    KnobGestures::dragEnded (slider);
    state.isDragging = false;
}

//==============================================================================
void SoundPageBinding::refreshControls()
{
    const auto knobStyle = knobStyleFor (processor.propertiesFile != nullptr ? processor.propertiesFile->getValue ("KnobBehavior") : juce::String());
    auto* popup = state.valuePopup.get();

    for (auto* child : page.getChildren())
    {
        const int index = indexOf (*child);

        if (index < 0)
            continue;

        const float value = processor.parametersManager.getValue (index);

        if (auto* slider = dynamic_cast<juce::Slider*> (child))
        {
            // With a notification, the refresh would come back through sliderValueChanged and be
            // sent to the host as an edit.
            slider->setValue (value, juce::dontSendNotification);

            if (popup != nullptr && index == popup->getParamId())
                popup->setText (processor.getParameterText (index), index);

            // The setting concerns knobs only; sliders of other styles keep theirs.
            if (knobStyle.has_value() && isRotary (slider->getSliderStyle()))
                slider->setSliderStyle (*knobStyle);
        }
        else if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            // The two ways differ at exact halves: 0.5 becomes 0 (off) with halfToEven and 1 (on)
            // with halfAwayFromZero.
            const auto rounded = options.buttonRounding == Options::ButtonRounding::halfToEven ? std::nearbyint (value) : std::round (value);
            button->setToggleState (rounded != 0.0f, juce::dontSendNotification);
        }
        else if (auto* list = dynamic_cast<juce::ComboBox*> (child))
        {
            list->setSelectedId ((int) std::nearbyint (value) + 1, juce::dontSendNotification);
        }
    }
}

//==============================================================================
bool SoundPageBinding::openValueEditor (juce::Point<int> positionInPage)
{
    auto* popup = state.valuePopup.get();
    // getComponentAt gives the deepest component under the point, so a child lying on top of a
    // slider does not count as the slider.
    auto* slider = dynamic_cast<juce::Slider*> (page.getComponentAt (positionInPage));

    if (popup == nullptr || slider == nullptr || ! options.gestures->valueEditorMayOpen())
        return false;

    const int index = indexOf (*slider);
    const auto* row = ParameterRows::get().find (index);

    // Stepped parameters, and controls with no row, get no typed-value editor.
    if (row == nullptr || row->type == ParameterRow::Type::stepped)
        return false;

    // While an editor is open the pop-up keeps its text and place, and its typed value keeps its parameter.
    if (! popup->getLabel()->isBeingEdited())
        editedParamId = index;

    popup->setText (processor.getParameterText (index), index);
    state.currentParamId = index;
    popup->showAt (slider, index);
    popup->getLabel()->showEditor();
    return true;
}

void SoundPageBinding::labelTextChanged (juce::Label& label)
{
    if (&label != popupLabel())
        return;

    // Taken and reset before the text is read, so the edit is used up even when the text holds no
    // number.
    const int index = editedParamId;
    editedParamId = -1;

    if (const auto* row = ParameterRows::get().find (index))
        if (const auto value01 = typedValueTo01 (*row, label.getText()))
            setWithHostGesture (index, *value01);

    state.valuePopup->hide();
}

bool SoundPageBinding::keyPressed (const juce::KeyPress& key)
{
    if (key != juce::KeyPress::escapeKey)
        return false;

    // `true` throws the typed text away, so closing the editor here does not set the parameter.
    if (auto* label = popupLabel())
        label->hideEditor (true);

    editedParamId = -1;

    if (state.valuePopup != nullptr)
        state.valuePopup->hide();

    // Escape counts as handled even when no editor was open.
    return true;
}

//==============================================================================
std::optional<double> SoundPageBinding::leadingNumber (const juce::String& text)
{
    // getDoubleValue gives 0 for text without a number, so the characters are checked first to
    // tell "Off" from "0". "-3.5 dB" gives -3.5 and ".5" gives 0.5, while "-" and "." give
    // nothing.
    const auto trimmed = text.trimStart();
    auto p = trimmed.getCharPointer();

    if (*p == '+' || *p == '-')
        ++p;

    bool digits = false;

    while (p.isDigit())
    {
        digits = true;
        ++p;
    }

    // The step past the point must come first in this expression; digits found before it still
    // count, so "5." is a number.
    if (*p == '.')
        digits = (++p).isDigit() || digits;

    if (! digits)
        return std::nullopt;

    return trimmed.getDoubleValue();
}

std::optional<float> SoundPageBinding::typedValueTo01 (const ParameterRow& row, const juce::String& text)
{
    const auto number = leadingNumber (text);

    if (! number.has_value())
        return std::nullopt;

    const double range = (double) row.max - (double) row.min;

    // Avoids dividing by zero below when the row's bounds are equal.
    if (range == 0.0)
        return 0.0f;

    const auto& items = row.labelItems;

    // With bounds -10 and 10, a typed 5 gives 15 / 20 = 0.75, and a typed 30 is limited to 1.
    if (row.type == ParameterRow::Type::floating || items.isEmpty())
        return limitTo01 ((*number - row.min) / range);

    // Stays 0 when no item matches, so an unlisted number selects the start of the range.
    int k = 0;

    for (int i = 0; i < items.size(); ++i)
    {
        // An item without a leading number counts as 0, so typing 0 can select an item such as
        // "Off". The first match wins.
        if (leadingNumber (items[i]).value_or (0.0) == *number)
        {
            k = i;
            break;
        }
    }

    // Item k stands k steps above the range's start; a one-item list has only its start.
    const int steps = items.size() - 1;
    // Whole-number division: bounds 0 and 127 with five items give 127 / 4 = 31, so item 2 stands
    // at 62 and returns 62 / 127, about 0.488.
    const int step = steps > 0 ? ((int) row.max - (int) row.min) / steps : 0;
    return limitTo01 ((double) (k * step) / range);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
