// The mapping page's geometry and item lists: one table per panel that both the layout code and the drawing of the
// backgrounds read, so every caption printed in a background sits at its control. Plain data; of the engine only its
// destination table, plain data too (by its path, so the art generator finds it without the engine's folder).
// Proportional bounds are rounded as the framework's proportionOfWidth/proportionOfHeight round them (single
// precision, nearest integer); scaled lengths of the CC grid are cut toward zero.
#pragma once

#include "../../engine/ModulationDestinations.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <iterator>
#include <string_view>

namespace dizoda::mapping_layout
{
constexpr int designWidth = 1440, designHeight = 328;

inline int proportion (int size, float f)
{
    return juce::roundToInt ((float) size * f);
}

//==============================================================================
// The page's own controls.
enum class Kind
{
    list,
    toggle,
    actionButton,
    viewport
};

struct Control
{
    const char* member;
    const char* componentName; // "" for none
    Kind kind;
    float x, y, w, h; // proportions of the page's width and height
    const char* caption; // printed in the background below the control; '\n' starts a second line
};

inline constexpr Control controls[] = {
    { "extPitchCombo", "ext_pitch_map", Kind::list, 0.0326f, 0.0884f, 0.0743f, 0.064f, "PITCH CV" },
    { "extVolCombo", "ext_vol_map", Kind::list, 0.0326f, 0.2744f, 0.0743f, 0.064f, "VOLUME CV" },
    { "extGateCombo", "ext_gate_map", Kind::list, 0.0326f, 0.4451f, 0.0743f, 0.064f, "GATE" },
    { "gateInvertButton", "ext_gate_invert", Kind::toggle, 0.059f, 0.5762f, 0.025f, 0.0732f, "INVERT GATE" },
    { "mapPerPresetButton", "map_per_preset", Kind::toggle, 0.0306f, 0.7561f, 0.025f, 0.0732f, "MAP PER\nPRESET" },
    { "restoreMappingsButton", "", Kind::actionButton, 0.0868f, 0.7561f, 0.025f, 0.0732f, "RESTORE\nMAPPINGS" },
    { "cvViewport", "new viewport", Kind::viewport, 0.1403f, 0.0823f, 0.2375f, 0.8018f, "" },
    { "ccGridViewport", "new viewport", Kind::viewport, 0.3896f, 0.0823f, 0.5931f, 0.8018f, "" },
};

inline const Control& control (const char* member)
{
    for (const auto& c : controls)
        if (std::string_view (c.member) == member)
            return c;
    jassertfalse;
    return controls[0];
}

inline juce::Rectangle<int> boundsAt (const Control& c, int width, int height)
{
    return { proportion (width, c.x), proportion (height, c.y), proportion (width, c.w), proportion (height, c.h) };
}

// The three areas' titles, over the controls of each area (design pixels).
struct Area
{
    const char* title;
    int x, w;
};

inline constexpr Area areas[] = { { "CV INPUT", 8, 180 }, { "CV / GATE OUTPUT", 202, 342 }, { "MIDI CC MAPPING", 561, 854 } };

// The background covers the page but for a strip at the bottom.
constexpr float backgroundHeight = 0.9878f;
constexpr int scrollBarThickness = 14;

//==============================================================================
// The CC grid: one row per controller 1 to 119.
constexpr int firstCc = 1, lastCc = 119, ccCount = 119;
constexpr int gridWidth = 1168, gridHeight = 1200;
constexpr int rowsPerColumn = 29, columnPitch = 292, rowPitch = 40;
constexpr int rowWidth = 250, rowHeight = 29;

enum class CcClass
{
    reserved, // the instrument keeps these for itself: no items, disabled
    notOffered, // 32 to 63 (the low halves of 14-bit pairs): only "unassigned", disabled, hidden beneath 64 to 95
    assignable
};

inline CcClass ccClass (int cc)
{
    switch (cc)
    {
        case 2: case 6: case 64: case 68: case 96: case 97: case 98: case 99: case 100: case 101:
            return CcClass::reserved;
        default:
            return cc >= 32 && cc <= 63 ? CcClass::notOffered : CcClass::assignable;
    }
}

// Slot of a grid index (controller - 1): controllers 64 and up move up by 32 slots, over 32 to 63.
inline int gridSlot (int index)
{
    return index < 63 ? index : index - 32;
}

inline int cut (float v)
{
    return (int) v;
}

struct GridRow
{
    juce::Rectangle<int> button, label, combo; // the combo's height is the page's own
    float labelFontHeight;
};

// Where the row of grid index i sits at scale s (page width / 1440); comboHeight is extPitchCombo's height.
inline GridRow gridRow (int index, float s, int comboHeight)
{
    const int k = gridSlot (index);
    const int c = k / rowsPerColumn, r = k % rowsPerColumn;
    GridRow row;
    row.button = { cut ((float) (columnPitch * c) * s), cut ((float) (rowPitch * r) * s), cut ((float) rowWidth * s), cut ((float) rowHeight * s) };
    const auto bx = (float) row.button.getX(), by = (float) row.button.getY();
    row.label = { cut (bx + 5.0f * s), cut (by + 6.0f * s), cut (40.0f * s), cut (18.0f * s) };
    row.combo = { cut (bx + 52.0f * s), cut (by + 4.0f * s), cut (190.0f * s), comboHeight };
    row.labelFontHeight = 15.0f * s;
    return row;
}

//==============================================================================
// The CV and gate routing panel, designed at 318 x 552; its background is two stacked 318 x 276 images.
namespace cv
{
constexpr int designWidth = 318, designHeight = 552, halfHeight = 276;
constexpr int sliderMin = 0, sliderMax = 200, sliderOffset = -100;

enum class List
{
    cvSource,
    cvRange,
    gateSource,
    gateLevel,
    none // a slider
};

struct Control
{
    const char* name; // the parameter's name
    List list;
    float x, y, w, h;
    const char* caption; // printed in the background above the control
};

inline constexpr Control controls[] = {
    { "p_CVOut_1_Src", List::cvSource, 0.0220f, 0.0109f, 0.9308f, 0.0344f, "CV OUT 1 SOURCE" },
    { "p_CVOut_1_Scale", List::none, 0.4245f, 0.0870f, 0.2013f, 0.0435f, "SCALE" },
    { "p_CVOut_1_Level", List::cvRange, 0.0220f, 0.0870f, 0.3522f, 0.0344f, "RANGE" },
    { "p_CVOut_1_Offset", List::none, 0.7170f, 0.0870f, 0.2013f, 0.0435f, "OFFSET" },
    { "p_CVOut_2_Src", List::cvSource, 0.0220f, 0.1812f, 0.9308f, 0.0344f, "CV OUT 2 SOURCE" },
    { "p_CVOut_2_Scale", List::none, 0.4245f, 0.2573f, 0.2013f, 0.0435f, "SCALE" },
    { "p_CVOut_2_Level", List::cvRange, 0.0220f, 0.2573f, 0.3522f, 0.0344f, "RANGE" },
    { "p_CVOut_2_Offset", List::none, 0.7201f, 0.2573f, 0.2013f, 0.0435f, "OFFSET" },
    { "p_CVOut_3_Src", List::cvSource, 0.0220f, 0.3515f, 0.9308f, 0.0344f, "CV OUT 3 SOURCE" },
    { "p_CVOut_3_Scale", List::none, 0.4245f, 0.4275f, 0.2013f, 0.0435f, "SCALE" },
    { "p_CVOut_3_Level", List::cvRange, 0.0220f, 0.4275f, 0.3522f, 0.0344f, "RANGE" },
    { "p_CVOut_3_Offset", List::none, 0.7201f, 0.4275f, 0.2013f, 0.0435f, "OFFSET" },
    { "p_CVOut_4_Src", List::cvSource, 0.0220f, 0.5109f, 0.9308f, 0.0344f, "CV OUT 4 SOURCE" },
    { "p_CVOut_4_Scale", List::none, 0.4245f, 0.5870f, 0.2013f, 0.0435f, "SCALE" },
    { "p_CVOut_4_Level", List::cvRange, 0.0220f, 0.5870f, 0.3522f, 0.0344f, "RANGE" },
    { "p_CVOut_4_Offset", List::none, 0.7201f, 0.5870f, 0.2013f, 0.0435f, "OFFSET" },
    { "p_GateOut_1_Src", List::gateSource, 0.0220f, 0.6812f, 0.9308f, 0.0344f, "GATE OUT 1 SOURCE" },
    { "p_GateOut_1_Level", List::gateLevel, 0.7610f, 0.7573f, 0.2013f, 0.0344f, "LEVEL" },
    { "p_GateOut_2_Level", List::gateLevel, 0.7610f, 0.9275f, 0.2013f, 0.0344f, "LEVEL" },
    { "p_GateOut_2_Src", List::gateSource, 0.0220f, 0.8515f, 0.9308f, 0.0344f, "GATE OUT 2 SOURCE" },
};

constexpr int controlCount = (int) std::size (controls);

struct Arrow
{
    bool up;
    int control; // index into controls: the slider it steps
    int step;
    float x, y;
};

constexpr float arrowW = 0.0377f, arrowH = 0.0199f;

inline constexpr Arrow arrows[] = {
    { false, 1, -1, 0.6258f, 0.1087f },  { false, 5, -1, 0.6258f, 0.2790f },  { false, 9, -1, 0.6258f, 0.4493f },
    { false, 13, -1, 0.6258f, 0.6087f }, { false, 3, -1, 0.9245f, 0.1087f },  { false, 7, -1, 0.9245f, 0.2790f },
    { false, 11, -1, 0.9214f, 0.4493f }, { false, 15, -1, 0.9214f, 0.6087f }, { true, 3, 1, 0.9245f, 0.0906f },
    { true, 7, 1, 0.9245f, 0.2609f },    { true, 5, 1, 0.6258f, 0.2609f },    { true, 9, 1, 0.6258f, 0.4312f },
    { true, 11, 1, 0.9214f, 0.4312f },   { true, 15, 1, 0.9214f, 0.5906f },   { true, 13, 1, 0.6258f, 0.5906f },
    { true, 1, 1, 0.6258f, 0.0906f },
};

inline juce::Rectangle<int> boundsAt (const Control& c, int width, int height)
{
    return { proportion (width, c.x), proportion (height, c.y), proportion (width, c.w), proportion (height, c.h) };
}

inline juce::Rectangle<int> boundsAt (const Arrow& a, int width, int height)
{
    return { proportion (width, a.x), proportion (height, a.y), proportion (width, arrowW), proportion (height, arrowH) };
}
} // namespace cv

//==============================================================================
// Item lists. Item ids are positions from 1 (CC targets: from 3, after "unassigned" and a separator). The CV and gate
// input targets are the engine's CV labels, in the engine's destination table; every CC target is a parameter's
// description.
inline constexpr const auto& continuousTargets = modulation_destinations::cvInputTargets.text;
inline constexpr const auto& gateTargets = modulation_destinations::gateInputTargets.text;

inline constexpr const char* ccTargets[] = {
    "Mod Wheel", "Arp Rate", "Arp Sync", "Arp Range", "Arp Back Forth", "Arp BF Mode", "Arp Invert", "Arp Pattern",
    "Arp On", "Arp Latch", "Arp Gate Len", "Arp Clk Div", "Arp Swing", "Arp Step1 Reset", "Glide Time", "Glide Osc",
    "Glide Type", "Glide Gate", "Glide Legato", "Glide On", "LFO1 Rate", "LFO1 Range", "LFO1 Sync", "LFO1 KB Reset",
    "LFO1 Clk Div", "LFO1 KB Track", "LFO1 Swing Sync", "Mod1 Ctl1 Amt", "Mod1 Ctl2 Amt", "Mod1 Ctl3 Amt",
    "Mod1 Ctl4 Amt", "Mod1 Ctl4 Src", "Mod1 Source", "Mod1 Pgm Src", "Mod1 Dest", "Mod1 Pgm Dest", "Mod1 Pgm Amt",
    "Mod1 Pitch Amt", "Mod1 Filter Amt", "Mod1 Pitch Dest", "LFO2 Rate", "LFO2 Range", "LFO2 Sync", "LFO2 KB Reset",
    "LFO2 Clk Div", "LFO2 KB Track", "LFO2 Swing Sync", "Mod2 Ctl1 Amt", "Mod2 Ctl2 Amt", "Mod2 Ctl3 Amt",
    "Mod2 Ctl4 Amt", "Mod2 Ctl4 Src", "Mod2 Source", "Mod2 Pgm Src", "Mod2 Dest", "Mod2 Pgm Dest", "Mod2 Pgm Amt",
    "Mod2 Pitch Amt", "Mod2 Filter Amt", "Mod2 Pitch Dest", "Osc1 Octave", "Osc1 Wave", "Osc2 Hard Sync",
    "Osc KB Reset", "Osc2 Octave", "Osc2 Wave", "Osc2 KB Ctrl", "Osc2 Duo Mode", "Osc2 Frequency", "Osc2 Beat",
    "Osc1 Level", "Osc1 On", "SubOsc On", "SubOsc Level", "Osc2 Level", "Osc2 On", "Noise On", "Noise Level",
    "Fb Ext Level", "Fb Ext On", "Filter Cutoff", "Filter Resonance", "Filter Drive", "Filter Slope", "Filter EG Amt",
    "Filter KB Amt", "F EG Attack", "F EG Decay", "F EG Sustain", "F EG Release", "F EG Delay", "F EG Hold",
    "F EG Vel Amt", "F EG KB Track", "F EG MultiTrig", "F EG Reset", "F EG Sync", "F EG Loop", "F EG Latch",
    "F EG Clk Div", "F EG Attk Exp", "F EG GateSrc", "A EG Attack", "A EG Decay", "A EG Sustain", "A EG Release",
    "A EG Delay", "A EG Hold", "A EG Vel Amt", "A EG KB Track", "A EG MultiTrig", "A EG Reset", "A EG Sync",
    "A EG Loop", "A EG Latch", "A EG Clk Div", "A EG Attk Exp", "A EG GateSrc", "Output Volume", "KB Octave",
    "Note Priority", "Release On", "Bend Up Amt", "Bend Down Amt", "Pitch Wheel Dest", "KB Transpose",
    "Preset Volume", "Seq Mod Amount", "Seq Mod Dest", "Seq MW Ctrl", "Seq Mod Only", "Ratchet Count",
};

inline constexpr const char* cvSources[] = {
    "KB PITCH", "VELOCITY", "AFTERTOUCH", "MOD1", "MOD1 X CTRL", "MOD2", "MOD2 X CTRL", "FILTER EG", "AMP EG",
    "PITCH WHEEL", "MOD WHEEL", "SEQ MOD", "DUO PITCH",
};

inline constexpr const char* cvRanges[] = {
    "-5V to +5V", "0V to +5V", "0V to +10V",
};

inline constexpr const char* gateSources[] = {
    "KB GATE", "EXT GATE", "ARP CLOCK", "ARP RUN", "ARP STEP1", "FILT EG TRIG", "AMP EG TRIG", "LFO1 RATE",
    "LFO2 RATE", "DUO GATE",
};

inline constexpr const char* gateLevels[] = {
    "+5V", "+8V", "+10V",
};

constexpr int firstCcTargetId = 3;
} // namespace dizoda::mapping_layout
