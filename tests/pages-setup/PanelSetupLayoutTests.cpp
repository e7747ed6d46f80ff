// The setup page's layout table: the rectangles its proportions give at the design size, and the marks printed
// beside the choice widgets' lights, which must sit where the widgets put their lights.
#include "PanelSetupLayout.h"
#include "Setup_OutFiltersSwitch.h"
#include "Setup_UsbDinSwitch.h"
#include "Setup_arp_midi_output_mode.h"
#include "Setup_arp_transpose_main.h"
#include "Setup_keyboard_priority.h"
#include "Setup_knob_mode_k.h"
#include "Setup_send_clockSwitch.h"

#include <gtest/gtest.h>

namespace layout = dizoda::setup_layout;

// Turns each control's proportions into pixels through boundsAt and compares the result with a
// fixed rectangle. A change to a proportion that moves a rounded edge needs the matching row
// changed too.
TEST (PanelSetupLayout, ProportionsGiveTheDesignRectangles)
{
    // Rows stand in the same order as layout::controls, because the loop pairs the two by index
    // and uses the name only as a check.
    struct Expected
    {
        const char* member;
        // Whole pixels on the page, after boundsAt has turned the proportions into integers.
        int x, y, w, h;
    };

    // The page at 1440 x 328, as drawn on the design.
    const Expected expected[] = {
        { "send_clock", 1281, 222, 37, 38 }, { "arp_midi_output_mode", 631, 222, 42, 38 },
        { "editorVersionLabel", 763, 281, 92, 14 }, { "midiOutputCombo", 765, 87, 181, 20 },
        { "midiInputCombo", 765, 30, 181, 20 }, { "firmwareLabel", 850, 281, 102, 14 },
        { "EchoMIDIFromHost", 882, 236, 65, 20 }, { "knobBehaviorCombo", 765, 236, 107, 20 },
        { "restoreDefaultButton", 44, 239, 36, 24 }, { "noteCalibrationButton", 157, 239, 36, 24 },
        { "tune_pot_edit", 401, 43, 36, 24 }, { "load_preset_modwheel", 401, 95, 36, 24 },
        { "menu_wrap", 401, 147, 36, 24 }, { "midi_out_keys", 1282, 43, 36, 24 },
        { "midi_out_wheels", 1282, 95, 36, 24 }, { "midi_out_panel", 1282, 148, 36, 24 },
        { "seq_latch_restart", 699, 60, 36, 24 }, { "seq_delay_pgm_chg", 699, 120, 36, 24 },
        { "arp_phase_mode", 699, 236, 36, 24 }, { "program_change_Rx", 1211, 236, 36, 24 },
        { "program_change_Tx", 1160, 236, 36, 24 }, { "local_ctl_panel", 527, 147, 36, 24 },
        { "local_ctl_wheels", 527, 94, 36, 24 }, { "local_ctl_keys", 527, 43, 36, 24 },
        { "send_start_stop", 1330, 236, 36, 24 }, { "follow_spp", 1378, 236, 36, 24 },
        { "lcd_contrast", 255, 220, 324, 25 }, { "led_brightness", 255, 270, 324, 25 },
        { "keyboard_priority", 29, 85, 49, 86 }, { "knob_mode", 125, 101, 49, 70 },
        { "arp_transpose_main", 621, 30, 49, 54 }, { "MidiPathDINMerge", 990, 206, 36, 53 },
        { "MidiPathUSBMerge", 1090, 207, 36, 53 }, { "MidiPathOut", 1090, 120, 36, 53 },
        { "MidiPathIn", 1090, 31, 36, 53 }, { "midi_out_cc14b", 1353, 38, 37, 54 },
        { "midi_out_nrpn", 1353, 118, 37, 54 }, { "step_display_chase", 633, 120, 36, 24 },
        { "poly_voice_number", 1172, 58, 67, 20 }, { "poly_voice_max", 1172, 148, 67, 20 },
        { "midi_channel_in", 976, 58, 67, 20 }, { "midi_channel_out", 976, 148, 67, 20 },
        { "tuning_scale", 27, 30, 70, 20 }, { "pressure_min", 243, 44, 63, 20 },
        { "pressure_max", 243, 96, 63, 20 }, { "pressure_slew", 243, 147, 63, 20 },
        { "pitch_variance_int", 117, 31, 73, 20 }, { "kbControllerCombo", 765, 147, 181, 20 },
        { "pressureMinUpButton", 310, 42, 11, 11 }, { "pressureMinDownButton", 310, 56, 11, 11 },
        { "pressureMaxUpButton", 310, 95, 11, 11 }, { "pressureMaxDownButton", 310, 109, 11, 11 },
        { "pressureSlewUpButton", 310, 146, 11, 11 }, { "pressureSlewDownButton", 310, 160, 11, 11 },
    };

    // The loop below indexes both arrays up to numControls, so a count that differs must end the
    // test first. A control added to the layout needs a row at the same position here.
    ASSERT_EQ ((int) std::size (expected), layout::numControls);

    for (int i = 0; i < layout::numControls; ++i)
    {
        const auto& e = expected[i];
        // A missing or swapped row would pair the later controls with the wrong rectangles, so the
        // test stops at the first wrong name instead of reporting every row after it. Both names
        // are plain character pointers, hence the comparison by content.
        ASSERT_STREQ (layout::controls[i].member, e.member) << "creation order at " << i;
        EXPECT_EQ (layout::boundsAt (layout::controls[i], 1440, 328), juce::Rectangle<int> (e.x, e.y, e.w, e.h)) << e.member;
    }
}

