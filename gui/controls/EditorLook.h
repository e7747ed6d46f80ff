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
    JUCE_DECLARE_NON_COPYABLE (EditorLook)
    JUCE_DECLARE_NON_MOVEABLE (EditorLook)
};
