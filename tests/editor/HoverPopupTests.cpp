// The hover value pop-ups of the two sound pages (the editor's timer 5). The hover follows the real pointer over a
// real window: each of these tests runs itself again on a display of its own (OwnDisplay.h).
#include "EditorFixture.h"
#include "DizodaPopValue.h"
#include "support/MessagePump.h"
#include "OwnDisplay.h"

using namespace dizoda;
using namespace dizoda::test;

namespace
{
constexpr const char* childMarker = "DIZODA_HOVER_TEST_ON_OWN_DISPLAY";

bool onOwnDisplay()
{
    return runsOnOwnDisplay (childMarker);
}

juce::MouseEvent leftButtonEvent (juce::Component& c, juce::Point<float> at)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1, false);
}

// The editor of an active instance in a window of its own on the screen, its timers stopped: the tests give
// timer 5 its ticks, so "not before the fourth tick" needs no clock. On request timer 5 keeps running as the
// editor started it.
struct HoverRig
{
    explicit HoverRig (bool keepHoverTimer = false)
    {
        rig.openEditor();
        stopTimers (keepHoverTimer);

        auto& window = *rig.container;
        window.setTopLeftPosition (0, 0);
        window.setVisible (true);
        window.addToDesktop (0);
        onScreen = pumpUntil ([&window] { return window.isShowing() && window.getPeer() != nullptr; }, 20000);
        rig.settle();
    }

    ~HoverRig()
    {
        if (rig.container != nullptr)
            rig.container->removeFromDesktop();
    }

    void stopTimers (bool keepHoverTimer = false)
    {
        for (int id : { 1, 2, 3, 4, 5, 6, 7, 11 })
            if (! (keepHoverTimer && id == PluginAudioProcessorEditor::hoverTimer))
                editor().stopTimer (id);
    }

    PluginAudioProcessorEditor& editor() { return *rig.editor(); }

    // The real pointer moved to a point of a component, as the musician's mouse would put it there; the window
    // receives the pointer's own motion events.
    bool pointAtScreen (juce::Point<int> onScreenPoint)
    {
        juce::Desktop::setMousePosition (onScreenPoint);
        return pumpUntil ([onScreenPoint] { return juce::Desktop::getMousePosition() == onScreenPoint; }, 5000);
    }

    bool pointAt (juce::Component& c, juce::Point<int> local) { return pointAtScreen (c.localPointToGlobal (local)); }
    bool pointAtCentre (juce::Component& c) { return pointAt (c, c.getLocalBounds().getCentre()); }

    void hoverTicks (int n)
    {
        for (int i = 0; i < n; ++i)
            editor().timerCallback (PluginAudioProcessorEditor::hoverTimer);
    }

    // A knob of the page that the pointer can rest on: a named parameter slider, inside the window and the topmost
    // component at its centre.
    juce::Slider* findKnob (juce::Component& page, const juce::String& name = {})
    {
        for (auto* child : page.getChildren())
        {
            auto* slider = dynamic_cast<juce::Slider*> (child);
            if (slider == nullptr || ! slider->isVisible() || rig.processor().getParameterIDFromName (slider->getName()) < 0)
                continue;
            if (name.isNotEmpty() && slider->getName() != name)
                continue;

            auto& window = *rig.container;
            const auto centre = window.getLocalPoint (slider, slider->getLocalBounds().getCentre());
            if (window.getLocalBounds().contains (centre) && window.getComponentAt (centre) == slider)
                return slider;
        }
        return nullptr;
    }

    ScopedDisplays displays;
    EditorRig rig;
    bool onScreen = false;
};
} // namespace

