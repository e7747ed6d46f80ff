#pragma once

#include <cstddef>

// The modulation destinations in one table that every list of them reads: the extended page's lists of the
// programmable slots ("p_Mod1_Pgm_Dest", "p_Mod2_Pgm_Dest") and of the sequencer ("p_Seq_Mod_Dest"), the sequencer
// page's list, the mapping page's CV and gate input targets, and the engine's table of CV codes.
//
// A row is one destination. Each list shows it in its own words, so each list has its own column, and a list that
// does not offer the destination has nullptr there. Where the columns of a row differ only in blanks or in case,
// that is on purpose: the instrument shows these texts, and the sequence files and the mapping preferences store
// them, exactly as they stand (the sequencer page's "Mod1 Pitch Dest " ends with a blank, "Mod2 Pitch Dest" not).
//
// Plain data with no JUCE or engine type, so the art generator can read it with the mapping page's layout table.

namespace dizoda::modulation_destinations
{
struct Destination
{
    int number;                // the item id in the numbered lists (program, sequencer, sequencer page): value + 1; 0 none
    const char* program;       // the programmable slots' list
    const char* sequencer;     // the sequencer's list on the extended page
    const char* sequencerPage; // the sequencer page's list
    int cvCode;                // the instrument's code for it as a CV or gate input target; -1 none
    const char* cvLabel;       // its eight-character label there
    bool continuous;           // offered as a CV input target
    int gate;                  // its place in the gate input targets, from 1; 0 not offered there
};

// The rows with a CV code stand in the order of the CV input targets (the engine's CV table keeps that order too),
// the gate-only ones after them. The numbered lists order their items by number, whatever the rows' order.
inline constexpr Destination destinations[] = {
    // number, program, sequencer, sequencer page, CV code, CV label, continuous, gate
    { 0, nullptr, nullptr, nullptr, 0, " Default", true, 1 },
    { 1, "EG TIMES", "NONE", "Off / None", -1, nullptr, false, 0 },
    { 2, "FILT RES", "FILT RES", "Filter Resonance", 100, "FILT RES", true, 0 },
    { 3, "FILT DRV", "FILT DRV", "Filter Drive", 101, "FILT DRV", true, 0 },
    { 4, "FILT SLP", "FILT SLP", "Filter Slope", 102, "FILT SLP", true, 0 },
    { 5, "F EG AMT", "F EG AMT", "Filter EG Amt", 103, "F EG AMT", true, 0 },
    { 6, "F KB AMT", "F KB AMT", "Filter KB Amt", 104, "F KB AMT", true, 0 },
    { 7, "OSC1 LEV", "OSC1 LEV", "Osc1 Level", 89, "OSC1 LEV", true, 0 },
    { 8, "SUB LEV", " SUB LEV", "SubOsc Level", 92, " SUB LEV", true, 0 },
    { 9, "OSC2 LEV", "OSC2 LEV", "Osc2 Level", 93, "OSC2 LEV", true, 0 },
    { 0, nullptr, nullptr, nullptr, 96, "NOIS LEV", true, 0 },
    { 10, "EXFB LEV", "EXFB LEV", "Fb Ext Level", 97, "EXFB LEV", true, 0 },
    { 11, "OSC1 ON", " OSC1 ON", "Osc1 On", 90, " OSC1 ON", true, 18 },
    { 12, "SUB ON", "  SUB ON", "SubOsc On", 91, "  SUB ON", true, 19 },
    { 13, "OSC2 ON", " OSC2 ON", "Osc2 On", 94, " OSC2 ON", true, 20 },
    { 14, "NOISE ON", "NOISE ON", "Noise On", 95, "NOISE ON", true, 21 },
    { 15, "EXTFB ON", "EXTFB ON", "Fb Ext On", 98, "EXTFB ON", true, 22 },
    { 16, "ARP RATE", "ARP RATE", "Arp Rate", 3, "ARP RATE", true, 0 },
    { 17, "ARP CKDV", "ARP CKDV", "Arp Clk Div", 13, "ARP CKDV", true, 0 },
    { 18, "ARP RNGE", "ARP RNGE", "Arp Range", 5, "ARP RNGE", true, 0 },
    { 19, "ARP BKFT", "ARP BKFT", "Arp Back Forth", 6, "ARP BKFT", true, 3 },
    { 20, "ARP BFMD", "ARP BFMD", "Arp BF Mode", 7, "ARP BFMD", true, 4 },
    { 21, "ARP INV", " ARP INV", "Arp Invert", 8, " ARP INV", true, 5 },
    { 23, "ARP GLEN", "ARP GLEN", "Arp Gate Len", 12, "ARP GLEN", true, 0 },
    { 90, "ARP SWNG", "ARP SWNG", "Arp Swing", 15, "ARP SWNG", true, 0 },
    { 24, "ARP ON", " ARP ON", "Arp On", 10, "  ARP ON", true, 6 },
    { 25, "GLD TIME", "GLD TIME", "Glide Time", 17, "GLD TIME", true, 0 },
    { 26, "GLD OSC", " GLD OSC", "Glide Osc", 18, " GLD OSC", true, 0 },
    { 27, "GLD TYPE", "GLD TYPE", "Glide Type", 19, "GLD TYPE", true, 0 },
    { 28, "GLD GATE", "GLD GATE", "Glide Gate", 20, "GLD GATE", true, 8 },
    { 29, "GLD LGTO", "GLD LGTO", "Glide Legato", 21, "GLD LGTO", true, 9 },
    { 30, "GLD ON", "  GLD ON", "Glide On", 22, "  GLD ON", true, 10 },
    { 0, nullptr, nullptr, nullptr, 23, "LFO1RATE", true, 0 },
    { 31, "LFO1CKDV", "LFO1CKDV", "LFO1 Clk Div", 27, "LFO1CKDV", true, 0 },
    { 32, "LFO1RNGE", "LFO1RNGE", "LFO1 Range", 24, "LFO1RNGE", true, 0 },
    { 33, "LFO1SYNC", "LFO1SYNC", "LFO1 Sync", 25, "LFO1SYNC", true, 11 },
    { 34, "LFO1KBRS", "LFO1KBRS", "LFO1 KB Reset", 26, "LFO1KBRS", true, 12 },
    { 37, "LFO1KTRK", "LFO1KTRK", "LFO1 KB Track", 30, "LFO1KTRK", true, 0 },
    { 38, "MOD1PAMT", "MOD1PAMT", "Mod1 Pitch Amt", 45, "MOD1PAMT", true, 0 },
    { 39, "MOD1FAMT", "MOD1FAMT", "Mod1 Filter Amt", 46, "MOD1FAMT", true, 0 },
    { 40, "MOD1PGMA", "MOD1PGMA", "Mod1 Pgm Amt", 44, "MOD1PGMA", true, 0 },
    { 41, "MOD1PDST", "MOD1PDST", "Mod1 Pitch Dest ", 47, "MOD1PDST", true, 0 },
    { 0, nullptr, nullptr, nullptr, 48, "LFO2RATE", true, 0 },
    { 42, "LFO2CKDV", "LFO2CKDV", "LFO2 Clk Div", 52, "LFO2CKDV", true, 0 },
    { 43, "LFO2RNGE", "LFO2RNGE", "LFO2 Range", 49, "LFO2RNGE", true, 0 },
    { 44, "LFO2SYNC", "LFO2SYNC", "LFO2 Sync", 50, "LFO2SYNC", true, 13 },
    { 45, "LFO2KBRS", "LFO2KBRS", "LFO2 KB Reset", 51, "LFO2KBRS", true, 14 },
    { 48, "LFO2KTRK", "LFO2KTRK", "LFO2 KB Track", 55, "LFO2KTRK", true, 0 },
    { 49, "MOD2PAMT", "MOD2PAMT", "Mod2 Pitch Amt", 70, "MOD2PAMT", true, 0 },
    { 50, "MOD2FAMT", "MOD2FAMT", "Mod2 Filter Amt", 71, "MOD2FAMT", true, 0 },
    { 51, "MOD2PGMA", "MOD2PGMA", "Mod2 Pgm Amt", 69, "MOD2PGMA", true, 0 },
    { 52, "MOD2PDST", "MOD2PDST", "Mod2 Pitch Dest", 72, "MOD2PDST", true, 0 },
    { 53, "OSC1 OCT", "OSC1 OCT", "Osc1 Octave", 79, "OSC1 OCT", true, 0 },
    { 0, nullptr, nullptr, nullptr, 80, "OSC1WAVE", true, 0 },
    { 54, "OSC2SYNC", "OSC2SYNC", "Osc2 Hard Sync", 81, "OSC2SYNC", true, 15 },
    { 55, "OSCKBRST", "OSCKBRST", "Osc KB Reset", 82, "OSCKBRST", true, 16 },
    { 56, "OSC2 OCT", "OSC2 OCT", "Osc2 Octave", 83, "OSC2 OCT", true, 0 },
    { 0, nullptr, nullptr, nullptr, 84, "OSC2WAVE", true, 0 },
    { 57, "OSC2KCTL", "OSC2KCTL", "Osc2 KB Ctrl", 85, "OSC2KCTL", true, 0 },
    { 58, "OSC2 DUO", "OSC2 DUO", "Osc2 Duo Mode", 86, "OSC2 DUO", true, 17 },
    { 59, "OSC2FREQ", "OSC2FREQ", "Osc2 Frequency", 87, "OSC2FREQ", true, 0 },
    { 60, "OSC2BEAT", "OSC2BEAT", "Osc2 Beat", 88, "OSC2BEAT", true, 0 },
    { 61, "F EG ATK", "F EG ATK", "F EG Attack", 105, "F EG ATK", true, 0 },
    { 62, "F EG DCY", "F EG DCY", "F EG Decay", 106, "F EG DCY", true, 0 },
    { 63, "F EG SUS", "F EG SUS", "F EG Sustain", 107, "F EG SUS", true, 0 },
    { 64, "F EG REL", "F EG REL", "F EG Release", 108, "F EG REL", true, 0 },
    { 65, "F EG DLY", "F EG DLY", "F EG Delay", 109, "F EG DLY", true, 0 },
    { 66, "F EG HLD", "F EG HLD", "F EG Hold", 110, "F EG HLD", true, 0 },
    { 67, "FEG VAMT", "FEG VAMT", "F EG Vel Amt", 111, "FEG VAMT", true, 0 },
    { 68, "FEG KTRK", "FEG KTRK", "F EG KB Track", 112, "FEG KTRK", true, 0 },
    { 69, "FEG MTRG", "FEG MTRG", "F EG MultiTrig", 113, "FEG MTRG", true, 23 },
    { 70, "FEG RST", " FEG RST", "F EG Reset", 114, " FEG RST", true, 24 },
    { 71, "FEG SYNC", "FEG SYNC", "F EG Sync", 115, "FEG SYNC", true, 25 },
    { 72, "FEG LOOP", "FEG LOOP", "F EG Loop", 116, "FEG LOOP", true, 26 },
    { 73, "FEG LTCH", "FEG LTCH", "F EG Latch", 117, "FEG LTCH", true, 27 },
    { 74, "A EG ATK", "A EG ATK", "A EG Attack", 127, "A EG ATK", true, 0 },
    { 75, "A EG DCY", "A EG DCY", "A EG Decay", 128, "A EG DCY", true, 0 },
    { 76, "A EG SUS", "A EG SUS", "A EG Sustain", 129, "A EG SUS", true, 0 },
    { 77, "A EG REL", "A EG REL", "A EG Release", 130, "A EG REL", true, 0 },
    { 78, "A EG DLY", "A EG DLY", "A EG Delay", 131, "A EG DLY", true, 0 },
    { 79, "A EG HLD", "A EG HLD", "A EG Hold", 132, "A EG HLD", true, 0 },
    { 80, "AEG VAMT", "AEG VAMT", "A EG Vel Amt", 133, "AEG VAMT", true, 0 },
    { 81, "AEG KTRK", "AEG KTRK", "A EG KB Track", 134, "AEG KTRK", true, 0 },
    { 82, "AEG MTRG", "AEG MTRG", "A EG MultiTrig", 135, "AEG MTRG", true, 28 },
    { 83, "A EG RST", "A EG RST", "A EG Reset", 136, "A EG RST", true, 29 },
    { 84, "AEG SYNC", "AEG SYNC", "A EG Sync", 137, "AEG SYNC", true, 30 },
    { 85, "AEG LOOP", "AEG LOOP", "A EG Loop", 138, "AEG LOOP", true, 31 },
    { 86, "AEG LTCH", "AEG LTCH", "A EG Latch", 139, "AEG LTCH", true, 32 },
    { 87, nullptr, "F CUTOFF", "Filter CutOff", -1, nullptr, false, 0 },
    { 88, "BEND UP", "BEND UP", "Bend Up Amt", 154, " BEND UP", true, 0 },
    { 89, "BEND DWN", "BEND DWN", "Bend Down Amt", 155, "BEND DWN", true, 0 },
    { 91, "LFO1SWNG", "LFO1SWNG", "LFO1 Swing", -1, nullptr, false, 0 },
    { 92, "LFO2SWNG", "LFO2SWNG", "LFO2 Swing", -1, nullptr, false, 0 },
    { 93, "SQMODAMT", nullptr, nullptr, 159, "SQMODAMT", true, 0 },
    { 94, "RTCHT CT", "RTCHT CT", "Ratchet Count", 165, "RTCHT CT", true, 0 },
    { 95, nullptr, "MODWHEEL", "Mod Wheel", -1, nullptr, false, 0 },
    { 0, nullptr, nullptr, nullptr, 254, "ST1 RSET", true, 0 },
    { 0, nullptr, nullptr, nullptr, 4, "ARP SYNC", false, 2 },
    { 0, nullptr, nullptr, nullptr, 11, "ARPLATCH", false, 7 },
    { 0, nullptr, nullptr, nullptr, 153, "RLEAS ON", false, 33 },
    { 0, nullptr, nullptr, nullptr, 253, "STEP ADV", false, 34 },
    { 0, nullptr, nullptr, nullptr, 252, "SUST PED", false, 35 },
};

inline constexpr int numDestinations = (int) (sizeof (destinations) / sizeof (destinations[0]));

//==============================================================================
// The lists, made from the table when compiling.

using Column = const char* Destination::*;

struct Item
{
    int id;
    const char* text;
};

template <std::size_t size>
struct Items
{
    Item item[size] {};
};

template <std::size_t size>
struct Texts
{
    const char* text[size] {};
};

// How many rows `keep` takes.
template <typename Keep>
constexpr int count (Keep keep)
{
    int n = 0;
    for (const auto& d : destinations)
        n += keep (d) ? 1 : 0;
    return n;
}

constexpr int countIn (Column column)
{
    return count ([column] (const Destination& d) { return d.*column != nullptr; });
}

inline constexpr int numContinuous = count ([] (const Destination& d) { return d.continuous; });
inline constexpr int numGate = count ([] (const Destination& d) { return d.gate > 0; });

constexpr int highestNumber()
{
    int highest = 0;
    for (const auto& d : destinations)
        highest = d.number > highest ? d.number : highest;
    return highest;
}

// A numbered list: the rows with a text in `column`, in number order, each item's id its number.
template <Column column>
constexpr Items<(std::size_t) countIn (column)> numbered()
{
    Items<(std::size_t) countIn (column)> list {};
    int next = 0;
    for (int number = 1; number <= highestNumber(); ++number)
        for (const auto& d : destinations)
            if (d.number == number && d.*column != nullptr)
                list.item[next++] = { number, d.*column };
    return list;
}

constexpr Texts<(std::size_t) numContinuous> continuousLabels()
{
    Texts<(std::size_t) numContinuous> list {};
    int next = 0;
    for (const auto& d : destinations)
        if (d.continuous)
            list.text[next++] = d.cvLabel;
    return list;
}

constexpr Texts<(std::size_t) numGate> gateLabels()
{
    Texts<(std::size_t) numGate> list {};
    for (const auto& d : destinations)
        if (d.gate > 0)
            list.text[d.gate - 1] = d.cvLabel;
    return list;
}

inline constexpr auto programList = numbered<&Destination::program>();
inline constexpr auto sequencerList = numbered<&Destination::sequencer>();
inline constexpr auto sequencerPageList = numbered<&Destination::sequencerPage>();
inline constexpr auto cvInputTargets = continuousLabels(); // item id = place + 1
inline constexpr auto gateInputTargets = gateLabels(); // item id = place + 1
} // namespace dizoda::modulation_destinations
