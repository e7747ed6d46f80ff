#pragma once

// The extended page's geometry, in one table read by both the page's layout and the artwork generator that draws
// the page's background, so the captions printed on the background always sit under their controls.
//
// Plain data: no JUCE or engine types. The 54 children placed in proportion to the page are listed in their
// creation order, with their kind, their bounds as proportions of the page's width and height (made for the design
// size 1440 x 328, four decimals) and the caption the background carries for them. The controls that lie below the
// page (bound, never seen) keep fixed pixel rectangles that do not follow the page's size.

#include "ProportionalBounds.h"

namespace panel_extended_layout
{
constexpr int designWidth = 1440;
constexpr int designHeight = 328;

// Each kind has one size at the design size; the editor's overall style picks a control's look from that size.
enum class Kind
{
    knob, // 72 x 78
    wheel, // 34 x 167
    modAmount, // horizontal slider, 122 x 25
    swing, // horizontal slider, 223 x 25
    attackCurve, // two-LED choice widget, 40 x 57
    bfMode, // two-LED choice widget, 76 x 24
    toggle, // rectangular push switch, 36 x 24
    list, // selection list, 106, 80, 77 or 55 x 20
    valuePopup // the value pop-up's resting place
};

struct Control
{
    const char* name; // component name: the parameter's name ("" for the pop-up)
    Kind kind;
    float x, y, w, h; // proportions of the page's width and height
    const char* caption; // printed under the control (inside the lower band of a knob's frame)
};

using proportional_bounds::boundsAt;
using proportional_bounds::PixelBounds;
using proportional_bounds::scaled;

inline constexpr Control controls[] = {
    { "p_F_EG_Attk_Exp", Kind::attackCurve, 0.7250f, 0.2317f, 0.0278f, 0.1738f, "ATK CURVE" }, // 1044, 76, 40 x 57
    { "p_Pitch_Wheel", Kind::wheel, 0.5590f, 0.1890f, 0.0236f, 0.5092f, "PITCH" }, // 805, 62, 34 x 167
    { "p_Arp_Gate_Len", Kind::knob, 0.0347f, 0.1128f, 0.0500f, 0.2378f, "GATE LEN" }, // 50, 37, 72 x 78
    { "p_Arp_Swing", Kind::swing, 0.0201f, 0.7988f, 0.1549f, 0.0762f, "SWING" }, // 29, 262, 223 x 25
    { "p_Seq_Mod_Amt", Kind::knob, 0.1167f, 0.1128f, 0.0500f, 0.2378f, "MOD AMT" }, // 168, 37, 72 x 78
    { "p_LFO1_KB_Track", Kind::knob, 0.1972f, 0.1890f, 0.0500f, 0.2378f, "KB TRACK" }, // 284, 62, 72 x 78
    { "p_LFO2_KB_Track", Kind::knob, 0.3778f, 0.1890f, 0.0500f, 0.2378f, "KB TRACK" }, // 544, 62, 72 x 78
    { "p_Preset_Volume", Kind::knob, 0.6535f, 0.6707f, 0.0500f, 0.2378f, "VOLUME" }, // 941, 220, 72 x 78
    { "p_F_EG_Delay", Kind::knob, 0.7611f, 0.1128f, 0.0500f, 0.2378f, "DELAY" }, // 1096, 37, 72 x 78
    { "p_F_EG_Hold", Kind::knob, 0.8181f, 0.1128f, 0.0500f, 0.2378f, "HOLD" }, // 1178, 37, 72 x 78
    { "p_F_EG_Vel_Amt", Kind::knob, 0.8750f, 0.1128f, 0.0500f, 0.2378f, "VEL AMT" }, // 1260, 37, 72 x 78
    { "p_F_EG_KB_Track", Kind::knob, 0.9319f, 0.1128f, 0.0500f, 0.2378f, "KB TRACK" }, // 1342, 37, 72 x 78
    { "p_A_EG_Delay", Kind::knob, 0.7611f, 0.5610f, 0.0500f, 0.2378f, "DELAY" }, // 1096, 184, 72 x 78
    { "p_A_EG_Hold", Kind::knob, 0.8181f, 0.5610f, 0.0500f, 0.2378f, "HOLD" }, // 1178, 184, 72 x 78
    { "p_A_EG_Vel_Amt", Kind::knob, 0.8750f, 0.5610f, 0.0500f, 0.2378f, "VEL AMT" }, // 1260, 184, 72 x 78
    { "p_A_EG_KB_Track", Kind::knob, 0.9319f, 0.5610f, 0.0500f, 0.2378f, "KB TRACK" }, // 1342, 184, 72 x 78
    { "p_Mod1_Ctl1_Amt", Kind::modAmount, 0.1958f, 0.5549f, 0.0847f, 0.0762f, "CTL 1 AMT" }, // 282, 182, 122 x 25
    { "p_Mod1_Ctl2_Amt", Kind::modAmount, 0.2833f, 0.5549f, 0.0847f, 0.0762f, "CTL 2 AMT" }, // 408, 182, 122 x 25
    { "p_Mod1_Ctl3_Amt", Kind::modAmount, 0.1958f, 0.7317f, 0.0847f, 0.0762f, "CTL 3 AMT" }, // 282, 240, 122 x 25
    { "p_Mod2_Ctl1_Amt", Kind::modAmount, 0.3764f, 0.5549f, 0.0847f, 0.0762f, "CTL 1 AMT" }, // 542, 182, 122 x 25
    { "p_Mod2_Ctl2_Amt", Kind::modAmount, 0.4639f, 0.5549f, 0.0847f, 0.0762f, "CTL 2 AMT" }, // 668, 182, 122 x 25
    { "p_Mod2_Ctl3_Amt", Kind::modAmount, 0.3764f, 0.7317f, 0.0847f, 0.0762f, "CTL 3 AMT" }, // 542, 240, 122 x 25
    { "p_Pitch_Wheel_Dest", Kind::list, 0.5687f, 0.0762f, 0.0556f, 0.0610f, "PW DEST" }, // 819, 25, 80 x 20
    { "p_Arp_Clk_Div", Kind::list, 0.0194f, 0.5061f, 0.0736f, 0.0610f, "CLOCK DIV" }, // 28, 166, 106 x 20
    { "p_Mod1_Pgm_Dest", Kind::list, 0.2889f, 0.2043f, 0.0736f, 0.0610f, "PGM DEST" }, // 416, 67, 106 x 20
    { "p_LFO1_Clk_Div", Kind::list, 0.2028f, 0.0762f, 0.0736f, 0.0610f, "LFO CLOCK DIV" }, // 292, 25, 106 x 20
    { "p_LFO2_Clk_Div", Kind::list, 0.3833f, 0.0762f, 0.0736f, 0.0610f, "LFO CLOCK DIV" }, // 552, 25, 106 x 20
    { "p_Note_Priority", Kind::list, 0.6521f, 0.3323f, 0.0535f, 0.0610f, "NOTE PRIORITY" }, // 939, 109, 77 x 20
    { "p_F_EG_Clk_Div", Kind::list, 0.8917f, 0.3780f, 0.0736f, 0.0610f, "CLOCK DIV" }, // 1284, 124, 106 x 20
    { "p_Bend_Up_Amt", Kind::list, 0.6597f, 0.4482f, 0.0382f, 0.0610f, "BEND UP" }, // 950, 147, 55 x 20
    { "p_Bend_Down_Amt", Kind::list, 0.6597f, 0.5640f, 0.0382f, 0.0610f, "BEND DOWN" }, // 950, 185, 55 x 20
    { "p_A_EG_Clk_Div", Kind::list, 0.8917f, 0.8110f, 0.0736f, 0.0610f, "CLOCK DIV" }, // 1284, 266, 106 x 20
    { "p_Mod1_Ctl4_Src", Kind::list, 0.2889f, 0.3323f, 0.0736f, 0.0610f, "CTL 4 SOURCE" }, // 416, 109, 106 x 20
    { "p_Arp_Sync_Src ", Kind::list, 0.0194f, 0.3628f, 0.0736f, 0.0610f, "SYNC SOURCE" }, // 28, 119, 106 x 20
    { "p_Mod2_Ctl4_Src", Kind::list, 0.4694f, 0.3323f, 0.0736f, 0.0610f, "CTL 4 SOURCE" }, // 676, 109, 106 x 20
    { "p_Mod2_Pgm_Dest", Kind::list, 0.4694f, 0.2043f, 0.0736f, 0.0610f, "PGM DEST" }, // 676, 67, 106 x 20
    { "p_Mod1_Pgm_Src", Kind::list, 0.2889f, 0.0762f, 0.0736f, 0.0610f, "PGM SOURCE" }, // 416, 25, 106 x 20
    { "p_Mod2_Pgm_Src", Kind::list, 0.4694f, 0.0762f, 0.0736f, 0.0610f, "PGM SOURCE" }, // 676, 25, 106 x 20
    { "p_KB_Transpose", Kind::list, 0.6521f, 0.2043f, 0.0535f, 0.0610f, "TRANSPOSE" }, // 939, 67, 77 x 20
    { "p_KB_Octave", Kind::list, 0.6521f, 0.0762f, 0.0535f, 0.0610f, "OCTAVE" }, // 939, 25, 77 x 20
    { "p_Seq_MW_Ctrl", Kind::toggle, 0.1167f, 0.5000f, 0.0250f, 0.0732f, "MW" }, // 168, 164, 36 x 24
    { "p_Seq_ModOnly", Kind::toggle, 0.1542f, 0.5000f, 0.0250f, 0.0732f, "MOD ONLY" }, // 222, 164, 36 x 24
    { "p_Arp_Step1_Reset", Kind::toggle, 0.1292f, 0.6555f, 0.0250f, 0.0732f, "STEP 1 RESET" }, // 186, 215, 36 x 24
    { "p_Mod1_Ctl4_Amt", Kind::modAmount, 0.2833f, 0.7317f, 0.0847f, 0.0762f, "CTL 4 AMT" }, // 408, 240, 122 x 25
    { "p_Mod2_Ctl4_Amt", Kind::modAmount, 0.4639f, 0.7317f, 0.0847f, 0.0762f, "CTL 4 AMT" }, // 668, 240, 122 x 25
    { "p_Seq_Mod_Dest", Kind::list, 0.1049f, 0.3628f, 0.0736f, 0.0610f, "MOD DEST" }, // 151, 119, 106 x 20
    { "p_Mod_Wheel", Kind::wheel, 0.6097f, 0.1890f, 0.0236f, 0.5092f, "MOD" }, // 878, 62, 34 x 167
    { "p_LFO1_Swing_Sync", Kind::toggle, 0.2569f, 0.2195f, 0.0250f, 0.0732f, "SWING SYNC" }, // 370, 72, 36 x 24
    { "p_LFO2_Swing_Sync", Kind::toggle, 0.4375f, 0.2195f, 0.0250f, 0.0732f, "SWING SYNC" }, // 630, 72, 36 x 24
    { "p_A_EG_GateSrc", Kind::list, 0.7778f, 0.8110f, 0.0736f, 0.0610f, "GATE SOURCE" }, // 1120, 266, 106 x 20
    { "p_F_EG_GateSrc", Kind::list, 0.7778f, 0.3780f, 0.0736f, 0.0610f, "GATE SOURCE" }, // 1120, 124, 106 x 20
    { "p_A_EG_Attk_Exp", Kind::attackCurve, 0.7250f, 0.6799f, 0.0278f, 0.1738f, "ATK CURVE" }, // 1044, 223, 40 x 57
    { "p_Arp_BF_Mode", Kind::bfMode, 0.0313f, 0.6555f, 0.0528f, 0.0732f, "B / F MODE" }, // 45, 215, 76 x 24
    { "", Kind::valuePopup, 0.5757f, 0.8049f, 0.0417f, 0.1006f, "" }, // 829, 264, 60 x 33
};

inline constexpr int numControls = (int) (sizeof (controls) / sizeof (controls[0]));

// Where the background prints a control's caption, in design pixels: knobs carry theirs inside their own frame, in
// the band under the knob's skirt; everything else under it.
struct CaptionArea
{
    float x, y, w, h;
};

inline CaptionArea captionArea (const Control& c)
{
    const auto b = boundsAt (c, designWidth, designHeight);
    const float width = 110.0f;
    const float left = (float) b.x + (float) b.w * 0.5f - width * 0.5f;

    if (c.kind == Kind::knob)
        return { left, (float) b.y + 68.0f, width, 9.0f };
    return { left, (float) (b.y + b.h) + 1.0f, width, 10.0f };
}

// The controls below the page: fixed pixel rectangles, all below the page's largest height, so they are never
// drawn and never take the mouse at any page size.
struct OffPage
{
    const char* name;
    PixelBounds bounds;
};

inline constexpr OffPage offPage[] = {
    { "new label", { 982, 355, 136, 56 } },
    { "p_LFO1_Phase", { 268, 380, 40, 40 } },
    { "p_LFO1_DutyCycle", { 318, 380, 40, 40 } },
    { "p_LFO1_Delay", { 368, 380, 40, 40 } },
    { "p_LFO1_Delay_Ramp", { 418, 380, 40, 40 } },
    { "p_LFO1_Slew", { 468, 380, 23, 23 } },
    { "p_LFO2_Phase", { 268, 440, 40, 40 } },
    { "p_LFO2_DutyCycle", { 318, 440, 40, 40 } },
    { "p_LFO2_Delay", { 368, 440, 40, 40 } },
    { "p_LFO2_Delay_Ramp", { 418, 440, 40, 40 } },
    { "p_LFO2_Slew", { 468, 440, 23, 23 } },
    { "p_Mod3_Amt", { 268, 500, 23, 23 } },
    { "p_Mod4_Amt", { 300, 500, 23, 23 } },
    { "p_F_EG_Decay_Curve", { 690, 380, 40, 40 } },
    { "p_F_EG_Rel_Curve", { 740, 380, 40, 40 } },
    { "p_F_EG_Decay_Exp", { 800, 380, 36, 24 } },
    { "p_F_EG_Rel_Exp", { 850, 380, 36, 24 } },
    { "p_A_EG_Rel_Curve", { 740, 440, 40, 40 } },
    { "p_A_EG_Decay_Curve", { 690, 440, 40, 40 } },
    { "p_Output_Volume", { 54, 354, 40, 40 } },
    { "p_A_EG_Decay_Exp", { 800, 440, 36, 24 } },
    { "p_A_EG_Rel_Exp", { 850, 440, 36, 24 } },
    { "p_Output_Mute", { 104, 360, 36, 24 } },
    { "p_Release_On", { 150, 360, 24, 23 } },
    { "p_F_EG_Sync_Mode", { 600, 380, 23, 23 } },
    { "p_A_EG_Sync_Mode", { 600, 440, 23, 23 } },
    { "p_F_EG_Attk_Curve", { 640, 380, 40, 40 } },
    { "p_A_EG_Attk_Curve", { 945, 584, 40, 40 } },
};

inline constexpr int numOffPage = (int) (sizeof (offPage) / sizeof (offPage[0]));

// The page's sections, framed and titled on the background (design pixels).
struct Section
{
    const char* title;
    int x, y, w, h;
};

inline constexpr Section sections[] = {
    { "ARPEGGIATOR", 6, 4, 264, 296 },
    { "MODULATION 1", 272, 4, 263, 296 },
    { "MODULATION 2", 537, 4, 258, 296 },
    { "WHEELS", 797, 4, 124, 296 },
    { "KEYBOARD", 923, 4, 109, 296 },
    { "FILTER ENVELOPE", 1034, 4, 400, 156 },
    { "AMPLIFIER ENVELOPE", 1034, 164, 400, 136 },
};

// Groups inside a section: a recessed box with a small title (the sequencer's controls within the arpeggiator) or
// a titled rule over a row (the controller amounts of each modulation slot).
struct Group
{
    const char* title;
    int x, y, w, h; // h == 0: a rule at y from x to x + w
};

inline constexpr Group groups[] = {
    { "SEQUENCER", 146, 27, 116, 176 },
    { "CONTROLLER AMOUNTS", 282, 160, 248, 0 },
    { "CONTROLLER AMOUNTS", 542, 160, 248, 0 },
};

// Small captions beside the LEDs of the choice widgets, relative to the widget's top-left corner at design size.
struct LedCaption
{
    const char* control;
    int x, y, w, h;
    const char* text;
};

inline constexpr LedCaption ledCaptions[] = {
    { "p_Arp_BF_Mode", -6, -11, 26, 10, "OFF" }, { "p_Arp_BF_Mode", 55, -11, 26, 10, "ON" },
    { "p_F_EG_Attk_Exp", 18, 2, 24, 10, "EXP" },  { "p_F_EG_Attk_Exp", 18, 18, 24, 10, "LIN" },
    { "p_A_EG_Attk_Exp", 18, 2, 24, 10, "EXP" },  { "p_A_EG_Attk_Exp", 18, 18, 24, 10, "LIN" },
};
} // namespace panel_extended_layout
