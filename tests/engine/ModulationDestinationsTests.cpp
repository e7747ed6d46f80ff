// The one table of modulation destinations (engine/ModulationDestinations.h) that every list of them reads: each
// list keeps the texts and the order it had when each page wrote its own, and the table keeps the rules its lists
// rely on.
#include "ModulationDestinations.h"
#include "ParameterRows.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <iterator>
#include <set>

namespace md = dizoda::modulation_destinations;

namespace
{
// Puts a whole list into one string, so a single comparison covers ids, texts, order and length.
// Blanks are kept: item 8 of the extended page's sequencer list comes out as "8: SUB LEV".
template <std::size_t size>
juce::String joined (const md::Items<size>& list)
{
    juce::StringArray out;
    for (const auto& item : list.item)
        out.add (juce::String (item.id) + ":" + item.text);
    return out.joinIntoString ("|");
}

// These lists carry no ids; an item is known by its place alone, so the order of the joined texts
// is what counts.
template <std::size_t size>
juce::String joined (const md::Texts<size>& list)
{
    juce::StringArray out;
    for (const auto* text : list.text)
        out.add (text);
    return out.joinIntoString ("|");
}

// The engine's CV table as fillCvSpecialValues writes it: code and label, in table order.
juce::String joinedCvTable()
{
    juce::StringArray out;
    // Code 0 is a real target, " Default", so only negative codes mark rows that have no place in
    // the CV table.
    for (const auto& d : md::destinations)
        if (d.cvCode >= 0)
            out.add (juce::String (d.cvCode) + ":" + d.cvLabel);
    return out.joinIntoString ("|");
}
} // namespace