// For each mark the test finds the control, takes the design of its widget class and lays the
// children out at the control's size. The mark must then equal the rectangle of a light, of all
// lights together, or of the push button. These rectangles are relative to the widget, since
// childBounds receives only its width and height.
TEST (PanelSetupLayout, MarksSitOnTheLightsOfTheirWidget)
{
    // Maps a control's member name to the class that draws it. Several members share one class, so
    // two of the tests go by prefix.
    auto designOf = [] (const juce::String& member) -> ChoiceWidget::Design
    {
        if (member == "send_clock") return Setup_send_clockSwitch::makeDesign();
        if (member == "arp_midi_output_mode") return Setup_arp_midi_output_mode::makeDesign();
        if (member == "keyboard_priority") return Setup_keyboard_priority::makeDesign();
        if (member == "knob_mode") return Setup_knob_mode::makeDesign();
        if (member == "arp_transpose_main") return Setup_arp_transpose_main::makeDesign();
        if (member.startsWith ("MidiPath")) return Setup_UsbDinSwitch::makeDesign();
        // Names such as midi_out_keys carry this prefix too. The loop asserts the control's kind
        // before it calls designOf, so a member of another kind does not get this far.
        if (member.startsWith ("midi_out_")) return Setup_OutFiltersSwitch::makeDesign();
        // A fatal assertion cannot be used in a lambda that returns a value, so the failure is
        // recorded and an empty design goes back.
        ADD_FAILURE() << "no widget for " << member;
        return {};
    };

    for (const auto& mark : layout::marks)
    {
        // A name that is not in the table gives a negative index, which must be caught before it
        // is used on controls.
        const int index = layout::indexOf (mark.member);
        ASSERT_GE (index, 0) << mark.member;
        ASSERT_EQ (layout::controls[index].kind, layout::Kind::choiceWidget) << mark.member;

        // Marks are stored in whole pixels for the design size, so the widget has to be laid out
        // at that same page size for the two to be comparable.
        const auto bounds = layout::boundsAt (layout::controls[index], 1440, 328);
        const auto design = designOf (mark.member);
        // The single lights are kept for text marks, which name one light each, while the union
        // serves the bracket.
        std::vector<juce::Rectangle<int>> leds;
        juce::Rectangle<int> lights, button;

        for (const auto& child : design.children)
        {
            const auto r = ChoiceWidget::childBounds (design, child, bounds.getWidth(), bounds.getHeight());
            if (child.part == ChoiceWidget::Part::led)
            {
                leds.push_back (r);
                // The union also covers the gap between lights: one from y 0 to 10 and another
                // from 20 to 30 would give 0 to 30.
                lights = lights.isEmpty() ? r : lights.getUnion (r);
            }
            else if (child.part == ChoiceWidget::Part::nextButton)
                button = r;
        }

        const juce::Rectangle<int> marked (mark.x, mark.y, mark.w, mark.h);
        // The last branch takes any kind that is neither text nor bracket, so a kind added later
        // would be compared with the push button until it gets its own branch.
        if (mark.kind == layout::MarkKind::text)
            EXPECT_NE (std::find (leds.begin(), leds.end(), marked), leds.end()) << mark.member << " " << mark.text << " is not on a light";
        else if (mark.kind == layout::MarkKind::bracket)
            EXPECT_EQ (marked, lights) << mark.member << ": the bracket spans both lights";
        else
            EXPECT_EQ (marked, button) << mark.member << ": the sign marks the push button";
    }
}
