// The sound pages' shared road between controls and parameters, on a small page bound to a real processor with the
// simulated instrument behind its ports.
#include "BindingFixture.h"

#include "AutomationTimers.h"
#include "ParameterRows.h"

using namespace dizoda;
using namespace dizoda::test;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// Positions in the processor's parameter list; the host's gesture record names them, as in "begin
// 98" for filterCutoff.
constexpr int filterCutoff = 98, lfo1Rate = 22, osc1Octave = 78, osc1On = 89, arpClkDiv = 12, glideTime = 16;

// Sets a parameter the way the instrument would (stored, nothing sent or told) and forgets what that produced.
void storeQuietly (Link& link, int index, float native)
{
    // Takes native units, such as 0 to 16383 for the cutoff, and leaves the recordings as they
    // are; forgetTraffic empties those.
    link.processor->parametersManager.setValue (index, native);
}

// Settling comes first, so that messages still under way land before the records are emptied and
// do not count against the step under test.
void forgetTraffic (Link& link)
{
    link.settle();
    link.instrument->clearReceived();
    link.host_.clear();
}
} // namespace

TEST (SoundPageBinding, AKnobTurnedOnScreenReachesTheHostAndTheInstrument)
{
    Link link;
    TestPage page (*link.processor, SoundPageBinding::mainPanel());
    forgetTraffic (link);

    // A synchronous notification runs the page's listener before setValue returns, so the host's
    // record can be read without pumping messages.
    page.cutoff->setValue (12000, juce::sendNotificationSync);

    const auto changes = link.host_.changesOf (filterCutoff);
    ASSERT_EQ (changes.size(), 1u);
    // The host hears the 0..1 scale: 12000 of 16383 is about 0.7325.
    EXPECT_FLOAT_EQ (changes[0].second, 12000.0f / 16383.0f);
    EXPECT_EQ (link.host_.getGestures(), juce::StringArray ({ "begin 98" }));

    link.settle();
    ASSERT_EQ (link.receivedBytes().size(), 1u);
    EXPECT_EQ (link.receivedBytes()[0], hexBytes ("F0 04 0C 37 01 03 73 5D 60 F7")); // 12000 = 93 * 128 + 96

    // The gesture stays open while the knob moves, and closes 750 ms after the last movement: each move winds the
    // parameter's gesture timer up again (its length is read, not measured, so a loaded machine cannot fail it).
    page.cutoff->setValue (12001, juce::sendNotificationSync);
    auto& timers = *link.processor->automationTimers;
    EXPECT_TRUE (timers.isTimerRunning (filterCutoff));
    EXPECT_EQ (timers.getTimerInterval (filterCutoff), AutomationTimers::gestureMs);
    EXPECT_EQ (AutomationTimers::gestureMs, 750);
    EXPECT_EQ (link.host_.getGestures(), juce::StringArray ({ "begin 98" }));
    // The 3000 ms are an upper limit for the wait, well above the 750 ms of the gesture, so a slow
    // machine has room.
    ASSERT_TRUE (pumpUntil ([&] { return link.host_.getGestures().size() == 2; }, 3000));
    EXPECT_EQ (link.host_.getGestures(), juce::StringArray ({ "begin 98", "end 98" }));
    EXPECT_FALSE (timers.isTimerRunning (filterCutoff));
}