// Every list as it stood before the lists were one table ("id:text" for the numbered lists, the CV table's
// "code:label", the mapping page's targets by place). Blanks count: the instrument shows these texts and files
// store them.
TEST (ModulationDestinations, EveryListKeepsItsTextsAndOrder)
{
    struct Case
    {
        const char* list;
        juce::String made;
        const char* expected;
    };

    // The ids are part of the expected text because they do not follow from the position: all
    // three numbered lists leave out 22, 35, 36, 46 and 47, so ARP GLEN is the 22nd item but has
    // id 23. The CV table is not sorted by code either. The CV input targets keep the table's
    // order, while the gate targets have their own: ARP SYNC is near the end of the table but
    // second among the gates.
    const Case cases[] = {
        { "programmable slots (PGM DEST)", joined (md::programList),
          "1:EG TIMES|2:FILT RES|3:FILT DRV|4:FILT SLP|5:F EG AMT|6:F KB AMT|7:OSC1 LEV|8:SUB LEV|9:OSC2 LEV|10:EXFB LEV|11:OSC1 ON|12:SUB ON|13:OSC2 ON|14:NOISE ON|15:EXTFB ON|16:ARP RATE|17:ARP CKDV|18:ARP RNGE|19:ARP BKFT|20:ARP BFMD|21:ARP INV|23:ARP GLEN|24:ARP ON|25:GLD TIME|26:GLD OSC|27:GLD TYPE|28:GLD GATE|29:GLD LGTO|30:GLD ON|31:LFO1CKDV|32:LFO1RNGE|33:LFO1SYNC|34:LFO1KBRS|37:LFO1KTRK|38:MOD1PAMT|39:MOD1FAMT|40:MOD1PGMA|41:MOD1PDST|42:LFO2CKDV|43:LFO2RNGE|44:LFO2SYNC|45:LFO2KBRS|48:LFO2KTRK|49:MOD2PAMT|50:MOD2FAMT|51:MOD2PGMA|52:MOD2PDST|53:OSC1 OCT|54:OSC2SYNC|55:OSCKBRST|56:OSC2 OCT|57:OSC2KCTL|58:OSC2 DUO|59:OSC2FREQ|60:OSC2BEAT|61:F EG ATK|62:F EG DCY|63:F EG SUS|64:F EG REL|65:F EG DLY|66:F EG HLD|67:FEG VAMT|68:FEG KTRK|69:FEG MTRG|70:FEG RST|71:FEG SYNC|72:FEG LOOP|73:FEG LTCH|74:A EG ATK|75:A EG DCY|76:A EG SUS|77:A EG REL|78:A EG DLY|79:A EG HLD|80:AEG VAMT|81:AEG KTRK|82:AEG MTRG|83:A EG RST|84:AEG SYNC|85:AEG LOOP|86:AEG LTCH|88:BEND UP|89:BEND DWN|90:ARP SWNG|91:LFO1SWNG|92:LFO2SWNG|93:SQMODAMT|94:RTCHT CT" },
        { "sequencer on the extended page (MOD DEST)", joined (md::sequencerList),
          "1:NONE|2:FILT RES|3:FILT DRV|4:FILT SLP|5:F EG AMT|6:F KB AMT|7:OSC1 LEV|8: SUB LEV|9:OSC2 LEV|10:EXFB LEV|11: OSC1 ON|12:  SUB ON|13: OSC2 ON|14:NOISE ON|15:EXTFB ON|16:ARP RATE|17:ARP CKDV|18:ARP RNGE|19:ARP BKFT|20:ARP BFMD|21: ARP INV|23:ARP GLEN|24: ARP ON|25:GLD TIME|26: GLD OSC|27:GLD TYPE|28:GLD GATE|29:GLD LGTO|30:  GLD ON|31:LFO1CKDV|32:LFO1RNGE|33:LFO1SYNC|34:LFO1KBRS|37:LFO1KTRK|38:MOD1PAMT|39:MOD1FAMT|40:MOD1PGMA|41:MOD1PDST|42:LFO2CKDV|43:LFO2RNGE|44:LFO2SYNC|45:LFO2KBRS|48:LFO2KTRK|49:MOD2PAMT|50:MOD2FAMT|51:MOD2PGMA|52:MOD2PDST|53:OSC1 OCT|54:OSC2SYNC|55:OSCKBRST|56:OSC2 OCT|57:OSC2KCTL|58:OSC2 DUO|59:OSC2FREQ|60:OSC2BEAT|61:F EG ATK|62:F EG DCY|63:F EG SUS|64:F EG REL|65:F EG DLY|66:F EG HLD|67:FEG VAMT|68:FEG KTRK|69:FEG MTRG|70: FEG RST|71:FEG SYNC|72:FEG LOOP|73:FEG LTCH|74:A EG ATK|75:A EG DCY|76:A EG SUS|77:A EG REL|78:A EG DLY|79:A EG HLD|80:AEG VAMT|81:AEG KTRK|82:AEG MTRG|83:A EG RST|84:AEG SYNC|85:AEG LOOP|86:AEG LTCH|87:F CUTOFF|88:BEND UP|89:BEND DWN|90:ARP SWNG|91:LFO1SWNG|92:LFO2SWNG|94:RTCHT CT|95:MODWHEEL" },
        { "sequencer page", joined (md::sequencerPageList),
          "1:Off / None|2:Filter Resonance|3:Filter Drive|4:Filter Slope|5:Filter EG Amt|6:Filter KB Amt|7:Osc1 Level|8:SubOsc Level|9:Osc2 Level|10:Fb Ext Level|11:Osc1 On|12:SubOsc On|13:Osc2 On|14:Noise On|15:Fb Ext On|16:Arp Rate|17:Arp Clk Div|18:Arp Range|19:Arp Back Forth|20:Arp BF Mode|21:Arp Invert|23:Arp Gate Len|24:Arp On|25:Glide Time|26:Glide Osc|27:Glide Type|28:Glide Gate|29:Glide Legato|30:Glide On|31:LFO1 Clk Div|32:LFO1 Range|33:LFO1 Sync|34:LFO1 KB Reset|37:LFO1 KB Track|38:Mod1 Pitch Amt|39:Mod1 Filter Amt|40:Mod1 Pgm Amt|41:Mod1 Pitch Dest |42:LFO2 Clk Div|43:LFO2 Range|44:LFO2 Sync|45:LFO2 KB Reset|48:LFO2 KB Track|49:Mod2 Pitch Amt|50:Mod2 Filter Amt|51:Mod2 Pgm Amt|52:Mod2 Pitch Dest|53:Osc1 Octave|54:Osc2 Hard Sync|55:Osc KB Reset|56:Osc2 Octave|57:Osc2 KB Ctrl|58:Osc2 Duo Mode|59:Osc2 Frequency|60:Osc2 Beat|61:F EG Attack|62:F EG Decay|63:F EG Sustain|64:F EG Release|65:F EG Delay|66:F EG Hold|67:F EG Vel Amt|68:F EG KB Track|69:F EG MultiTrig|70:F EG Reset|71:F EG Sync|72:F EG Loop|73:F EG Latch|74:A EG Attack|75:A EG Decay|76:A EG Sustain|77:A EG Release|78:A EG Delay|79:A EG Hold|80:A EG Vel Amt|81:A EG KB Track|82:A EG MultiTrig|83:A EG Reset|84:A EG Sync|85:A EG Loop|86:A EG Latch|87:Filter CutOff|88:Bend Up Amt|89:Bend Down Amt|90:Arp Swing|91:LFO1 Swing|92:LFO2 Swing|94:Ratchet Count|95:Mod Wheel" },
        { "the engine's CV table", joinedCvTable(),
          "0: Default|100:FILT RES|101:FILT DRV|102:FILT SLP|103:F EG AMT|104:F KB AMT|89:OSC1 LEV|92: SUB LEV|93:OSC2 LEV|96:NOIS LEV|97:EXFB LEV|90: OSC1 ON|91:  SUB ON|94: OSC2 ON|95:NOISE ON|98:EXTFB ON|3:ARP RATE|13:ARP CKDV|5:ARP RNGE|6:ARP BKFT|7:ARP BFMD|8: ARP INV|12:ARP GLEN|15:ARP SWNG|10:  ARP ON|17:GLD TIME|18: GLD OSC|19:GLD TYPE|20:GLD GATE|21:GLD LGTO|22:  GLD ON|23:LFO1RATE|27:LFO1CKDV|24:LFO1RNGE|25:LFO1SYNC|26:LFO1KBRS|30:LFO1KTRK|45:MOD1PAMT|46:MOD1FAMT|44:MOD1PGMA|47:MOD1PDST|48:LFO2RATE|52:LFO2CKDV|49:LFO2RNGE|50:LFO2SYNC|51:LFO2KBRS|55:LFO2KTRK|70:MOD2PAMT|71:MOD2FAMT|69:MOD2PGMA|72:MOD2PDST|79:OSC1 OCT|80:OSC1WAVE|81:OSC2SYNC|82:OSCKBRST|83:OSC2 OCT|84:OSC2WAVE|85:OSC2KCTL|86:OSC2 DUO|87:OSC2FREQ|88:OSC2BEAT|105:F EG ATK|106:F EG DCY|107:F EG SUS|108:F EG REL|109:F EG DLY|110:F EG HLD|111:FEG VAMT|112:FEG KTRK|113:FEG MTRG|114: FEG RST|115:FEG SYNC|116:FEG LOOP|117:FEG LTCH|127:A EG ATK|128:A EG DCY|129:A EG SUS|130:A EG REL|131:A EG DLY|132:A EG HLD|133:AEG VAMT|134:AEG KTRK|135:AEG MTRG|136:A EG RST|137:AEG SYNC|138:AEG LOOP|139:AEG LTCH|154: BEND UP|155:BEND DWN|159:SQMODAMT|165:RTCHT CT|254:ST1 RSET|4:ARP SYNC|11:ARPLATCH|153:RLEAS ON|253:STEP ADV|252:SUST PED" },
        { "CV input targets", joined (md::cvInputTargets),
          " Default|FILT RES|FILT DRV|FILT SLP|F EG AMT|F KB AMT|OSC1 LEV| SUB LEV|OSC2 LEV|NOIS LEV|EXFB LEV| OSC1 ON|  SUB ON| OSC2 ON|NOISE ON|EXTFB ON|ARP RATE|ARP CKDV|ARP RNGE|ARP BKFT|ARP BFMD| ARP INV|ARP GLEN|ARP SWNG|  ARP ON|GLD TIME| GLD OSC|GLD TYPE|GLD GATE|GLD LGTO|  GLD ON|LFO1RATE|LFO1CKDV|LFO1RNGE|LFO1SYNC|LFO1KBRS|LFO1KTRK|MOD1PAMT|MOD1FAMT|MOD1PGMA|MOD1PDST|LFO2RATE|LFO2CKDV|LFO2RNGE|LFO2SYNC|LFO2KBRS|LFO2KTRK|MOD2PAMT|MOD2FAMT|MOD2PGMA|MOD2PDST|OSC1 OCT|OSC1WAVE|OSC2SYNC|OSCKBRST|OSC2 OCT|OSC2WAVE|OSC2KCTL|OSC2 DUO|OSC2FREQ|OSC2BEAT|F EG ATK|F EG DCY|F EG SUS|F EG REL|F EG DLY|F EG HLD|FEG VAMT|FEG KTRK|FEG MTRG| FEG RST|FEG SYNC|FEG LOOP|FEG LTCH|A EG ATK|A EG DCY|A EG SUS|A EG REL|A EG DLY|A EG HLD|AEG VAMT|AEG KTRK|AEG MTRG|A EG RST|AEG SYNC|AEG LOOP|AEG LTCH| BEND UP|BEND DWN|SQMODAMT|RTCHT CT|ST1 RSET" },
        { "gate input targets", joined (md::gateInputTargets),
          " Default|ARP SYNC|ARP BKFT|ARP BFMD| ARP INV|  ARP ON|ARPLATCH|GLD GATE|GLD LGTO|  GLD ON|LFO1SYNC|LFO1KBRS|LFO2SYNC|LFO2KBRS|OSC2SYNC|OSCKBRST|OSC2 DUO| OSC1 ON|  SUB ON| OSC2 ON|NOISE ON|EXTFB ON|FEG MTRG| FEG RST|FEG SYNC|FEG LOOP|FEG LTCH|AEG MTRG|A EG RST|AEG SYNC|AEG LOOP|AEG LTCH|RLEAS ON|STEP ADV|SUST PED" },
    };

    // On a failure the list's name is printed with both strings, which are too long to tell apart
    // at a glance.
    for (const auto& c : cases)
        EXPECT_EQ (c.made, juce::String (c.expected)) << c.list;
}

