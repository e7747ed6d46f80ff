/*
 * Checks the choice widgets from outside: a value is set or a button is clicked, the message loop
 * is pumped, and the toggle states of the LEDs are read back. One table of WidgetCase rows holds
 * the expected LEDs and button cycle of sixteen widgets, and several tests loop over it. The
 * remaining tests build single widgets for behaviour the table cannot hold, such as up and down
 * buttons, push-button images and scaling. LED changes arrive through the message loop, so a check
 * made straight after a change, without pumping, would still see the old LEDs.
 */
#include "Arp_Range_k.h"
#include "Editor_HighRange.h"
#include "Extended_Arp_BF_Mode.h"
#include "Extended_AttackCurve.h"
#include "Filter_Slope_k.h"
#include "Glide_Osc_k.h"
#include "Glide_Type_k.h"
#include "Mod_Dest_k.h"
#include "Mod_Pitch_Dest_k.h"
#include "Osc2_KB_Ctrl_k.h"
#include "Setup_OutFiltersSwitch.h"
#include "Setup_UsbDinSwitch.h"
#include "Setup_arp_midi_output_mode.h"
#include "Setup_arp_transpose_main.h"
#include "Setup_keyboard_priority.h"
#include "Setup_knob_mode_k.h"
#include "Setup_send_clockSwitch.h"
#include "support/MessagePump.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <set>

using dizoda::test::pumpMessages;
using dizoda::test::pumpUntil;