// Clicks the same button under four pairings of host kind and page. The gesture outlives the click
// in one of them, the main panel with HostKind::abletonLive; in the other three it closes with the
// click.
TEST (SoundPageBinding, ButtonGesturesByHostAndPage)
{
    struct Case
    {
        HostKind host;
        bool mainPanel;
        bool gestureStaysOpen; // the 750 ms gesture instead of begin, set, end at once
    };

    const Case cases[] = {
        { HostKind::other, true, false },
        { HostKind::abletonLive, true, true },
        { HostKind::abletonLive, false, false }, // the extended page never keeps it
        { HostKind::other, false, false },
    };

    for (const auto& c : cases)
    {
        Link link (c.host);
        TestPage page (*link.processor, c.mainPanel ? SoundPageBinding::mainPanel() : SoundPageBinding::extendedPage());
        // Off in the store matches the toggle state of a new button, so one click is a change to
        // 1.
        storeQuietly (link, osc1On, 0.0f);
        forgetTraffic (link);

        // triggerClick posts a message instead of calling the listener, so the change shows up
        // once the message loop has run.
        page.osc1On->triggerClick();
        pumpUntil ([&] { return ! link.host_.changesOf (osc1On).empty(); }, 2000);

        const auto changes = link.host_.changesOf (osc1On);
        ASSERT_EQ (changes.size(), 1u);
        EXPECT_EQ (changes[0].second, 1.0f);
        EXPECT_EQ (link.host_.getGestures(), c.gestureStaysOpen ? juce::StringArray ({ "begin 89" }) : juce::StringArray ({ "begin 89", "end 89" }));

        link.settle();
        ASSERT_EQ (link.receivedBytes().size(), 1u);
        // The two bytes before F7 are the value in seven-bit halves, high one first: 0 * 128 + 1
        // is on.
        EXPECT_EQ (link.receivedBytes()[0], hexBytes ("F0 04 0C 37 01 03 6A 00 01 F7"));

        if (c.gestureStaysOpen)
        {
            EXPECT_TRUE (pumpUntil ([&] { return link.host_.getGestures().size() == 2; }, 3000));
        }
    }
}

TEST (SoundPageBinding, AListChangeSendsItsItemAndHidesThePopup)
{
    Link link;
    TestPage page (*link.processor, SoundPageBinding::extendedPage());
    // Shown first, since a pop-up that starts hidden could not prove that the list change hides
    // it.
    page.valuePopup->setVisible (true);
    forgetTraffic (link);

    page.clockDivision->setSelectedId (11, juce::sendNotificationSync); // native 10

    const auto changes = link.host_.changesOf (arpClkDiv);
    ASSERT_EQ (changes.size(), 1u);
    // Id 11 is native 10, and 21 items span the steps 0 to 20, which puts it at 0.5.
    EXPECT_FLOAT_EQ (changes[0].second, 10.0f / 20.0f);
    EXPECT_FALSE (page.valuePopup->isVisible());
    link.settle();
    ASSERT_EQ (link.receivedBytes().size(), 1u);
    EXPECT_EQ (link.receivedBytes()[0], hexBytes ("F0 04 0C 37 01 03 1D 00 0A F7"));
}

TEST (SoundPageBinding, AControlNamedAfterNoParameterIsLeftAlone)
{
    Link link;
    TestPage page (*link.processor, SoundPageBinding::mainPanel());
    forgetTraffic (link);

    // The name finds no parameter index, so the value change ends in the binding with nothing told
    // to the host or sent.
    page.stray->setValue (7, juce::sendNotificationSync);
    page.binding.sliderDragStarted (*page.stray);

    EXPECT_TRUE (link.host_.changes.empty());
    EXPECT_TRUE (link.host_.getGestures().isEmpty());
    EXPECT_EQ (page.currentParamId, -1);
    EXPECT_TRUE (page.isDragging); // a drag is a drag, parameter or not
    link.settle();
    EXPECT_TRUE (link.receivedBytes().empty());
}

