// The extended page inside the editor: the looks its controls take from their sizes, its refresh through the
// editor's change poll, and its picture. The page's own behaviours are tested without a window in
// tests/pages-main/ExtendedPageTests.cpp.
#include "ChoiceWidget.h"
#include "ComboboxQuartzMonoFont.h"
#include "ControlRoads.h"
#include "EditorFixture.h"
#include "InstrumentProtocol.h"
#include "Knob_small_280_LookAndFeel.h"
#include "PanelExtendedLayout.h"
#include "Pushbutton_rectangle_LookAndFeel.h"
#include "SetupSliderThumbLookAndFeel.h"
#include "Wheel_LookAndFeel.h"

using namespace dizoda;
using namespace dizoda::test;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
namespace layout = panel_extended_layout;

PanelExtended& pageOf (juce::Component& control)
{
    return *dynamic_cast<PanelExtended*> (control.getParentComponent());
}

// The choice widgets of this page step through their two values with their push button.
ControlRoad choiceWidgetRoad()
{
    return { [] (juce::Component& c, float target) {
                auto& widget = dynamic_cast<ChoiceWidget&> (c);
                if ((widget.getValue() >= 0.5) == (target >= 0.5f))
                    return;
                auto& processor = *pageOf (c).processor;
                const int index = processor.getParameterIDFromName (c.getName());
                widget.buttonClicked (widget.nextButton.get());
                pumpUntil ([&] { return processor.getParameter (index) == target; }, 3000);
            },
             [] (juce::Component& c) { return (float) dynamic_cast<juce::Slider&> (c).getValue(); } };
}

// The pitch wheel is moved by a drag, which springs back to the centre; it shows the instrument's last pitch
// bend, not its parameter, so the walk reads the parameter it stores (the wheel's own position against the
// instrument's bends is tested with the page).
const ControlRoadRegistrar pitchWheelRoad (
    "p_Pitch_Wheel",
    { [] (juce::Component& c, float target) {
         auto& wheel = dynamic_cast<juce::Slider&> (c);
         auto& page = pageOf (c);
         page.sliderDragStarted (&wheel);
         wheel.setValue (target * 16383.0, juce::sendNotificationSync);
         page.sliderDragEnded (&wheel);
     },
      [] (juce::Component& c) { return pageOf (c).processor->getParameter (0); } });

const ControlRoadRegistrar fEgAttackCurveRoad ("p_F_EG_Attk_Exp", choiceWidgetRoad());
const ControlRoadRegistrar aEgAttackCurveRoad ("p_A_EG_Attk_Exp", choiceWidgetRoad());
const ControlRoadRegistrar arpBfModeRoad ("p_Arp_BF_Mode", choiceWidgetRoad());

template <typename Look>
bool hasLook (juce::Component& c)
{
    return dynamic_cast<Look*> (&c.getLookAndFeel()) != nullptr;
}

// Opens the editor with its timers stopped, so the test drives the change poll itself, and lets the instrument's
// answers to the requests sent at opening (the edit buffer, the settings) arrive.
PanelExtended& openQuietly (EditorRig& rig)
{
    auto& editor = rig.openEditor();
    // Stopped before anything can tick: the current-NRPN request of the first ticks would be answered in the
    // middle of the NRPN a test has the instrument send.
    editor.stopTimer (PluginAudioProcessorEditor::startupTimer);
    editor.stopTimer (PluginAudioProcessorEditor::recallTimer);
    editor.startupTick = 8;
    rig.settle();
    // Likewise the setup page's globals request, which the instance becoming the active one starts at 20 ms.
    editor.panelSetup->stopTimer (PanelSetup::globalsRequestTimer);
    rig.settle();
    return *editor.panelExtended;
}
} // namespace

TEST (ExtendedPageInEditor, EveryControlHasTheSizeThatSelectsItsLook)
{
    EditorRig rig;
    auto& page = openQuietly (rig);

    for (const auto& c : layout::controls)
    {
        if (c.kind == layout::Kind::valuePopup)
            continue;
        SCOPED_TRACE (c.name);
        auto& control = *page.findControl (c.name);

        switch (c.kind)
        {
            case layout::Kind::knob: EXPECT_TRUE (hasLook<Knob_small_280_LookAndFeel> (control)); break;
            case layout::Kind::wheel: EXPECT_TRUE (hasLook<Wheel_LookAndFeel> (control)); break;
            case layout::Kind::toggle: EXPECT_TRUE (hasLook<Pushbutton_rectangle_LookAndFeel> (control)); break;
            case layout::Kind::list: EXPECT_TRUE (hasLook<ComboboxQuartzMonoFont> (control)); break;
            case layout::Kind::modAmount:
            case layout::Kind::swing:
            case layout::Kind::attackCurve:
            case layout::Kind::bfMode: EXPECT_TRUE (hasLook<SetupSliderThumbLookAndFeel> (control)); break;
            case layout::Kind::valuePopup: break;
        }
    }

    // Below the page: the sliders take the thumb look, the 36 x 24 buttons the push-button look, the small
    // release switch and the label keep the default.
    for (const auto& o : layout::offPage)
    {
        SCOPED_TRACE (o.name);
        auto& control = *page.findControl (o.name);
        if (dynamic_cast<juce::Slider*> (&control) != nullptr)
            EXPECT_TRUE (hasLook<SetupSliderThumbLookAndFeel> (control));
        else if (o.bounds.w == 36)
            EXPECT_TRUE (hasLook<Pushbutton_rectangle_LookAndFeel> (control));
        else
            EXPECT_FALSE (hasLook<Pushbutton_rectangle_LookAndFeel> (control));
    }
}

TEST (ExtendedPageInEditor, FollowsTheInstrumentThroughTheChangePollAndDrawsItsPicture)
{
    EditorRig rig;
    auto& page = openQuietly (rig);
    auto& division = dynamic_cast<juce::ComboBox&> (*page.findControl ("p_LFO1_Clk_Div"));
    auto& delay = dynamic_cast<juce::Slider&> (*page.findControl ("p_F_EG_Delay"));

    // A division and a knob turned on the instrument, then a pitch bend.
    const auto divisionData = protocol::dataForStepped (rig.processor().parametersManager, 26, 14.0f / 20.0f, false);
    const auto delayData = protocol::dataFor14Bits (5120.0f / 16383.0f);
    rig.instrument().turnKnobNrpn (3, 43, divisionData.msb, divisionData.lsb); // "p_LFO1_Clk_Div" to 14: "1/16."
    rig.instrument().turnKnobNrpn (3, 125, delayData.msb, delayData.lsb); // "p_F_EG_Delay" to 5120
    rig.instrument().sendPitchWheel (2000);
    ASSERT_TRUE (pumpUntil ([&] { return rig.processor().pitchWheel.load() == 2000 && rig.processor().parametersManager.getValue (108) == 5120.0f; }));
    const auto before = rig.instrument().getReceived().size();
    rig.fireTimer (PluginAudioProcessorEditor::startupTimer);

    EXPECT_EQ (division.getText(), "1/16.");
    EXPECT_EQ (delay.getValue(), 5120.0);
    EXPECT_EQ (dynamic_cast<juce::Slider&> (*page.findControl ("p_Pitch_Wheel")).getValue(), 2000.0);
    rig.settle();
    EXPECT_EQ (rig.instrument().getReceived().size(), before); // the refresh sends nothing

    const auto file = rig.screenshotShowing ("extended-page", *rig.editor()->panelExtended, 40);
    EXPECT_TRUE (file.existsAsFile());
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
