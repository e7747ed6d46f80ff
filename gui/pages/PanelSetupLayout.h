// The setup page's geometry: one table that both the page's layout and the drawing of its background read, so
// every caption printed in the background sits under its control. Plain data; bounds are proportions of the
// page's current size, rounded as the framework's proportionOfWidth/proportionOfHeight round them.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace dizoda::setup_layout
{
constexpr int designWidth = 1440, designHeight = 328;

enum class Kind
{
    choiceWidget,
    linearSlider,
    numericSlider,
    varianceSlider,
    list,
    toggle,
    actionButton,
    arrowUp,
    arrowDown,
    label
};

// Where a control's caption is printed, relative to the control.
enum class Place
{
    none,
    above,
    below,
    left,
    right
};

struct Control
{
    const char* member; // the page's member
    const char* componentName; // the component name ("" for none)
    Kind kind;
    float x, y, w, h; // proportions of the page's width and height
    const char* caption; // printed in the background; '\n' starts a second line
    Place place;
};

// The 54 controls in their creation order (the first is lowest among the page's children).
inline constexpr Control controls[] = {
    { "send_clock", "send_clock", Kind::choiceWidget, 0.8896f, 0.6768f, 0.0257f, 0.1159f, "SEND\nCLOCK", Place::below },
    { "arp_midi_output_mode", "arp_midi_output_mode", Kind::choiceWidget, 0.4382f, 0.6768f, 0.0292f, 0.1159f, "MIDI OUT\nMODE", Place::below },
    { "editorVersionLabel", "new label", Kind::label, 0.5299f, 0.8567f, 0.0639f, 0.0427f, "", Place::none },
    { "midiOutputCombo", "MidiOutputs", Kind::list, 0.5313f, 0.2652f, 0.1257f, 0.061f, "MIDI OUTPUT", Place::below },
    { "midiInputCombo", "Midiinputs", Kind::list, 0.5313f, 0.0915f, 0.1257f, 0.061f, "MIDI INPUT", Place::below },
    { "firmwareLabel", "new label", Kind::label, 0.5903f, 0.8567f, 0.0708f, 0.0427f, "", Place::none },
    { "EchoMIDIFromHost", "EchoMIDIFromHost", Kind::list, 0.6125f, 0.7195f, 0.0451f, 0.061f, "ECHO MIDI", Place::below },
    { "knobBehaviorCombo", "", Kind::list, 0.5313f, 0.7195f, 0.0743f, 0.061f, "KNOB RESPONSE", Place::below },
    { "restoreDefaultButton", "", Kind::actionButton, 0.0306f, 0.7287f, 0.025f, 0.0732f, "RESTORE DEFAULT\nGLOBAL SETTINGS", Place::above },
    { "noteCalibrationButton", "", Kind::actionButton, 0.109f, 0.7287f, 0.025f, 0.0732f, "START / STOP\nNOTE CALIBRATION", Place::above },
    { "tune_pot_edit", "tune_pot_edit", Kind::toggle, 0.2785f, 0.1311f, 0.025f, 0.0732f, "TUNE POT EDIT", Place::above },
    { "load_preset_modwheel", "load_preset_modwheel", Kind::toggle, 0.2785f, 0.2896f, 0.025f, 0.0732f, "LOAD PRESET MW", Place::above },
    { "menu_wrap", "menu_wrap", Kind::toggle, 0.2785f, 0.4482f, 0.025f, 0.0732f, "MENU WRAP", Place::above },
    { "midi_out_keys", "midi_out_keys", Kind::toggle, 0.8903f, 0.1311f, 0.025f, 0.0732f, "KEYS", Place::above },
    { "midi_out_wheels", "midi_out_wheels", Kind::toggle, 0.8903f, 0.2896f, 0.025f, 0.0732f, "WHEELS", Place::above },
    { "midi_out_panel", "midi_out_panel", Kind::toggle, 0.8903f, 0.4512f, 0.025f, 0.0732f, "PANEL", Place::above },
    { "seq_latch_restart", "seq_latch_restart", Kind::toggle, 0.4854f, 0.1829f, 0.025f, 0.0732f, "LATCH\nRESTART", Place::above },
    { "seq_delay_pgm_chg", "seq_delay_pgm_chg", Kind::toggle, 0.4854f, 0.3659f, 0.025f, 0.0732f, "DELAY\nPGM CHG", Place::above },
    { "arp_phase_mode", "arp_phase_mode", Kind::toggle, 0.4854f, 0.7195f, 0.025f, 0.0732f, "PHASE\nRESET", Place::below },
    { "program_change_Rx", "program_change_Rx", Kind::toggle, 0.841f, 0.7195f, 0.025f, 0.0732f, "RECEIVE", Place::above },
    { "program_change_Tx", "program_change_Tx", Kind::toggle, 0.8056f, 0.7195f, 0.025f, 0.0732f, "SEND", Place::above },
    { "local_ctl_panel", "local_ctl_panel", Kind::toggle, 0.366f, 0.4482f, 0.025f, 0.0732f, "PANEL", Place::above },
    { "local_ctl_wheels", "local_ctl_wheels", Kind::toggle, 0.366f, 0.2866f, 0.025f, 0.0732f, "WHEELS", Place::above },
    { "local_ctl_keys", "local_ctl_keys", Kind::toggle, 0.366f, 0.1311f, 0.025f, 0.0732f, "KEYS", Place::above },
    { "send_start_stop", "send_start_stop", Kind::toggle, 0.9236f, 0.7195f, 0.025f, 0.0732f, "SEND\nST/STP", Place::below },
    { "follow_spp", "follow_spp", Kind::toggle, 0.9569f, 0.7195f, 0.025f, 0.0732f, "FOLLOW\nSPP", Place::below },
    { "lcd_contrast", "lcd_contrast", Kind::linearSlider, 0.1771f, 0.6707f, 0.225f, 0.0762f, "LCD CONTRAST", Place::above },
    { "led_brightness", "led_brightness", Kind::linearSlider, 0.1771f, 0.8232f, 0.225f, 0.0762f, "LED BRIGHTNESS", Place::above },
    { "keyboard_priority", "keyboard_priority", Kind::choiceWidget, 0.0201f, 0.2592f, 0.034f, 0.2622f, "KB PRIORITY", Place::above },
    { "knob_mode", "knob_mode", Kind::choiceWidget, 0.0868f, 0.3079f, 0.034f, 0.2134f, "POT MODE", Place::above },
    { "arp_transpose_main", "arp_transpose_main", Kind::choiceWidget, 0.4313f, 0.0915f, 0.034f, 0.1646f, "REF NOTE", Place::below },
    { "MidiPathDINMerge", "MidiPathDINMerge", Kind::choiceWidget, 0.6875f, 0.6281f, 0.025f, 0.1616f, "ECHO DIN IN", Place::below },
    { "MidiPathUSBMerge", "MidiPathUSBMerge", Kind::choiceWidget, 0.7569f, 0.6311f, 0.025f, 0.1616f, "ECHO USB IN", Place::below },
    { "MidiPathOut", "MidiPathOut", Kind::choiceWidget, 0.7569f, 0.3659f, 0.025f, 0.1616f, "OUT PORTS", Place::below },
    { "MidiPathIn", "MidiPathIn", Kind::choiceWidget, 0.7569f, 0.0945f, 0.025f, 0.1616f, "IN PORTS", Place::below },
    { "midi_out_cc14b", "midi_out_cc14b", Kind::choiceWidget, 0.9396f, 0.1159f, 0.0257f, 0.1646f, "RESOLUTION", Place::below },
    { "midi_out_nrpn", "midi_out_nrpn", Kind::choiceWidget, 0.9396f, 0.3598f, 0.0257f, 0.1646f, "CONTROLLER TYPE", Place::below },
    { "step_display_chase", "step_display_chase", Kind::toggle, 0.4396f, 0.3659f, 0.025f, 0.0732f, "PAGE CHASE", Place::above },
    { "poly_voice_number", "poly_voice_number", Kind::list, 0.8139f, 0.1768f, 0.0465f, 0.061f, "POLY NUMBER", Place::below },
    { "poly_voice_max", "poly_voice_max", Kind::list, 0.8139f, 0.4512f, 0.0465f, 0.061f, "POLY MAX", Place::below },
    { "midi_channel_in", "midi_channel_in", Kind::list, 0.6778f, 0.1768f, 0.0465f, 0.061f, "IN CHANNEL", Place::below },
    { "midi_channel_out", "midi_channel_out", Kind::list, 0.6778f, 0.4512f, 0.0465f, 0.061f, "OUT CHANNEL", Place::below },
    { "tuning_scale", "tuning_scale", Kind::list, 0.0188f, 0.0915f, 0.0486f, 0.061f, "TUNING SCALE", Place::below },
    { "pressure_min", "pressure_min", Kind::numericSlider, 0.1688f, 0.1342f, 0.0438f, 0.061f, "MIN", Place::left },
    { "pressure_max", "pressure_max", Kind::numericSlider, 0.1688f, 0.2927f, 0.0438f, 0.061f, "MAX", Place::left },
    { "pressure_slew", "pressure_slew", Kind::numericSlider, 0.1688f, 0.4482f, 0.0438f, 0.061f, "SLEW", Place::left },
    { "pitch_variance_int", "pitch_variance_int", Kind::varianceSlider, 0.0813f, 0.0945f, 0.0507f, 0.061f, "PITCH VARIANCE", Place::below },
    { "kbControllerCombo", "MidiOutputs", Kind::list, 0.5313f, 0.4482f, 0.1257f, 0.061f, "KB CONTROLLER", Place::below },
    { "pressureMinUpButton", "", Kind::arrowUp, 0.2153f, 0.1281f, 0.0076f, 0.0335f, "", Place::none },
    { "pressureMinDownButton", "", Kind::arrowDown, 0.2153f, 0.1707f, 0.0076f, 0.0335f, "", Place::none },
    { "pressureMaxUpButton", "", Kind::arrowUp, 0.2153f, 0.2896f, 0.0076f, 0.0335f, "", Place::none },
    { "pressureMaxDownButton", "", Kind::arrowDown, 0.2153f, 0.3323f, 0.0076f, 0.0335f, "", Place::none },
    { "pressureSlewUpButton", "", Kind::arrowUp, 0.2153f, 0.4451f, 0.0076f, 0.0335f, "", Place::none },
    { "pressureSlewDownButton", "", Kind::arrowDown, 0.2153f, 0.4878f, 0.0076f, 0.0335f, "", Place::none },
};

constexpr int numControls = (int) (sizeof (controls) / sizeof (controls[0]));
static_assert (numControls == 54, "the setup page has 54 controls");

// The index of a control by its member name, or -1.
inline int indexOf (const char* member)
{
    for (int i = 0; i < numControls; ++i)
        if (juce::String (controls[i].member) == member)
            return i;

    return -1;
}

// A control's bounds at a page size, rounded as the framework's proportionOfWidth and proportionOfHeight do.
inline juce::Rectangle<int> boundsAt (const Control& c, int width, int height)
{
    return { juce::roundToInt (c.x * (float) width), juce::roundToInt (c.y * (float) height),
             juce::roundToInt (c.w * (float) width), juce::roundToInt (c.h * (float) height) };
}

// Where the background prints a control's caption (design pixels), one line every captionLineStep pixels on the
// control's side and centred on it; a list or a numeric field keeps clear of its display window (2 pixels around it).
constexpr float captionLineStep = 10.0f;

inline juce::Rectangle<float> captionArea (const Control& c)
{
    auto anchor = boundsAt (c, designWidth, designHeight).toFloat();

    if (c.kind == Kind::list || c.kind == Kind::numericSlider || c.kind == Kind::varianceSlider)
        anchor = anchor.expanded (2.0f);

    const float block = captionLineStep * (float) juce::StringArray::fromLines (c.caption).size();
    const float wide = 120.0f;

    switch (c.place)
    {
        case Place::above: return { anchor.getCentreX() - wide / 2, anchor.getY() - 1.0f - block, wide, block };
        case Place::below: return { anchor.getCentreX() - wide / 2, anchor.getBottom() + 2.0f, wide, block };
        case Place::left: return { anchor.getX() - 4.0f - wide, anchor.getCentreY() - block / 2, wide, block };
        case Place::right: return { anchor.getRight() + 4.0f, anchor.getCentreY() - block / 2, wide, block };
        case Place::none: break;
    }

    return {};
}

// Where a framed group's title sits: set into the frame's lower edge, 12 pixels high around it.
inline juce::Rectangle<float> boxTitleBand (int boxX, int boxY, int boxW, int boxH)
{
    return { (float) boxX, (float) (boxY + boxH) - 6.0f, (float) boxW, 12.0f };
}

//==============================================================================
// What the background prints besides the control captions (design pixels).

// The four sections: titles in the dark band along the top (rows 6 to 17), one-pixel lines between them.
struct Section
{
    const char* title;
    int left, right;
};

inline constexpr Section sections[] = {
    { "GLOBAL SETTINGS", 0, 606 },
    { "SEQUENCER OPTIONS", 606, 753 },
    { "EDITOR SETTINGS", 753, 961 },
    { "MIDI SETTINGS", 961, 1440 },
};

constexpr int bandTop = 6, bandBottom = 17; // the dark title band, rows 6 to 17
constexpr int dividerY = 197; // splits the first two sections into an upper and a lower band
constexpr int dividerRight = 753;

// Framed groups of controls, their title set into the frame's lower edge.
struct Box
{
    const char* title;
    int x, y, w, h;
};

inline constexpr Box boxes[] = {
    { "PRESSURE CAL", 206, 25, 124, 163 },
    { "LOCAL CONTROL", 492, 25, 106, 163 },
    { "ARPEGGIATOR", 613, 204, 135, 90 },
    { "PGM CHANGE", 1149, 204, 108, 90 },
    { "OUT FILTERS", 1262, 25, 172, 180 },
    { "CLOCK OPTIONS", 1262, 212, 172, 82 },
};

// Marks beside a choice widget's lights: the light's rectangle within the widget at its design size (the widget
// scales them with itself), the text and the side of the light it sits on. A bracket joins two lights and names
// the value that lights both; a play-pause sign marks the push button that lights for "on".
enum class MarkKind
{
    text,
    bracket,
    playPause
};

struct Mark
{
    const char* member; // the choice widget
    MarkKind kind;
    int x, y, w, h; // the light (or the span of lights) within the widget's design rectangle
    const char* text;
    Place side;
};

inline constexpr Mark marks[] = {
    { "keyboard_priority", MarkKind::text, 0, 0, 14, 14, "PER-PRESET", Place::right },
    { "keyboard_priority", MarkKind::text, 0, 16, 14, 14, "LAST NOTE", Place::right },
    { "keyboard_priority", MarkKind::text, 0, 32, 14, 14, "HIGH NOTE", Place::right },
    { "keyboard_priority", MarkKind::text, 0, 48, 14, 14, "LOW NOTE", Place::right },
    { "knob_mode", MarkKind::text, 0, 0, 14, 14, "RELATIVE", Place::right },
    { "knob_mode", MarkKind::text, 0, 16, 14, 14, "PASS-THRU", Place::right },
    { "knob_mode", MarkKind::text, 0, 32, 14, 14, "ABSOLUTE", Place::right },
    { "arp_transpose_main", MarkKind::text, 0, 0, 14, 14, "MID C", Place::right },
    { "arp_transpose_main", MarkKind::text, 0, 16, 14, 14, "FIRST NOTE", Place::right },
    { "arp_midi_output_mode", MarkKind::text, 0, 0, 14, 14, "KEYS", Place::above },
    { "arp_midi_output_mode", MarkKind::text, 28, 0, 14, 14, "SEQ", Place::above },
    { "midi_out_cc14b", MarkKind::text, 0, 0, 14, 14, "14 BIT", Place::right },
    { "midi_out_cc14b", MarkKind::text, 0, 16, 14, 14, "7 BIT", Place::right },
    { "midi_out_nrpn", MarkKind::text, 0, 0, 14, 14, "NRPN", Place::right },
    { "midi_out_nrpn", MarkKind::text, 0, 16, 14, 14, "CC", Place::right },
    { "send_clock", MarkKind::text, 0, 0, 14, 14, "ARP", Place::right },
    { "send_clock", MarkKind::playPause, 1, 14, 36, 24, "", Place::left },
    { "MidiPathIn", MarkKind::text, 11, 0, 14, 14, "USB", Place::right },
    { "MidiPathIn", MarkKind::text, 11, 16, 14, 14, "DIN", Place::right },
    { "MidiPathIn", MarkKind::bracket, 11, 0, 14, 30, "BOTH", Place::left },
    { "MidiPathOut", MarkKind::text, 11, 0, 14, 14, "USB", Place::right },
    { "MidiPathOut", MarkKind::text, 11, 16, 14, 14, "DIN", Place::right },
    { "MidiPathOut", MarkKind::bracket, 11, 0, 14, 30, "BOTH", Place::left },
    { "MidiPathUSBMerge", MarkKind::text, 11, 0, 14, 14, "USB", Place::right },
    { "MidiPathUSBMerge", MarkKind::text, 11, 16, 14, 14, "DIN", Place::right },
    { "MidiPathUSBMerge", MarkKind::bracket, 11, 0, 14, 30, "BOTH", Place::left },
    { "MidiPathDINMerge", MarkKind::text, 11, 0, 14, 14, "USB", Place::right },
    { "MidiPathDINMerge", MarkKind::text, 11, 16, 14, 14, "DIN", Place::right },
    { "MidiPathDINMerge", MarkKind::bracket, 11, 0, 14, 30, "BOTH", Place::left },
};

// The ends of the two bar sliders are marked 0% and 100%.
inline constexpr const char* barMinText = "0%";
inline constexpr const char* barMaxText = "100%";
} // namespace dizoda::setup_layout