// The mapping page finds a target's code by its label and stores labels in the preferences: every label is one of
// the instrument's eight-character texts, and neither a code nor a label stands twice.
TEST (ModulationDestinations, CvCodesAndLabelsAreUniqueAndLabelsEightCharactersLong)
{
    // insert returns false in second when the value is already there, which is how twins are
    // found. The labels are held as juce::String so that their characters are compared and not
    // their addresses.
    std::set<int> codes;
    std::set<juce::String> labels;

    for (const auto& d : md::destinations)
    {
        // A row without a code serves the numbered lists only. It must have no label and be in
        // neither target list, since the mapping page could offer its text but find no code for
        // it.
        if (d.cvCode < 0)
        {
            EXPECT_EQ (d.cvLabel, nullptr) << "a label without a code";
            EXPECT_FALSE (d.continuous || d.gate > 0) << "a target without a code";
            continue;
        }

        // Ends the test on a null label, because the next lines build strings from it.
        ASSERT_NE (d.cvLabel, nullptr) << "code " << d.cvCode;
        // The padding counts towards the eight: " SUB LEV" has one leading blank and "  SUB ON"
        // has two, and a stored label matches only with them.
        EXPECT_EQ (juce::String (d.cvLabel).length(), 8) << "code " << d.cvCode;
        EXPECT_TRUE (codes.insert (d.cvCode).second) << "code " << d.cvCode << " twice";
        EXPECT_TRUE (labels.insert (d.cvLabel).second) << d.cvLabel << " twice";
        // A coded row must be offered somewhere, as a CV target, a gate target or both; " OSC1 ON"
        // stands in both lists.
        EXPECT_TRUE (d.continuous || d.gate > 0) << "code " << d.cvCode << " is in no list";
    }
}