TEST (EditorHoverPopup, ShowsTheKnobsValueAtTheFourthTickAndHidesOnLeave)
{
    if (! onOwnDisplay())
        return;

    HoverRig h;
    ASSERT_TRUE (h.onScreen);
    auto& ed = h.editor();
    auto& page = *ed.panelEditor;
    auto& popup = *page.valuePopup;
    auto& p = h.rig.processor();
    ASSERT_TRUE (page.isShowing());

    auto* knob = h.findKnob (page, "p_Filter_Cutoff");
    ASSERT_NE (knob, nullptr);
    const int index = p.getParameterIDFromName (knob->getName());
    p.setParameter (index, 0.75f);
    const auto otherText = p.getParameterText (index);
    p.setParameter (index, 0.25f);
    page.updateParametersFromFilter();
    const auto shownText = p.getParameterText (index);
    ASSERT_NE (shownText, otherText);

    // Resting on the knob: nothing for three ticks, the knob's value at the fourth (750 ms after the first).
    ASSERT_TRUE (h.pointAtCentre (*knob));
    for (int t = 1; t <= 3; ++t)
    {
        h.hoverTicks (1);
        EXPECT_FALSE (popup.isVisible()) << "tick " << t;
    }
    EXPECT_EQ (page.hoverName, knob->getName());

    h.hoverTicks (1);
    ASSERT_TRUE (popup.isVisible());
    EXPECT_EQ (popup.getAttachedComponent(), knob);
    EXPECT_EQ (popup.getParamId(), index);
    EXPECT_EQ (popup.getLabel()->getText(), shownText);

    // Shown once per stay: more ticks on the same knob neither rewrite nor hide it.
    p.setParameter (index, 0.75f);
    h.hoverTicks (4);
    EXPECT_TRUE (popup.isVisible());
    EXPECT_EQ (popup.getLabel()->getText(), shownText);

    // Leaving the knobs for the page's background: hidden at the next tick, and the stay starts again.
    ASSERT_TRUE (h.pointAt (page, { 2, 2 }));
    ASSERT_EQ (dynamic_cast<juce::Slider*> (page.getComponentAt (juce::Point<int> (2, 2))), nullptr);
    h.hoverTicks (1);
    EXPECT_FALSE (popup.isVisible());
    EXPECT_TRUE (page.hoverName.isEmpty());

    // From one knob straight to another: the first value stays up, the count starts again on the second.
    auto* other = h.findKnob (page, "p_Filter_Resonance");
    ASSERT_NE (other, nullptr);
    ASSERT_TRUE (h.pointAtCentre (*knob));
    h.hoverTicks (4);
    ASSERT_TRUE (popup.isVisible());
    ASSERT_TRUE (h.pointAtCentre (*other));
    h.hoverTicks (3);
    EXPECT_TRUE (popup.isVisible());
    EXPECT_EQ (popup.getAttachedComponent(), knob);
    h.hoverTicks (1);
    EXPECT_TRUE (popup.isVisible());
    EXPECT_EQ (popup.getAttachedComponent(), other);
    EXPECT_EQ (popup.getLabel()->getText(), p.getParameterText (p.getParameterIDFromName (other->getName())));

    // Leaving the window altogether hides it too.
    ASSERT_TRUE (h.pointAtScreen ({ 1900, 1060 }));
    ASSERT_FALSE (h.rig.container->getScreenBounds().contains (1900, 1060));
    h.hoverTicks (1);
    EXPECT_FALSE (popup.isVisible());
}

TEST (EditorHoverPopup, TheEditorsOwnTimerShowsTheValueNoSoonerThanThreeQuartersOfASecondAfterArrival)
{
    if (! onOwnDisplay())
        return;

    HoverRig h (true);
    ASSERT_TRUE (h.onScreen);
    auto& ed = h.editor();
    ASSERT_TRUE (ed.isTimerRunning (PluginAudioProcessorEditor::hoverTimer));
    auto& page = *ed.panelExtended;
    auto* knob = h.findKnob (page, "p_F_EG_Delay");
    ASSERT_NE (knob, nullptr);
    ASSERT_FALSE (page.valuePopup->isVisible());

    // The editor's own ticks, at their own pace. No tick can see the knob before the pointer is moved there, so
    // the value comes at least three periods after that; a loaded machine can only make it later.
    const auto moved = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (h.pointAtCentre (*knob));
    ASSERT_TRUE (pumpUntil ([&page] { return page.valuePopup->isVisible(); }, 30000));
    const auto after = juce::Time::getMillisecondCounterHiRes() - moved;

    EXPECT_GE (after, 740.0); // the slack is the millisecond counter's rounding
    EXPECT_EQ (page.valuePopup->getAttachedComponent(), knob);
    auto& p = h.rig.processor();
    EXPECT_EQ (page.valuePopup->getLabel()->getText(), p.getParameterText (p.getParameterIDFromName (knob->getName())));

    // Moving off the page's knobs hides it at one of the next ticks.
    ASSERT_TRUE (h.pointAtScreen ({ 1900, 1060 }));
    EXPECT_TRUE (pumpUntil ([&page] { return ! page.valuePopup->isVisible(); }, 30000));
}

