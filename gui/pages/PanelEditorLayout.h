/*
 * Holds the main panel's geometry as compile-time tables and works out where each caption is
 * printed. The controls table gives a name, a kind, proportional bounds and a caption for each
 * child, and its order is the order of creation and stacking. captionArea() turns one entry into a
 * rectangle in design pixels: it scales the entry to 1440 x 526 through boundsAt(), then picks an
 * offset by caption place first and by kind second. The sections are given in design pixels
 * outright, so they do not follow a control that is moved in the table.
 */
#pragma once

// The main panel page's geometry, in one table read by both the page's layout and the artwork generator that draws
// the page's background, so the captions printed on the background always sit under their controls.
//
// Plain data: no JUCE or engine types. Every child of the page is listed in its creation order (which is also its
// stacking order: later children lie above and take the mouse), with its kind, its bounds as proportions of the
// page's width and height (made for the design size 1440 x 526) and the caption the background carries for it.

#include "ProportionalBounds.h"

namespace panel_editor_layout
{
// The proportions in the table are fractions of this size: a knob's 0.05 of the width is 72 pixels
// and its 0.1486 of the height is 78. captionArea() adds fixed pixel offsets, so a change here
// shifts captions against their controls unless those offsets and the sections change too.
constexpr int designWidth = 1440;
constexpr int designHeight = 526;
// 0.1939 x 526 is 102 pixels, just above the sections, which start at y 104. The pop-up's entry
// lies within the strip, from 0.0755 to 0.1533 of the height.
constexpr float headerHeight = 0.1939f; // the header strip along the top, drawn over the background

// captionArea() also reads the kind to find the caption's place. A new knob kind that keeps its
// caption inside its frame needs a branch there, or it falls to the last case and gets the caption
// under the frame.
enum class Kind
{
    knob, // a knob of range 0..16383, 72 x 78 at design size
    bigKnob, // the filter cutoff, 126 x 127
    octaveKnob, // four-position pointer knob, 76 x 87
    sourceKnob, // six-position pointer knob, 76 x 88
    // The eleven entries of this kind each name a widget; entries of the other kinds have
    // Widget::none.
    choiceWidget, // a button-and-lights widget, its class given by `widget`
    rectSwitch, // rectangular push switch, 36 x 25
    roundSwitch, // round push switch, 26 x 26
    // It has the same 26 x 26 bounds as a round switch, so the kind, not the size, tells the two
    // apart.
    bigSwitch, // the arpeggiator's sync switch: a round switch with images of its own
    bankButton, // one of the sixteen bank buttons, 36 x 25
    valuePopup // the value pop-up's resting place in the header strip
};

// Eight widgets serve eleven entries: modPitchDest, modDest and highRange appear twice, once in
// either modulation section.
enum class Widget
{
    none,
    modPitchDest,
    filterSlope,
    glideType,
    modDest,
    osc2KbCtrl,
    glideOsc,
    arpRange,
    highRange
};

// The place is chosen per entry, not by kind. The seven knobs at y 0.7901 use above, because the
// band inside their frame would fall at about y 484 to 493, while the bank row starts at about
// 487.
enum class CaptionPlace
{
    // captionArea() does not test for this value and returns the area below the control, so a
    // caller that prints captions has to leave such an entry out itself.
    none,
    above,
    below,
    left // beside the control, in the gap before it (the bank row, which lies too low for a line under it)
};

// A plain aggregate, filled in the order of its fields: a field added in the middle shifts the
// values in every row of the table.
struct Control
{
    // The name identifies the entry, as captions repeat: SYNC stands under several switches. The
    // names in the table all differ and must stay so for a lookup by name to find the right
    // control.
    const char* name; // component name: the parameter's name, or the bank's number
    Kind kind;
    Widget widget;
    // x and w are fractions of the width, y and h of the height. A square of 26 pixels is
    // therefore 0.0181 wide and 0.0495 high.
    float x, y, w, h; // proportions of the page's width and height
    const char* caption;
    CaptionPlace captionPlace;
};

// A frame on the background and its title. The edges are matched by hand: FILTER ENVELOPE runs
// from y 104 for 186 pixels to 290, where AMPLIFIER ENVELOPE starts, and that one ends at 478 like
// the full-height sections. The rightmost frames end at 1432, which leaves the same 8 pixels as at
// the left edge.
struct Section
{
    const char* title;
    int x, y, w, h; // design pixels
};

using proportional_bounds::boundsAt;
using proportional_bounds::PixelBounds;
using proportional_bounds::scaled;

// The order matters where bounds overlap. The lowest knobs end at 0.7901 + 0.1486 = 0.9387 of the
// height and the bank row starts at 0.9269, so they share about 6 pixels. Button 14 is listed
// before the filter's EG AMT knob and lies under it there, while button 16 is listed after KB AMT
// and lies over it. Sorting the rows would change which control takes the mouse in that strip.
inline constexpr Control controls[] = {
    { "p_Mod2_Pitch_Dest", Kind::choiceWidget, Widget::modPitchDest, 0.2986f, 0.6793f, 0.0514f, 0.0472f, "PITCH DEST", CaptionPlace::below },
    { "15", Kind::bankButton, Widget::none, 0.6993f, 0.9269f, 0.025f, 0.0472f, "15", CaptionPlace::left },
    { "14", Kind::bankButton, Widget::none, 0.6604f, 0.9269f, 0.025f, 0.0472f, "14", CaptionPlace::left },
    { "13", Kind::bankButton, Widget::none, 0.6215f, 0.9269f, 0.025f, 0.0472f, "13", CaptionPlace::left },
    { "12", Kind::bankButton, Widget::none, 0.5819f, 0.9269f, 0.025f, 0.0472f, "12", CaptionPlace::left },
    { "11", Kind::bankButton, Widget::none, 0.5431f, 0.9269f, 0.025f, 0.0472f, "11", CaptionPlace::left },
    { "10", Kind::bankButton, Widget::none, 0.5042f, 0.9269f, 0.025f, 0.0472f, "10", CaptionPlace::left },
    { "9", Kind::bankButton, Widget::none, 0.4653f, 0.9269f, 0.025f, 0.0472f, "9", CaptionPlace::left },
    { "8", Kind::bankButton, Widget::none, 0.4257f, 0.9269f, 0.025f, 0.0472f, "8", CaptionPlace::left },
    { "7", Kind::bankButton, Widget::none, 0.3868f, 0.9269f, 0.025f, 0.0472f, "7", CaptionPlace::left },
    { "6", Kind::bankButton, Widget::none, 0.3479f, 0.9269f, 0.025f, 0.0472f, "6", CaptionPlace::left },
    { "5", Kind::bankButton, Widget::none, 0.309f, 0.9269f, 0.025f, 0.0472f, "5", CaptionPlace::left },
    { "4", Kind::bankButton, Widget::none, 0.2694f, 0.9269f, 0.025f, 0.0472f, "4", CaptionPlace::left },
    { "3", Kind::bankButton, Widget::none, 0.2306f, 0.9269f, 0.025f, 0.0472f, "3", CaptionPlace::left },
    { "2", Kind::bankButton, Widget::none, 0.1917f, 0.9269f, 0.025f, 0.0472f, "2", CaptionPlace::left },
    { "p_Arp_Rate", Kind::knob, Widget::none, 0.0174f, 0.2783f, 0.05f, 0.1486f, "RATE", CaptionPlace::below },
    { "p_Glide_Time", Kind::knob, Widget::none, 0.1007f, 0.2783f, 0.05f, 0.1486f, "TIME", CaptionPlace::below },
    { "p_LFO1_Rate", Kind::knob, Widget::none, 0.1646f, 0.2783f, 0.05f, 0.1486f, "LFO RATE", CaptionPlace::below },
    { "p_Mod1_Pgm_Amt", Kind::knob, Widget::none, 0.2319f, 0.7901f, 0.05f, 0.1486f, "PGM AMT", CaptionPlace::above },
    { "p_Mod1_Pitch_Amt", Kind::knob, Widget::none, 0.1646f, 0.533f, 0.05f, 0.1486f, "PITCH AMT", CaptionPlace::below },
    { "p_Mod1_Filter_Amt", Kind::knob, Widget::none, 0.2319f, 0.533f, 0.05f, 0.1486f, "FILTER AMT", CaptionPlace::below },
    { "p_LFO2_Rate", Kind::knob, Widget::none, 0.3014f, 0.2783f, 0.05f, 0.1486f, "LFO RATE", CaptionPlace::below },
    { "p_Mod2_Pgm_Amt", Kind::knob, Widget::none, 0.3688f, 0.7901f, 0.05f, 0.1486f, "PGM AMT", CaptionPlace::above },
    { "p_Mod2_Pitch_Amt", Kind::knob, Widget::none, 0.3014f, 0.533f, 0.05f, 0.1486f, "PITCH AMT", CaptionPlace::below },
    { "p_Mod2_Filter_Amt", Kind::knob, Widget::none, 0.3688f, 0.533f, 0.05f, 0.1486f, "FILTER AMT", CaptionPlace::below },
    { "p_Osc1_Wave", Kind::knob, Widget::none, 0.4938f, 0.2783f, 0.05f, 0.1486f, "WAVE", CaptionPlace::below },
    { "p_Osc2_Wave", Kind::knob, Widget::none, 0.4938f, 0.533f, 0.05f, 0.1486f, "WAVE", CaptionPlace::below },
    { "p_Osc2_Frequency", Kind::knob, Widget::none, 0.4333f, 0.7901f, 0.05f, 0.1486f, "FREQUENCY", CaptionPlace::above },
    { "p_Osc2_Beat", Kind::knob, Widget::none, 0.4938f, 0.7901f, 0.05f, 0.1486f, "BEAT", CaptionPlace::above },
    { "p_Osc1_Level", Kind::knob, Widget::none, 0.5556f, 0.2783f, 0.05f, 0.1486f, "OSC 1", CaptionPlace::below },
    { "p_SubOsc_Level", Kind::knob, Widget::none, 0.6f, 0.4057f, 0.05f, 0.1486f, "SUB OSC", CaptionPlace::below },
    { "p_Osc2_Level", Kind::knob, Widget::none, 0.5556f, 0.533f, 0.05f, 0.1486f, "OSC 2", CaptionPlace::below },
    { "p_Noise_Level", Kind::knob, Widget::none, 0.6f, 0.658f, 0.05f, 0.1486f, "NOISE", CaptionPlace::below },
    { "p_Fb_Ext_Level", Kind::knob, Widget::none, 0.5556f, 0.7901f, 0.05f, 0.1486f, "FB / EXT", CaptionPlace::above },
    { "p_Filter_Cutoff", Kind::bigKnob, Widget::none, 0.6688f, 0.2406f, 0.0875f, 0.2406f, "CUTOFF", CaptionPlace::below },
    { "p_Filter_Resonance", Kind::knob, Widget::none, 0.659f, 0.533f, 0.05f, 0.1486f, "RESONANCE", CaptionPlace::below },
    { "p_Filter_Drive", Kind::knob, Widget::none, 0.7146f, 0.533f, 0.05f, 0.1486f, "DRIVE", CaptionPlace::below },
    { "p_Filter_EG_Amt", Kind::knob, Widget::none, 0.659f, 0.7901f, 0.05f, 0.1486f, "EG AMT", CaptionPlace::above },
    { "p_Filter_KB_Amt", Kind::knob, Widget::none, 0.7146f, 0.7901f, 0.05f, 0.1486f, "KB AMT", CaptionPlace::above },
    { "p_F_EG_Attack", Kind::knob, Widget::none, 0.7736f, 0.2783f, 0.05f, 0.1486f, "ATTACK", CaptionPlace::below },
    { "p_F_EG_Decay", Kind::knob, Widget::none, 0.8278f, 0.2783f, 0.05f, 0.1486f, "DECAY", CaptionPlace::below },
    { "p_F_EG_Sustain", Kind::knob, Widget::none, 0.8826f, 0.2783f, 0.05f, 0.1486f, "SUSTAIN", CaptionPlace::below },
    { "p_F_EG_Release", Kind::knob, Widget::none, 0.9368f, 0.2783f, 0.05f, 0.1486f, "RELEASE", CaptionPlace::below },
    { "p_A_EG_Attack", Kind::knob, Widget::none, 0.7736f, 0.5802f, 0.05f, 0.1486f, "ATTACK", CaptionPlace::below },
    { "p_A_EG_Decay", Kind::knob, Widget::none, 0.8278f, 0.5802f, 0.05f, 0.1486f, "DECAY", CaptionPlace::below },
    { "p_A_EG_Sustain", Kind::knob, Widget::none, 0.8826f, 0.5802f, 0.05f, 0.1486f, "SUSTAIN", CaptionPlace::below },
    { "p_A_EG_Release", Kind::knob, Widget::none, 0.9368f, 0.5802f, 0.05f, 0.1486f, "RELEASE", CaptionPlace::below },
    { "p_Arp_Sync", Kind::bigSwitch, Widget::none, 0.0743f, 0.3255f, 0.0181f, 0.0495f, "SYNC", CaptionPlace::below },
    { "p_Osc1_Octave", Kind::octaveKnob, Widget::none, 0.4326f, 0.2594f, 0.0528f, 0.1651f, "OCTAVE", CaptionPlace::below },
    { "p_Osc2_Octave", Kind::octaveKnob, Widget::none, 0.4326f, 0.5094f, 0.0528f, 0.1651f, "OCTAVE", CaptionPlace::below },
    { "p_Filter_Slope", Kind::choiceWidget, Widget::filterSlope, 0.6708f, 0.6793f, 0.0819f, 0.0472f, "SLOPE", CaptionPlace::below },
    { "p_Glide_Type", Kind::choiceWidget, Widget::glideType, 0.0993f, 0.5731f, 0.0472f, 0.0684f, "TYPE", CaptionPlace::below },
    { "p_Mod2_Dest", Kind::choiceWidget, Widget::modDest, 0.3042f, 0.7854f, 0.0403f, 0.1061f, "DEST", CaptionPlace::below },
    { "p_Osc2_KB_Ctrl", Kind::choiceWidget, Widget::osc2KbCtrl, 0.4306f, 0.6793f, 0.0514f, 0.0472f, "KB CTRL", CaptionPlace::below },
    { "p_Glide_Osc", Kind::choiceWidget, Widget::glideOsc, 0.109f, 0.4505f, 0.0278f, 0.0708f, "OSC", CaptionPlace::below },
    { "p_Mod1_Source", Kind::sourceKnob, Widget::none, 0.2306f, 0.2594f, 0.0528f, 0.1675f, "SOURCE", CaptionPlace::below },
    { "p_Arp_Pattern", Kind::sourceKnob, Widget::none, 0.0285f, 0.6863f, 0.0528f, 0.1675f, "PATTERN", CaptionPlace::below },
    { "p_Mod1_Dest", Kind::choiceWidget, Widget::modDest, 0.1674f, 0.7854f, 0.0403f, 0.1061f, "DEST", CaptionPlace::below },
    { "p_Mod1_Pitch_Dest", Kind::choiceWidget, Widget::modPitchDest, 0.1618f, 0.6793f, 0.0514f, 0.0472f, "PITCH DEST", CaptionPlace::below },
    { "p_Mod2_Source", Kind::sourceKnob, Widget::none, 0.3674f, 0.2594f, 0.0528f, 0.1675f, "SOURCE", CaptionPlace::below },
    { "p_Arp_Back_Forth", Kind::rectSwitch, Widget::none, 0.0215f, 0.566f, 0.025f, 0.0472f, "B / F", CaptionPlace::above },
    { "p_Arp_Invert", Kind::rectSwitch, Widget::none, 0.0576f, 0.566f, 0.025f, 0.0472f, "INVERT", CaptionPlace::above },
    { "p_Arp_Run", Kind::roundSwitch, Widget::none, 0.0132f, 0.842f, 0.0181f, 0.0495f, "RUN", CaptionPlace::below },
    { "p_Glide_Legato", Kind::rectSwitch, Widget::none, 0.1104f, 0.7524f, 0.025f, 0.0472f, "LEGATO", CaptionPlace::below },
    { "p_Arp_Latch", Kind::roundSwitch, Widget::none, 0.0743f, 0.842f, 0.0181f, 0.0495f, "LATCH", CaptionPlace::below },
    { "p_Glide_On", Kind::roundSwitch, Widget::none, 0.1139f, 0.842f, 0.0181f, 0.0495f, "ON", CaptionPlace::below },
    { "p_Glide_Gate", Kind::rectSwitch, Widget::none, 0.1104f, 0.6722f, 0.025f, 0.0472f, "GATE", CaptionPlace::below },
    { "BankOn", Kind::rectSwitch, Widget::none, 0.0854f, 0.9269f, 0.025f, 0.0472f, "BANK", CaptionPlace::left },
    { "p_F_EG_MultiTrig", Kind::rectSwitch, Widget::none, 0.775f, 0.4269f, 0.025f, 0.0472f, "MULTI", CaptionPlace::below },
    { "p_F_EG_Reset", Kind::rectSwitch, Widget::none, 0.8194f, 0.4269f, 0.025f, 0.0472f, "RESET", CaptionPlace::below },
    { "p_F_EG_Sync", Kind::rectSwitch, Widget::none, 0.8646f, 0.4269f, 0.025f, 0.0472f, "SYNC", CaptionPlace::below },
    { "p_F_EG_Loop", Kind::rectSwitch, Widget::none, 0.9104f, 0.4269f, 0.025f, 0.0472f, "LOOP", CaptionPlace::below },
    { "p_A_EG_MultiTrig", Kind::rectSwitch, Widget::none, 0.775f, 0.7288f, 0.025f, 0.0472f, "MULTI", CaptionPlace::below },
    { "p_A_EG_Reset", Kind::rectSwitch, Widget::none, 0.8194f, 0.7288f, 0.025f, 0.0472f, "RESET", CaptionPlace::below },
    { "p_A_EG_Sync", Kind::rectSwitch, Widget::none, 0.8646f, 0.7288f, 0.025f, 0.0472f, "SYNC", CaptionPlace::below },
    { "p_A_EG_Loop", Kind::rectSwitch, Widget::none, 0.9104f, 0.7288f, 0.025f, 0.0472f, "LOOP", CaptionPlace::below },
    { "p_F_EG_Latch", Kind::rectSwitch, Widget::none, 0.9563f, 0.4269f, 0.025f, 0.0472f, "LATCH", CaptionPlace::below },
    { "p_A_EG_Latch", Kind::rectSwitch, Widget::none, 0.9563f, 0.7288f, 0.025f, 0.0472f, "LATCH", CaptionPlace::below },
    { "p_Osc1_On", Kind::roundSwitch, Widget::none, 0.6313f, 0.3208f, 0.0181f, 0.0495f, "ON", CaptionPlace::below },
    { "p_Osc2_On", Kind::roundSwitch, Widget::none, 0.6313f, 0.5731f, 0.0181f, 0.0495f, "ON", CaptionPlace::below },
    { "p_Fb_Ext_On", Kind::roundSwitch, Widget::none, 0.6313f, 0.8231f, 0.0181f, 0.0495f, "ON", CaptionPlace::below },
    { "p_Noise_On", Kind::roundSwitch, Widget::none, 0.55f, 0.6958f, 0.0181f, 0.0495f, "ON", CaptionPlace::below },
    { "p_SubOsc_On", Kind::roundSwitch, Widget::none, 0.55f, 0.4481f, 0.0181f, 0.0495f, "ON", CaptionPlace::below },
    { "p_LFO1_Sync", Kind::rectSwitch, Widget::none, 0.2083f, 0.4269f, 0.025f, 0.0472f, "SYNC", CaptionPlace::below },
    { "p_LFO1_KB_Reset", Kind::rectSwitch, Widget::none, 0.2493f, 0.4269f, 0.025f, 0.0472f, "KB RESET", CaptionPlace::below },
    { "p_LFO2_Sync", Kind::rectSwitch, Widget::none, 0.3451f, 0.4269f, 0.025f, 0.0472f, "SYNC", CaptionPlace::below },
    { "p_LFO2_KB_Reset", Kind::rectSwitch, Widget::none, 0.3861f, 0.4269f, 0.025f, 0.0472f, "KB RESET", CaptionPlace::below },
    { "p_Osc2_Hard_Sync", Kind::rectSwitch, Widget::none, 0.4528f, 0.4269f, 0.025f, 0.0472f, "SYNC", CaptionPlace::below },
    { "p_Osc_KB_Reset", Kind::rectSwitch, Widget::none, 0.4938f, 0.4269f, 0.025f, 0.0472f, "KB RESET", CaptionPlace::below },
    { "p_Osc2_Duo_Mode", Kind::rectSwitch, Widget::none, 0.5035f, 0.6793f, 0.025f, 0.0472f, "DUO", CaptionPlace::below },
    { "1", Kind::bankButton, Widget::none, 0.1528f, 0.9269f, 0.025f, 0.0472f, "1", CaptionPlace::left },
    { "16", Kind::bankButton, Widget::none, 0.7382f, 0.9269f, 0.025f, 0.0472f, "16", CaptionPlace::left },
    { "p_Arp_Range", Kind::choiceWidget, Widget::arpRange, 0.0118f, 0.4505f, 0.0826f, 0.0660f, "RANGE", CaptionPlace::below },
    { "p_LFO1_Range", Kind::choiceWidget, Widget::highRange, 0.1646f, 0.4269f, 0.025f, 0.0472f, "HIGH", CaptionPlace::below },
    { "p_LFO2_Range", Kind::choiceWidget, Widget::highRange, 0.3014f, 0.4269f, 0.025f, 0.0472f, "HIGH", CaptionPlace::below },
    { "", Kind::valuePopup, Widget::none, 0.8667f, 0.0755f, 0.0417f, 0.0778f, "", CaptionPlace::none },
};

// Taken from the array, so it follows when a row is added. It is 96 here: the 95 controls and the
// pop-up's entry, which is the last. A loop meant for the controls alone has to skip that one.
inline constexpr int numControls = (int) (sizeof (controls) / sizeof (controls[0]));

// Where the background prints a control's caption, in design pixels: centred above or below the control, or
// right-aligned in the gap before it. Knobs carry theirs inside their own frame, in the band under the skirt.
struct CaptionArea
{
    // Design pixels, not proportions; for a picture of another size they have to be scaled.
    float x, y, w, h;
};

// The tests run from the special to the general: left, then above, and only then the kind. A knob
// of the lowest row has the place above, so with the kind tested first its caption would land in
// the band inside its frame.
inline CaptionArea captionArea (const Control& c)
{
    // Taken at the design size whatever size the page has, because the offsets below are pixels of
    // that size.
    const auto b = boundsAt (c, designWidth, designHeight);
    // Wider than the 72 pixel knobs, so a long caption such as RESONANCE is not held to the frame.
    // Neighbouring areas overlap, as the envelope knobs stand about 78 pixels apart: text can be
    // drawn in an area, but filling it would cover the next caption.
    const float width = 120.0f;
    // Centres the area on the control. It may start off the page: the RUN switch lies at x 19 and
    // is 26 wide, which gives 19 + 13 - 60 = -28. The centred text still falls under the switch.
    const float left = (float) b.x + (float) b.w * 0.5f - width * 0.5f;

    if (c.captionPlace == CaptionPlace::left)
    {
        // The bank buttons are 36 wide and stand about 56 apart, which leaves 20 pixels between
        // two of them: the 18 here and the 2 pixel gap fill that. The BANK switch has free room at
        // its left and gets 40 for its longer word.
        const float w = c.kind == Kind::bankButton ? 18.0f : 40.0f;
        // The line is 10 pixels high and centred on the control's height. For button 2 at x 276
        // the area runs from 256, where button 1 ends, to 274.
        return { (float) b.x - 2.0f - w, (float) b.y + (float) b.h * 0.5f - 5.0f, w, 10.0f };
    }
    // One pixel stays free between the line and the control.
    if (c.captionPlace == CaptionPlace::above)
        return { left, (float) b.y - 11.0f, width, 10.0f };
    // The band from 68 to 77 lies inside the 78 pixel frame. The knob is drawn over the
    // background, so whatever it paints there hides the caption.
    if (c.kind == Kind::knob)
        return { left, (float) b.y + 68.0f, width, 9.0f };
    // Again inside the frame: 116 to 126 of 127 pixels.
    if (c.kind == Kind::bigKnob)
        return { left, (float) b.y + 116.0f, width, 10.0f };
    // Counted from the bottom, as the two kinds differ by a pixel in height: 73 to 83 of 87 for
    // the octave knob, 74 to 84 of 88 for the source knob.
    if (c.kind == Kind::octaveKnob || c.kind == Kind::sourceKnob)
        return { left, (float) (b.y + b.h) - 14.0f, width, 10.0f };
    // Switches and choice widgets have no band of their own, so the line goes one pixel under the
    // frame. A switch 25 pixels high thus takes up 36 with its caption.
    return { left, (float) (b.y + b.h) + 1.0f, width, 10.0f };
}

// The panel's sections, framed and titled on the background.
inline constexpr Section sections[] = {
    { "ARPEGGIATOR", 8, 104, 134, 374 },
    { "GLIDE", 142, 104, 82, 374 },
    { "MODULATION 1", 228, 104, 186, 374 },
    { "MODULATION 2", 424, 104, 186, 374 },
    { "OSCILLATORS", 614, 104, 174, 374 },
    { "MIXER", 788, 104, 154, 374 },
    { "FILTER", 944, 104, 162, 374 },
    { "FILTER ENVELOPE", 1108, 104, 324, 186 },
    { "AMPLIFIER ENVELOPE", 1108, 290, 324, 188 },
};
} // namespace panel_editor_layout