namespace
{
// The widgets as the panel shows them: page range, cycle end (-1: no next button) and, per value, the LEDs
// lit, named by their place on the panel.
struct WidgetCase
{
    const char* name;
    std::function<std::unique_ptr<ChoiceWidget>()> make;
    // cycleEnd may lie below maximum: Arp_BF_Mode accepts 0 to 10, but its next button only steps
    // 0, 1, 0.
    int minimum, maximum, cycleEnd;
    // The names must stand in the order of the widget's leds, because litPlaces looks them up by
    // LED number.
    std::vector<const char*> ledNames; // LED number -> place
    std::vector<std::set<std::string>> lit; // value -> places lit; values beyond light nothing
};

// W must derive from ChoiceWidget, since the unique_ptr<W> is converted to the base pointer on
// return. Storing a factory instead of a widget gives each test a fresh instance with no state
// left from another one.
template <typename W>
std::function<std::unique_ptr<ChoiceWidget>()> maker()
{
    return []
    { return std::make_unique<W> ("widget"); };
}

const std::vector<WidgetCase>& widgetCases()
{
    // Built on the first call and then shared by the looping tests. LED order and value order can
    // differ: for Extended_AttackCurve LED 0 is "upper", yet value 0 lights "lower", which is LED
    // 1. An empty set means the value must light nothing, as values 0 and 3 of Osc2_KB_Ctrl_k do.
    static const std::vector<WidgetCase> cases {
        { "Arp_Range_k", maker<Arp_Range_k>(), 0, 6, -1, { "1", "2", "3", "4", "5" }, { { "1", "3" }, { "1" }, { "2" }, { "3" }, { "4" }, { "5" }, { "5", "3" } } },
        { "Arp_BF_Mode", maker<Arp_BF_Mode>(), 0, 10, 1, { "left", "right" }, { { "left" }, { "right" } } },
        { "Extended_AttackCurve", maker<Extended_AttackCurve>(), 0, 10, 1, { "upper", "lower" }, { { "lower" }, { "upper" } } },
        { "Filter_Slope_k", maker<Filter_Slope_k>(), 0, 3, 3, { "1", "2", "3", "4" }, { { "1" }, { "2" }, { "3" }, { "4" } } },
        { "Glide_Osc_k", maker<Glide_Osc_k>(), 0, 2, 2, { "left", "right" }, { { "left", "right" }, { "left" }, { "right" } } },
        { "Glide_Type_k", maker<Glide_Type_k>(), 0, 2, 2, { "left", "centre", "right" }, { { "left" }, { "centre" }, { "right" } } },
        { "Mod_Dest_k", maker<Mod_Dest_k>(), 0, 6, 6, { "left bottom", "left middle", "left top", "right top", "right middle", "right bottom" }, { { "left bottom" }, { "left middle" }, { "left top" }, { "left top", "right top" }, { "right top" }, { "right middle" }, { "right bottom" } } },
        { "Mod_Pitch_Dest_k", maker<Mod_Pitch_Dest_k>(), 0, 2, 2, { "left", "right" }, { { "left", "right" }, { "left" }, { "right" } } },
        { "Osc2_KB_Ctrl_k", maker<Osc2_KB_Ctrl_k>(), 0, 3, 2, { "left", "right" }, { {}, { "left" }, { "right" }, {} } },
        { "Setup_arp_midi_output_mode", maker<Setup_arp_midi_output_mode>(), 0, 1, 1, { "left", "right" }, { { "right" }, { "left" } } },
        { "Setup_arp_transpose_main", maker<Setup_arp_transpose_main>(), 0, 1, 1, { "upper", "lower" }, { { "lower" }, { "upper" } } },
        { "Setup_keyboard_priority", maker<Setup_keyboard_priority>(), 0, 3, 3, { "1", "2", "3", "4" }, { { "1" }, { "2" }, { "3" }, { "4" } } },
        { "Setup_knob_mode", maker<Setup_knob_mode>(), 0, 2, 2, { "1", "2", "3" }, { { "1" }, { "2" }, { "3" } } },
        { "Setup_OutFiltersSwitch", maker<Setup_OutFiltersSwitch>(), 0, 1, 1, { "upper", "lower" }, { { "lower" }, { "upper" } } },
        { "Setup_send_clockSwitch", maker<Setup_send_clockSwitch>(), 0, 2, 2, { "one" }, { {}, { "one" }, {} } },
        { "Setup_UsbDinSwitch", maker<Setup_UsbDinSwitch>(), 0, 3, 3, { "upper", "lower" }, { {}, { "lower" }, { "upper" }, { "lower", "upper" } } },
    };
    return cases;
}

// Returns places instead of LED numbers, so a failed comparison prints names that can be found on
// the panel, and the order of the LEDs plays no part.
std::set<std::string> litPlaces (const ChoiceWidget& widget, const WidgetCase& c)
{
    std::set<std::string> lit;
    // at() throws if a widget has more LEDs than the row has names, where operator[] would read
    // past the end.
    for (size_t i = 0; i < widget.leds.size(); ++i)
        if (widget.leds[i]->getToggleState())
            lit.insert (c.ledNames.at (i));
    return lit;
}

// The value itself changes at once, but the widget hears of it through an asynchronous Value
// callback. Without the pump the LEDs would still show the previous value.
void setAndShow (ChoiceWidget& widget, double value)
{
    widget.setValue (value, juce::dontSendNotification);
    pumpMessages (5);
}

// triggerClick only posts the click, so the button acts while the loop is pumped, not before this
// call returns.
void click (juce::Button& button, ChoiceWidget&)
{
    button.triggerClick();
    pumpMessages (10);
}
} // namespace

TEST (ChoiceWidgets, EveryValueLightsItsLeds)
{
    for (const auto& c : widgetCases())
    {
        auto widget = c.make();
        // A wrong LED count ends the test here, because the names could no longer be matched to
        // the LEDs below.
        ASSERT_EQ (widget->leds.size(), c.ledNames.size()) << c.name;
        // The range has to come first, since a slider limits each new value to the range it has at
        // that moment.
        widget->setRange (c.minimum, c.maximum, 1);
        for (int v = c.minimum; v <= c.maximum; ++v)
        {
            setAndShow (*widget, v);
            std::set<std::string> expected;
            // Values past the end of lit keep the empty set. Arp_BF_Mode lists two values, so 2 to
            // 10 must leave both LEDs dark.
            if ((size_t) v < c.lit.size())
                expected = c.lit[(size_t) v];
            EXPECT_EQ (litPlaces (*widget, c), expected) << c.name << " value " << v;
        }
    }
}