// Puts native values into the store, refreshes, and checks that the controls follow while the
// listeners, the host and the instrument hear nothing. A refresh that notified would send the
// instrument's own values back to it.
TEST (SoundPageBinding, ARefreshSetsEveryKindOfControlAndSendsNothing)
{
    struct Case
    {
        bool mainPanel;
        const char* knobBehavior;
        float cutoff, octave, button, list;
        juce::Slider::SliderStyle expectedKnobStyle;
        bool expectedButton;
        int expectedListId;
    };

    // The list id is the rounded value plus one: 10 gives 11, and 2.5 rounds to 2 and gives 3. A
    // main-panel button at 1.5 rounds to 2, which is not 0 and so counts as on. Knobs whose style
    // stays show the vertical drag that TestPage gave them.
    const Case cases[] = {
        { true, "Horizontal", 12000, 2, 1, 10, juce::Slider::RotaryHorizontalDrag, true, 11 },
        { true, "Rotary", 0, 0, 0.5f, 2.5f, juce::Slider::Rotary, false, 3 }, // halves to even: 0.5 off, 2.5 -> 2
        { true, "Vertical", 16383, 3, 1.5f, 2.0f, juce::Slider::RotaryVerticalDrag, true, 3 },
        { true, "Sideways", 5, 1, 0, 0, juce::Slider::RotaryVerticalDrag, false, 1 }, // unknown text: styles stay
        { true, "", 5, 1, 0, 0, juce::Slider::RotaryVerticalDrag, false, 1 },
        { false, "Horizontal", 100, 1, 0.5f, 20, juce::Slider::RotaryHorizontalDrag, true, 21 }, // extended: 0.5 on
    };

    for (const auto& c : cases)
    {
        Link link;
        TestPage page (*link.processor, c.mainPanel ? SoundPageBinding::mainPanel() : SoundPageBinding::extendedPage());
        link.processor->propertiesFile->setValue ("KnobBehavior", c.knobBehavior);
        storeQuietly (link, filterCutoff, c.cutoff);
        storeQuietly (link, osc1Octave, c.octave);
        storeQuietly (link, osc1On, c.button);
        storeQuietly (link, arpClkDiv, c.list);
        storeQuietly (link, glideTime, 4000);
        // Stale text on purpose: the refresh has to replace it with the current text of the
        // parameter the pop-up belongs to.
        page.valuePopup->setText ("old", filterCutoff);
        forgetTraffic (link);
        // Compared with the count after the refresh, so calls made while the page was set up do
        // not matter.
        const int changesBefore = page.valueChanges;

        page.binding.refreshControls();
        // Delivers notifications that are still queued; without it a late one would slip past the
        // checks below.
        drainMessages();

        const auto what = juce::String (c.knobBehavior) + " " + juce::String (c.button);
        EXPECT_EQ (page.cutoff->getValue(), c.cutoff) << what;
        EXPECT_EQ (page.octave->getValue(), c.octave) << what;
        EXPECT_EQ (page.osc1On->getToggleState(), c.expectedButton) << what;
        EXPECT_EQ (page.clockDivision->getSelectedId(), c.expectedListId) << what;
        EXPECT_EQ (page.cutoff->getSliderStyle(), c.expectedKnobStyle) << what;
        EXPECT_EQ (page.octave->getSliderStyle(), c.expectedKnobStyle) << what;
        EXPECT_EQ (page.linear->getSliderStyle(), juce::Slider::LinearHorizontal) << what; // linear sliders keep theirs
        EXPECT_EQ (page.linear->getValue(), 4000.0) << what;
        EXPECT_EQ (page.valuePopup->getLabel()->getText(), link.processor->getParameterText (filterCutoff)) << what;

        EXPECT_EQ (page.valueChanges, changesBefore) << what;
        EXPECT_TRUE (link.host_.changes.empty()) << what;
        EXPECT_TRUE (link.host_.getGestures().isEmpty()) << what;
        link.settle();
        EXPECT_TRUE (link.receivedBytes().empty()) << what;
    }
}

