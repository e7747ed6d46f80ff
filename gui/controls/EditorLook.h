#pragma once

#include "Chickenhead_x4_LookAndFeel.h"
#include "Chickenhead_x6_LookAndFeel.h"
#include "ComboboxDigitalFont.h"
#include "ComboboxDigitalFontBig.h"
#include "ComboboxFuturaFont.h"
#include "ComboboxGothamBookFont.h"
#include "ComboboxQuartzMonoFont.h"
#include "Knob_big_LookAndFeel.h"
#include "Knob_small_280_LookAndFeel.h"
#include "Pushbutton_rectangle_LookAndFeel.h"
#include "Pushbutton_round_LookAndFeel.h"
#include "SetupSliderThumbLookAndFeel.h"
#include "Wheel_LookAndFeel.h"

// The editor's whole style: six fonts and one instance of each look-and-feel that the style pass hands to the
// pages' controls. Held by value by the main editor; controls point into it, so it is never copied or moved.
class EditorLook
{
public:
    EditorLook();
    ~EditorLook();

    // Gives the direct children of a page (not their children) their looks by kind and, for sliders and buttons,
    // by their exact size at this moment: knob images, selection-list colours, the display font, cursors and
    // slider drag settings. The looks are this object's own: it must outlive the controls.
    void setOverallStyle (juce::Component* page);

    // The slider look chosen for a size (the thumb slider for any size that is not a knob's).
    juce::LookAndFeel* sliderLookForSize (int width, int height);

    // The button look chosen for a size; nullptr keeps the button's own look.
    juce::LookAndFeel* buttonLookForSize (int width, int height);

    // The display font (the mono display typeface at height 11).
    juce::Font displayFont() const;

    juce::Font futuraFont;
    juce::Font digitalFont;
    juce::Font digitalBoldFont;
    juce::Font gothamBookFont;
    juce::Font quartzProBoldFont;
    juce::Font quartzMonoFont;

    ComboboxFuturaFont comboboxFuturaFont;
    ComboboxDigitalFontBig comboboxDigitalFontBig;
    ComboboxDigitalFont comboboxDigitalFont;
    ComboboxQuartzMonoFont comboboxQuartzMonoFont;
    ComboboxGothamBookFont comboboxGothamBookFont;
    Knob_small_280_LookAndFeel knobSmall280;
    Knob_big_LookAndFeel knobBig;
    Chickenhead_x6_LookAndFeel chickenheadX6;
    Chickenhead_x4_LookAndFeel chickenheadX4;
    Wheel_LookAndFeel wheel;
    SetupSliderThumbLookAndFeel setupSliderThumb;
    Pushbutton_rectangle_LookAndFeel pushbuttonRectangle;
    Pushbutton_round_LookAndFeel pushbuttonRound;

private:
    // The selection lists' colours (amber text and arrow on nothing), handed over in one go: a list rebuilds its
    // text label at every colour change, so one change instead of five.
    juce::Component listColours;

    JUCE_DECLARE_NON_COPYABLE (EditorLook)
    JUCE_DECLARE_NON_MOVEABLE (EditorLook)
};