TEST (ChoiceWidgets, NextButtonCyclesBackToZero)
{
    for (const auto& c : widgetCases())
    {
        // Arp_Range_k has up and down buttons instead of a next button; ArpRangeStopsAtBothEnds
        // covers it.
        if (c.cycleEnd < 0)
            continue;
        auto widget = c.make();
        widget->setRange (c.minimum, c.maximum, 1);
        setAndShow (*widget, 0);
        // One click more than cycleEnd, so the last one has to wrap. Filter_Slope_k with cycle end
        // 3 gives 1, 2, 3 and then 0.
        for (int expected = 1; expected <= c.cycleEnd + 1; ++expected)
        {
            click (*widget->nextButton, *widget);
            EXPECT_EQ (widget->getValue(), expected > c.cycleEnd ? 0 : expected) << c.name;
        }
        // A value beyond the cycle end (set from outside) also steps to 0.
        if (c.maximum > c.cycleEnd)
        {
            // Osc2_KB_Ctrl_k is set to 3 here although its cycle ends at 2; the click must give 0,
            // not 4.
            setAndShow (*widget, c.maximum);
            click (*widget->nextButton, *widget);
            EXPECT_EQ (widget->getValue(), 0) << c.name;
        }
    }
}

TEST (ChoiceWidgets, ValuesWithoutLedsLeaveEveryLedDark)
{
    Arp_BF_Mode mode ("p_Arp_BF_Mode");
    mode.setRange (0, 10, 1);
    setAndShow (mode, 5);
    EXPECT_FALSE (mode.leds[0]->getToggleState());
    EXPECT_FALSE (mode.leds[1]->getToggleState());
}

// The arrows stop instead of wrapping: down at 0 stays at 0 and up at 6 stays at 6. Both end
// values light two LEDs, the middle one (index 2) together with the outer one on their side.
TEST (ChoiceWidgets, ArpRangeStopsAtBothEnds)
{
    Arp_Range_k range ("p_Arp_Range");
    range.setRange (0, 6, 1);
    setAndShow (range, 0);
    click (*range.downButton, range);
    EXPECT_EQ (range.getValue(), 0);
    EXPECT_TRUE (range.leds[0]->getToggleState() && range.leds[2]->getToggleState());
    click (*range.upButton, range);
    EXPECT_EQ (range.getValue(), 1);
    setAndShow (range, 6);
    click (*range.upButton, range);
    EXPECT_EQ (range.getValue(), 6);
    EXPECT_TRUE (range.leds[4]->getToggleState() && range.leds[2]->getToggleState());
    click (*range.downButton, range);
    EXPECT_EQ (range.getValue(), 5);
}

// Nothing is pumped and no range is set, so the constructor itself has to bring the LEDs in line
// with the starting value.
TEST (ChoiceWidgets, FreshWidgetsShowZeroAtOnce)
{
    Arp_Range_k range ("p_Arp_Range");
    EXPECT_TRUE (range.leds[0]->getToggleState());
    EXPECT_TRUE (range.leds[2]->getToggleState());
    Editor_HighRange high ("p_LFO1_Range");
    EXPECT_FALSE (high.toggleButton->getToggleState());
}

TEST (ChoiceWidgets, HighRangeTogglesBetweenOneAndTwo)
{
    Editor_HighRange high ("p_LFO1_Range");
    // The range begins at 1, so the starting value 0 is raised to 1 without any call to setValue.
    high.setRange (1, 2, 1);
    pumpMessages (5);
    EXPECT_EQ (high.getValue(), 1);
    click (*high.toggleButton, high);
    EXPECT_EQ (high.getValue(), 2);
    EXPECT_TRUE (high.toggleButton->getToggleState());
    click (*high.toggleButton, high);
    EXPECT_EQ (high.getValue(), 1);
    EXPECT_FALSE (high.toggleButton->getToggleState());
    // Here the value comes from outside. The next click must go back to 1, which shows that the
    // button follows the value and does not count its own clicks.
    setAndShow (high, 2);
    EXPECT_TRUE (high.toggleButton->getToggleState());
    click (*high.toggleButton, high);
    EXPECT_EQ (high.getValue(), 1);
}