TEST (SoundPageBinding, ADragStartTellsTheHostOnceAndMovesAVisiblePopup)
{
    Link link;
    TestPage page (*link.processor, SoundPageBinding::mainPanel());
    storeQuietly (link, lfo1Rate, 9984);
    // Brings the knob to the stored 9984. The drag start then reports the value the store already
    // holds, which is why the host gets one change and the instrument none.
    page.binding.refreshControls();
    // Attached to another knob first, so that the move to lfoRate can be seen.
    page.valuePopup->showAt (page.cutoff, filterCutoff);
    forgetTraffic (link);

    page.binding.sliderDragStarted (*page.lfoRate);

    EXPECT_EQ (page.currentParamId, lfo1Rate);
    EXPECT_TRUE (page.isDragging);
    ASSERT_EQ (link.host_.changesOf (lfo1Rate).size(), 1u);
    EXPECT_EQ (link.host_.getGestures(), juce::StringArray ({ "begin 22" }));
    EXPECT_EQ (page.valuePopup->getAttachedComponent(), page.lfoRate);
    EXPECT_EQ (page.valuePopup->getParamId(), lfo1Rate);
    link.settle();
    EXPECT_TRUE (link.receivedBytes().empty()); // the stored value already is the knob's

    page.binding.sliderDragEnded (*page.lfoRate);
    EXPECT_FALSE (page.isDragging);

    // A hidden pop-up stays hidden.
    page.valuePopup->setVisible (false);
    page.binding.sliderDragStarted (*page.cutoff);
    EXPECT_FALSE (page.valuePopup->isVisible());
}

// The pages read Shift at different moments: the main panel at value changes, the extended page at
// drag start. Neither turns velocity mode off when Shift is let go; the end of a drag does.
TEST (SoundPageBinding, ShiftSwitchesToVelocityDraggingUntilTheNextDragEnds)
{
    for (const bool mainPanel : { true, false })
    {
        Link link;
        TestPage page (*link.processor, mainPanel ? SoundPageBinding::mainPanel() : SoundPageBinding::extendedPage());

        {
            // The inner block matters: its end destroys the object and releases Shift for the
            // steps that follow.
            const HeldKeys shift (juce::ModifierKeys::shiftModifier);
            page.cutoff->setValue (100, juce::sendNotificationSync); // main panel: read at every change
            EXPECT_EQ (page.cutoff->getVelocityBasedMode(), mainPanel);
            page.binding.sliderDragStarted (*page.lfoRate); // extended page: read at drag start
            EXPECT_TRUE (page.lfoRate->getVelocityBasedMode()); // on the main panel the drag start's own change reads it
        }

        page.cutoff->setValue (200, juce::sendNotificationSync); // Shift up: nothing switches it back
        EXPECT_EQ (page.cutoff->getVelocityBasedMode(), mainPanel);
        page.binding.sliderDragEnded (*page.cutoff);
        EXPECT_FALSE (page.cutoff->getVelocityBasedMode());
    }
}

//==============================================================================
// The typed value.
namespace
{
struct TypedCase
{
    const char* text;
    bool escape;
    float expectedNative; // the cutoff's native value afterwards
    bool sent;
};

// The knobs are direct children of the page, so the centre of their bounds is already in the page
// coordinates that openValueEditor takes.
void openEditorOn (TestPage& page, DizodaSlider& knob)
{
    page.binding.openValueEditor (knob.getBounds().getCentre());
}

void typeAndConfirm (TestPage& page, const juce::String& text)
{
    auto* label = page.valuePopup->getLabel();
    // A failed ASSERT leaves this helper but not the test that called it; it does keep a null
    // editor from being used below.
    ASSERT_NE (label->getCurrentTextEditor(), nullptr);
    label->getCurrentTextEditor()->setText (text, false);
    // The false keeps the typed text rather than discarding it, and the label then reports a
    // changed text to its listener, the page.
    label->hideEditor (false); // Return
}
} // namespace