TEST (EditorHoverPopup, ShowingOnePagesValueHidesTheOtherPages)
{
    if (! onOwnDisplay())
        return;

    HoverRig h;
    ASSERT_TRUE (h.onScreen);
    auto& ed = h.editor();
    auto& main = *ed.panelEditor;
    auto& extended = *ed.panelExtended;
    ASSERT_TRUE (extended.isShowing());

    auto* mainKnob = h.findKnob (main, "p_Filter_Cutoff");
    auto* extendedKnob = h.findKnob (extended, "p_F_EG_Delay");
    ASSERT_NE (mainKnob, nullptr);
    ASSERT_NE (extendedKnob, nullptr);
    const auto mainCentre = mainKnob->getLocalBounds().getCentre().toFloat();
    const auto extendedCentre = extendedKnob->getLocalBounds().getCentre().toFloat();

    // Without a drag the main panel's own tick hides its value as soon as the pointer leaves its knobs; so the
    // main panel's knob is held down, which leaves its hover state alone while the pointer rests on the extended
    // page, whose value then shows and hides the main panel's.
    ASSERT_TRUE (h.pointAtCentre (*mainKnob));
    h.hoverTicks (4);
    ASSERT_TRUE (main.valuePopup->isVisible());
    mainKnob->mouseDown (leftButtonEvent (*mainKnob, mainCentre));
    ASSERT_TRUE (main.isDragging);

    ASSERT_TRUE (h.pointAtCentre (*extendedKnob));
    h.hoverTicks (3);
    EXPECT_TRUE (main.valuePopup->isVisible()) << "the dragged page keeps its pop-up";
    EXPECT_FALSE (extended.valuePopup->isVisible());
    h.hoverTicks (1);
    EXPECT_TRUE (extended.valuePopup->isVisible());
    EXPECT_EQ (extended.valuePopup->getAttachedComponent(), extendedKnob);
    EXPECT_FALSE (main.valuePopup->isVisible());

    // The other way round: the extended page's knob held down, the main panel's value shows and hides it.
    extendedKnob->mouseDown (leftButtonEvent (*extendedKnob, extendedCentre));
    ASSERT_TRUE (extended.isDragging);
    mainKnob->mouseUp (leftButtonEvent (*mainKnob, mainCentre));
    ASSERT_FALSE (main.isDragging);

    ASSERT_TRUE (h.pointAt (main, { 2, 2 })); // away from the main panel's knobs, so the next rest is a new stay
    h.hoverTicks (1);
    ASSERT_TRUE (h.pointAtCentre (*mainKnob));
    h.hoverTicks (3);
    EXPECT_TRUE (extended.valuePopup->isVisible());
    EXPECT_FALSE (main.valuePopup->isVisible());
    h.hoverTicks (1);
    EXPECT_TRUE (main.valuePopup->isVisible());
    EXPECT_EQ (main.valuePopup->getAttachedComponent(), mainKnob);
    EXPECT_FALSE (extended.valuePopup->isVisible());

    extendedKnob->mouseUp (leftButtonEvent (*extendedKnob, extendedCentre));
    EXPECT_FALSE (extended.isDragging);
}

TEST (EditorHoverPopup, AHiddenOrCoveredPageShowsNoValue)
{
    if (! onOwnDisplay())
        return;

    HoverRig h;
    ASSERT_TRUE (h.onScreen);
    auto& ed = h.editor();
    auto& extended = *ed.panelExtended;
    auto* knob = h.findKnob (extended);
    ASSERT_NE (knob, nullptr);
    const auto where = ed.getLocalPoint (knob, knob->getLocalBounds().getCentre());

    // The sequencer page takes the extended page's place: the pointer rests where the knob was.
    ed.showSequencer_k->triggerClick();
    drainMessages();
    h.stopTimers();
    ASSERT_FALSE (extended.isVisible());
    ASSERT_TRUE (h.pointAt (ed, where));
    h.hoverTicks (5);
    EXPECT_FALSE (extended.valuePopup->isVisible());
    EXPECT_TRUE (extended.hoverName.isEmpty());

    // The librarian page lies over the main panel, which stays visible beneath it: a knob it covers shows nothing.
    auto& main = *ed.panelEditor;
    auto* mainKnob = h.findKnob (main, "p_Filter_Cutoff");
    ASSERT_NE (mainKnob, nullptr);
    const auto mainWhere = ed.getLocalPoint (mainKnob, mainKnob->getLocalBounds().getCentre());
    ed.showLibrarian_k->triggerClick();
    drainMessages();
    h.stopTimers();
    ASSERT_TRUE (ed.panelLibrarian->isShowing());
    ASSERT_TRUE (main.isShowing());
    ASSERT_TRUE (ed.getLocalArea (ed.panelLibrarian.get(), ed.panelLibrarian->getLocalBounds()).contains (mainWhere));
    ASSERT_TRUE (h.pointAt (ed, mainWhere));
    h.hoverTicks (5);
    EXPECT_FALSE (main.valuePopup->isVisible());
    EXPECT_TRUE (main.hoverName.isEmpty());
}
