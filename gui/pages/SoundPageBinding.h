#pragma once

#include "KnobGestures.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

class DizodaPopValue;
class PluginAudioProcessor;
struct ParameterRow;

/**
    The road between a sound page's controls and the engine's parameters, written once for the main panel and the
    extended page.

    A control edits the parameter whose table "Name" is its component name ("p_Filter_Cutoff"); a control whose name
    is no parameter name (bank buttons, labels, the value pop-up) is left alone by every operation here.

    Use: the page stays the listener of all its controls and of its pop-up's label, and forwards each event to the
    matching operation below. What a page does beyond the common road (the main panel's bank buttons and linked
    rates, the extended page's lists and wheels) it does itself around these calls; the operations that change a
    parameter return its index (-1 for a control that edits none) so the page can add its own steps.

    Per-page differences are the Options; SoundPageBinding::mainPanel() and ::extendedPage() give the two pages'.

    What reaches the host and the instrument:
    - slider and list changes: the parameter's host gesture is opened or prolonged (it closes 750 ms after the last
      change), sending to the instrument is switched on, and the value is set with host notification, which sends
      it to the instrument unless the stored value is already that value;
    - button clicks: the same, with the gesture begun and ended around the one change (under Ableton Live the main
      panel keeps the timed gesture instead);
    - a typed value: the same as a slider change, for the parameter whose editor was opened;
    - a refresh: nothing at all; controls are set without notification.

    All operations run on the message thread. Parameter values are read through the parameter store's guarded
    accessors; the store may be written by host and MIDI threads meanwhile.
*/
class SoundPageBinding
{
public:
    struct Options
    {
        // How a refresh turns a button's stored value into its state.
        enum class ButtonRounding
        {
            halfToEven, // main panel: 0.5 shows off, 1.5 on
            halfAwayFromZero // extended page: 0.5 shows on
        };

        // What the modifier keys do to the page's sliders (when Shift switches to velocity-based dragging, until
        // that slider's next drag ends: at every change on the main panel, at a drag start on the extended page).
        const KnobGestures* gestures = &KnobGestures::mainPanel;
        ButtonRounding buttonRounding = ButtonRounding::halfToEven;
        // Under Ableton Live a button click keeps the 750 ms gesture (main panel); otherwise, and under every other
        // host, the gesture begins and ends around the change.
        bool timedButtonGestureUnderLive = true;
    };

    static Options mainPanel();
    static Options extendedPage();

    // The page's own members that the road reads and writes; the main editor's hover timer reads them too.
    struct PageState
    {
        int& currentParamId; // the parameter of the last drag start or opened editor, -1 at first
        bool& isDragging; // true from a slider's drag start to its drag end
        std::unique_ptr<DizodaPopValue>& valuePopup; // the page's pop-up; its label is the typed-value editor
    };

    // pageListener is the page itself: a drag start runs the page's own sliderValueChanged, with its own steps.
    SoundPageBinding (PluginAudioProcessor& processor, juce::Component& page, juce::Slider::Listener& pageListener,
                      PageState state, Options options);

    // The parameter a control edits, by its component name; -1 for none.
    int indexOf (const juce::Component& control) const;

    // Control to parameter. Each returns the parameter's index, or -1 when the control edits none.
    int sliderValueChanged (juce::Slider& slider);
    int buttonClicked (juce::Button& button);
    int comboBoxChanged (juce::ComboBox& list); // item id - 1 is the native value; the pop-up then fades out

    // Drags: a drag start tells the host the slider's current value (through the page's own sliderValueChanged)
    // and moves a visible pop-up to the slider; a drag end leaves velocity-based dragging.
    void sliderDragStarted (juce::Slider& slider);
    void sliderDragEnded (juce::Slider& slider);

    // Parameter to controls: every direct child of the page that edits a parameter takes the stored value, without
    // notification. Rotary sliders take their drag style from the preference "KnobBehavior" ("Rotary", "Vertical",
    // "Horizontal"; anything else leaves them as they are).
    void refreshControls();

    // The typed-value editor. open: on a double click over a knob of a "float" parameter (not with Alt held),
    // the pop-up shows the value's display text beside the knob and its label's editor opens; the parameter is
    // remembered as the one the typed value goes to. Returns whether it opened.
    bool openValueEditor (juce::Point<int> positionInPage);
    // The label's editor closed with a changed text: the value goes to the remembered parameter, see typedValueTo01.
    void labelTextChanged (juce::Label& label);
    // Escape closes the editor, discarding the text, and fades the pop-up out; true when the key was Escape.
    bool keyPressed (const juce::KeyPress& key);

    // The 0..1 value a typed text sets on a row, or nothing when the text does not start with a number.
    // "float" rows: the number in the parameter's own units, limited to the range. Other rows: the "Label" item
    // whose leading number equals the typed one (an item without a number counts as 0; none matching: the first),
    // as the fraction of the range it stands at; a one-item list gives its only item, a row without items reads
    // the number as for "float".
    static std::optional<float> typedValueTo01 (const ParameterRow& row, const juce::String& text);

    // The number a text starts with (leading blanks, sign, digits, decimal point, exponent), if it starts with one.
    static std::optional<double> leadingNumber (const juce::String& text);

    int getEditedParamId() const noexcept { return editedParamId; }

private:
    void setWithHostGesture (int index, float value01);
    juce::Label* popupLabel() const;

    PluginAudioProcessor& processor;
    juce::Component& page;
    juce::Slider::Listener& pageListener;
    PageState state;
    Options options;
    int editedParamId = -1; // the parameter whose typed-value editor is open

    JUCE_DECLARE_NON_COPYABLE (SoundPageBinding)
};