// The gate targets are placed by the table's column: the places run from 1 without a gap (a gap would leave an
// item without a text) and none is taken twice.
TEST (ModulationDestinations, GatePlacesRunFromOneWithoutAGapOrATwin)
{
    std::set<int> places;

    // A place of 0 or less means that the row is no gate target. Those above 0 decide the order of
    // gateInputTargets, whatever the order of the rows.
    for (const auto& d : md::destinations)
        if (d.gate > 0)
        {
            EXPECT_TRUE (places.insert (d.gate).second) << "place " << d.gate << " twice";
        }

    // Reading begin or rbegin of an empty set is undefined, so the test stops here if no row has a
    // place.
    ASSERT_FALSE (places.empty());
    EXPECT_EQ (*places.begin(), 1);
    // The set is sorted and free of repeats, so a lowest place of 1 and a highest equal to the
    // count leave no room for a gap. Places 1, 2 and 4 would fail: the highest is 4 but the count
    // is 3.
    EXPECT_EQ (*places.rbegin(), (int) places.size());

    // Looks at the finished list as well: a slot that no row filled would still be null.
    for (const auto* text : md::gateInputTargets.text)
        EXPECT_NE (text, nullptr);
}

// A numbered list's item id is its parameter's value + 1: no number stands twice, and each list ends at its
// parameter's highest value, so every item can be chosen and every value the instrument sends can be shown.
TEST (ModulationDestinations, NumberedListsEndAtTheirParametersHighestValue)
{
    // A row has one number for all the numbered lists, so checking the table once covers each of
    // them. Rows in none of these lists have no number above 0.
    std::set<int> numbers;

    for (const auto& d : md::destinations)
        if (d.number > 0)
        {
            EXPECT_TRUE (numbers.insert (d.number).second) << "number " << d.number << " twice";
        }

    const auto& rows = ParameterRows::get();
    // Goes from the description to the row and its max. An unknown description gives -1, which
    // makes the expected last id 0; no list ends there, so a renamed parameter fails the test
    // instead of slipping through.
    auto highestValue = [&rows] (const char* description)
    {
        const auto* row = rows.find (rows.findByDescription (description));
        return row != nullptr ? (int) row->max : -1;
    };

    struct Case
    {
        const char* parameter;
        int lastId;
    };

    // Both Pgm Dest parameters share one list, which ends at id 94 for a highest value of 93. The
    // two sequencer lists word the same parameter differently, so both must end at 95 for a
    // highest value of 94. Only the last item is compared, as gaps further up are allowed.
    const Case cases[] = {
        { "Mod1 Pgm Dest", md::programList.item[std::size (md::programList.item) - 1].id },
        { "Mod2 Pgm Dest", md::programList.item[std::size (md::programList.item) - 1].id },
        { "Seq Mod Dest", md::sequencerList.item[std::size (md::sequencerList.item) - 1].id },
        { "Seq Mod Dest", md::sequencerPageList.item[std::size (md::sequencerPageList.item) - 1].id },
    };

    for (const auto& c : cases)
        EXPECT_EQ (c.lastId, highestValue (c.parameter) + 1) << c.parameter;
}