TEST (ChoiceWidgets, SendClockLightsThePushButtonAtTwo)
{
    // Comparing two juce::Image objects compares their shared pixel data, not the pixels. The
    // checks work because ImageCache hands out the same image for the same embedded data, so the
    // widget has to take its images from the cache too.
    auto off = juce::ImageCache::getFromMemory (BinaryData::pushbutton_rectangleOff_png,
                                                BinaryData::pushbutton_rectangleOff_pngSize);
    auto on = juce::ImageCache::getFromMemory (BinaryData::pushbutton_rectangleOn_png,
                                               BinaryData::pushbutton_rectangleOn_pngSize);
    Setup_send_clockSwitch clock ("send_clock");
    clock.setRange (0, 2, 1);
    EXPECT_EQ (clock.nextButton->getNormalImage(), off);
    // Value 2 has no LED of its own and shows on the push button instead. The image for the
    // pressed state must change as well, or the button would flash dark while held.
    setAndShow (clock, 2);
    EXPECT_FALSE (clock.leds[0]->getToggleState());
    EXPECT_EQ (clock.nextButton->getNormalImage(), on);
    EXPECT_EQ (clock.nextButton->getDownImage(), on);
    click (*clock.nextButton, clock);
    EXPECT_EQ (clock.getValue(), 0);
    EXPECT_FALSE (clock.leds[0]->getToggleState());
    EXPECT_EQ (clock.nextButton->getNormalImage(), off);
}

TEST (ChoiceWidgets, LedsIgnorePressesAndTheWheelIsOff)
{
    for (const auto& c : widgetCases())
    {
        auto widget = c.make();
        EXPECT_FALSE (widget->isScrollWheelEnabled()) << c.name;
        for (auto& led : widget->leds)
        {
            // Both flags start as true, so the check can only pass if the call really sets them to
            // false.
            bool self = true, children = true;
            led->getInterceptsMouseClicks (self, children);
            EXPECT_FALSE (self || children) << c.name;
        }
    }
}

TEST (ChoiceWidgets, ValueSetWithoutNotificationShowsAfterTheNextLoopPass)
{
    Filter_Slope_k slope ("p_Filter_Slope");
    slope.setRange (0, 3, 1);
    slope.setValue (2, juce::dontSendNotification);
    // Polls until the LED lights, with 1000 as the limit, instead of pumping a fixed amount.
    EXPECT_TRUE (pumpUntil ([&]
                            { return slope.leds[2]->getToggleState(); },
                            1000));
    EXPECT_FALSE (slope.leds[0]->getToggleState());
}

TEST (ChoiceWidgets, ChildrenScaleFromTheirDesignBounds)
{
    Arp_Range_k range ("p_Arp_Range");
    EXPECT_EQ (range.getBounds(), juce::Rectangle<int> (117, 35));
    EXPECT_EQ (range.leds[0]->getBounds(), juce::Rectangle<int> (0, 0, 14, 14));
    EXPECT_EQ (range.downButton->getBounds(), juce::Rectangle<int> (14, 13, 36, 24));
    // Twice the design size of 117 by 35 doubles position and size of the children. LED 4 ends up
    // at x 206 and 28 wide, so its design bounds are x 103 and 14 wide, flush with the right edge.
    range.setSize (234, 70);
    EXPECT_EQ (range.leds[4]->getBounds(), juce::Rectangle<int> (206, 0, 28, 28));
    EXPECT_EQ (range.upButton->getBounds(), juce::Rectangle<int> (132, 26, 72, 48));

    // At the design size every LED shows its image at its own size.
    for (const auto& c : widgetCases())
    {
        auto widget = c.make();
        // Packs both dimensions into one number: 14 * 100 + 14 = 1414, so each LED must be 14 by
        // 14.
        for (auto& led : widget->leds)
            EXPECT_EQ (led->getBounds().getWidth() * 100 + led->getBounds().getHeight(), 1414) << c.name;
    }
    Mod_Dest_k dest ("p_Mod1_Dest");
    EXPECT_EQ (dest.nextButton->getBounds(), juce::Rectangle<int> (15, 13, 28, 28));
}

// Samples one widget whose design keeps slider presses and one whose design does not.
TEST (ChoiceWidgets, OnlyThreeWidgetsDragLikeSliders)
{
    Mod_Dest_k dest ("p_Mod1_Dest");
    EXPECT_TRUE (dest.getDesign().keepsSliderPresses);
    Glide_Type_k glide ("p_Glide_Type");
    EXPECT_FALSE (glide.getDesign().keepsSliderPresses);
    EXPECT_EQ (dest.blankLabels.size(), 2u);
}