TEST (SoundPageBinding, TypedValuesOnAFloatKnob)
{
    const TypedCase cases[] = {
        { "1e3", false, 1000, true },
        { "  12000 Hz", false, 12000, true },
        { "20000", false, 16383, true }, // beyond the range: its end
        { "-5", false, 0, true },
        { "abc", false, 500, false }, // not a number: nothing changes
        { "", false, 500, false },
        { "4000", true, 500, false }, // Escape
    };

    for (const auto& c : cases)
    {
        Link link;
        TestPage page (*link.processor, SoundPageBinding::mainPanel());
        // Sets the cutoff through the 0..1 scale to 500, the value that must survive where a case
        // sends nothing.
        link.processor->setParameter (filterCutoff, 500.0f / 16383.0f);
        page.binding.refreshControls();
        forgetTraffic (link);

        openEditorOn (page, *page.cutoff);
        ASSERT_TRUE (page.valuePopup->getLabel()->isBeingEdited()) << c.text;
        EXPECT_EQ (page.valuePopup->getLabel()->getText(), link.processor->getParameterText (filterCutoff));
        EXPECT_EQ (page.valuePopup->getAttachedComponent(), page.cutoff);
        EXPECT_EQ (page.currentParamId, filterCutoff);

        if (c.escape)
        {
            page.valuePopup->getLabel()->getCurrentTextEditor()->setText (c.text, false);
            EXPECT_TRUE (page.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        }
        else
        {
            typeAndConfirm (page, c.text);
        }

        EXPECT_FALSE (page.valuePopup->getLabel()->isBeingEdited()) << c.text;
        EXPECT_FALSE (page.valuePopup->isVisible()) << c.text;
        // Half a native step of tolerance absorbs the rounding of the way through the 0..1 floats.
        EXPECT_NEAR (link.processor->parametersManager.getValue (filterCutoff), c.expectedNative, 0.5f) << c.text;

        // A typed value is the user's change: the host hears it inside a gesture, the instrument gets it.
        EXPECT_EQ (link.host_.changesOf (filterCutoff).size(), c.sent ? 1u : 0u) << c.text;
        // The gesture is read right after the change, while it is still open, so no end entry is
        // expected.
        EXPECT_EQ (link.host_.getGestures(), c.sent ? juce::StringArray ({ "begin 98" }) : juce::StringArray()) << c.text;
        link.settle();
        EXPECT_EQ (link.receivedBytes().size(), c.sent ? 1u : 0u) << c.text;
    }
}

TEST (SoundPageBinding, TheTypedValueGoesToTheKnobWhoseEditorWasOpened)
{
    Link link;
    TestPage page (*link.processor, SoundPageBinding::mainPanel());
    storeQuietly (link, osc1Octave, 1);
    page.binding.refreshControls();

    openEditorOn (page, *page.cutoff);
    // A drag start makes the octave the current parameter. The typed value must therefore go by
    // the knob the editor was opened on, not by currentParamId.
    page.binding.sliderDragStarted (*page.octave); // another knob dragged meanwhile
    page.binding.sliderDragEnded (*page.octave);
    openEditorOn (page, *page.lfoRate); // and another double-clicked: the open editor stays as it is
    EXPECT_EQ (page.valuePopup->getAttachedComponent(), page.cutoff);
    // The drag told the host about the octave; dropping that leaves the checks below to the typed
    // value alone.
    forgetTraffic (link);

    typeAndConfirm (page, "3000");

    EXPECT_NEAR (link.processor->parametersManager.getValue (filterCutoff), 3000.0f, 0.5f);
    EXPECT_EQ (link.processor->parametersManager.getValue (osc1Octave), 1.0f);
    EXPECT_TRUE (link.host_.changesOf (osc1Octave).empty());
    EXPECT_TRUE (link.host_.changesOf (lfo1Rate).empty());
}

TEST (SoundPageBinding, TheEditorOpensOnFloatKnobsOnly)
{
    Link link;
    TestPage page (*link.processor, SoundPageBinding::mainPanel());

    EXPECT_FALSE (page.binding.openValueEditor (page.octave->getBounds().getCentre())); // "stepped"
    EXPECT_FALSE (page.binding.openValueEditor (page.stray->getBounds().getCentre())); // no parameter
    // Inside the 400 by 200 page but right of and below the controls.
    EXPECT_FALSE (page.binding.openValueEditor ({ 395, 195 })); // the page's own surface
    {
        const HeldKeys alt (juce::ModifierKeys::altModifier);
        EXPECT_FALSE (page.binding.openValueEditor (page.cutoff->getBounds().getCentre()));
    }
    EXPECT_FALSE (page.valuePopup->getLabel()->isBeingEdited());
    // The same spot opens once Alt is released, so the refusal above came from the key.
    EXPECT_TRUE (page.binding.openValueEditor (page.cutoff->getBounds().getCentre()));
}

TEST (SoundPageBinding, TypedTextOnListRows)
{
    ParameterRow offsetRange; // a list whose range does not start at 0
    offsetRange.type = ParameterRow::Type::stepped;
    offsetRange.min = 1;
    offsetRange.max = 4;
    offsetRange.labelItems = { "1", "2", "3", "4" };

    ParameterRow single = offsetRange;
    single.labelItems = { "only" };

    // Without items 3 becomes (3 - 1) / (4 - 1) = 2/3, and 9 is held at the maximum.
    ParameterRow bare = offsetRange; // no items: the number is read in the row's own units
    bare.labelItems.clear();

    struct Case
    {
        const ParameterRow* row;
        const char* text;
        std::optional<float> expected;
    };

    const auto& rows = ParameterRows::get();
    // With items, the typed number is compared with the number an item starts with, and the place
    // of the match is scaled to 0..1: "8'" at place 1 of 0 to 3 gives 1/3. Text without a number
    // gives no value, unlike a number without an item, which takes the first.
    const Case cases[] = {
        { rows.find (osc1Octave), "8", 1.0f / 3.0f }, // "8'" is item 1
        { rows.find (osc1Octave), "2", 1.0f }, // "2'"
        { rows.find (osc1Octave), "5", 0.0f }, // no item: the first
        { rows.find (4), "-2", 1.0f / 6.0f }, // Arp Range "-2"
        { rows.find (4), "2.1", 1.0f },
        { rows.find (194), "16", 1.0f }, // Bank Num "16"
        { rows.find (23), "0", 0.0f }, // LFO1 Range: "Mid" has no number and counts as 0
        { rows.find (osc1Octave), "eight", std::nullopt },
        { &offsetRange, "3", 2.0f / 3.0f }, // item "3" is 2 steps above 1: native 3
        { &offsetRange, "4", 1.0f },
        { &single, "7", 0.0f }, // one item: no division by zero
        { &bare, "3", 2.0f / 3.0f },
        { &bare, "9", 1.0f },
    };

    for (const auto& c : cases)
    {
        const auto x = SoundPageBinding::typedValueTo01 (*c.row, c.text);
        // Both must agree on having a value before either is dereferenced.
        ASSERT_EQ (x.has_value(), c.expected.has_value()) << c.text;
        if (x.has_value())
        {
            EXPECT_FLOAT_EQ (*x, *c.expected) << c.text;
        }
    }
}

TEST (SoundPageBinding, LeadingNumbers)
{
    struct Case
    {
        const char* text;
        std::optional<double> expected;
    };

    // Leading blanks are skipped and text after the number is ignored. An exponent counts when
    // digits come before it, so "1e3" is 1000 while "e3" is no number; a lone sign or point is
    // none either.
    const Case cases[] = { { "1e3", 1000.0 }, { " 42 dB", 42.0 }, { "+7", 7.0 }, { "-2.1", -2.1 }, { ".5", 0.5 }, { "8'", 8.0 },
                           { "abc", std::nullopt }, { "-", std::nullopt }, { ".", std::nullopt }, { "", std::nullopt }, { "e3", std::nullopt } };

    for (const auto& c : cases)
    {
        const auto n = SoundPageBinding::leadingNumber (c.text);
        ASSERT_EQ (n.has_value(), c.expected.has_value()) << c.text;
        if (n.has_value())
        {
            EXPECT_DOUBLE_EQ (*n, *c.expected) << c.text;
        }
    }
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
