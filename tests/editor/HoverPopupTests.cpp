// The hover value pop-ups of the two sound pages (the editor's timer 5), with the editor in a window and the real
// pointer moved over its knobs. They need a display: ctest runs them under Xvfb (editor_hover_popups); without a
// display they skip themselves.
#include "EditorFixture.h"
#include "DizodaPopValue.h"

using namespace dizoda;
using namespace dizoda::test;

namespace
{
bool hasDisplay()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

juce::MouseEvent leftButtonEvent (juce::Component& c, juce::Point<float> at)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f,
                             0.0f, 0.0f, 0.0f, &c, &c, now, at, now, 1, false);
}

// The editor of an active instance in a window of its own, its timers stopped: the test runs timer 5's ticks.
struct HoverRig
{
    HoverRig()
    {
        rig.openEditor();
        for (int id : { 1, 2, 3, 4, 5, 6, 7, 11 })
            editor().stopTimer (id);

        auto& window = *rig.container;
        window.setTopLeftPosition (0, 0);
        window.setVisible (true);
        window.addToDesktop (0);
        rig.settle();
    }

    ~HoverRig()
    {
        if (rig.container != nullptr)
            rig.container->removeFromDesktop();
    }

    PluginAudioProcessorEditor& editor() { return *rig.editor(); }

    // The pointer moved to a point of a component, as the musician's mouse would put it there.
    bool pointAt (juce::Component& c, juce::Point<int> local)
    {
        const auto onScreen = c.localPointToGlobal (local);
        juce::Desktop::setMousePosition (onScreen);
        return pumpUntil ([onScreen] { return juce::Desktop::getMousePosition() == onScreen; }, 2000);
    }

    bool pointAtCentre (juce::Component& c) { return pointAt (c, c.getLocalBounds().getCentre()); }

    void hoverTicks (int n)
    {
        for (int i = 0; i < n; ++i)
            editor().timerCallback (PluginAudioProcessorEditor::hoverTimer);
    }

    // A knob of the page that the pointer can rest on: a named parameter slider, on screen and the topmost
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

    EditorRig rig;
};
} // namespace

TEST (EditorHoverPopup, ShowsTheValueOnceAfterTheDelayAndHidesOnLeave)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display (ctest runs it under Xvfb)";

    HoverRig h;
    auto& ed = h.editor();
    auto& page = *ed.panelEditor;
    auto& popup = *page.valuePopup;
    auto& p = h.rig.processor();
    ASSERT_TRUE (page.isShowing());

    auto* knob = h.findKnob (page, "p_Filter_Cutoff");
    ASSERT_NE (knob, nullptr);
    const int index = p.getParameterIDFromName (knob->getName());
    p.setParameter (index, 0.25f);
    page.updateParametersFromFilter();

    // Resting on the knob: nothing for three ticks, the value at the fourth (750 ms after arriving).
    ASSERT_TRUE (h.pointAtCentre (*knob));
    for (int t = 1; t <= 3; ++t)
    {
        h.hoverTicks (1);
        EXPECT_FALSE (popup.isVisible()) << "tick " << t;
    }
    EXPECT_EQ (page.hoverName, knob->getName());
    EXPECT_EQ (page.hoverTime, 500);

    h.hoverTicks (1);
    ASSERT_TRUE (popup.isVisible());
    EXPECT_EQ (popup.getAttachedComponent(), knob);
    EXPECT_EQ (popup.getParamId(), index);
    EXPECT_EQ (popup.getLabel()->getText(), p.getParameterText (index));

    // Shown once per stay: a later change of the value does not rewrite it from the hover timer, and it stays up.
    p.setParameter (index, 0.75f);
    h.hoverTicks (4);
    EXPECT_TRUE (popup.isVisible());
    EXPECT_GT (page.hoverTime, 750);

    // Leaving the knobs of the page: hidden at the next tick, and the stay starts again.
    ASSERT_TRUE (h.pointAt (page, { 2, 2 }));
    ASSERT_EQ (dynamic_cast<juce::Slider*> (page.getComponentAt (juce::Point<int> (2, 2))), nullptr);
    h.hoverTicks (1);
    EXPECT_FALSE (popup.isVisible());
    EXPECT_TRUE (page.hoverName.isEmpty());

    // From one knob straight to another: the count starts again on the second.
    auto* other = h.findKnob (page, "p_Filter_Resonance");
    ASSERT_NE (other, nullptr);
    ASSERT_TRUE (h.pointAtCentre (*knob));
    h.hoverTicks (2);
    ASSERT_TRUE (h.pointAtCentre (*other));
    h.hoverTicks (3);
    EXPECT_FALSE (popup.isVisible());
    EXPECT_EQ (page.hoverTime, 500);
    h.hoverTicks (1);
    EXPECT_TRUE (popup.isVisible());
    EXPECT_EQ (popup.getAttachedComponent(), other);
}

TEST (EditorHoverPopup, ShowingOnePagesValueHidesTheOtherPages)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display (ctest runs it under Xvfb)";

    HoverRig h;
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

    // The main panel's value is up and its knob is pressed for a drag: the main panel's hover state is left alone
    // while the pointer rests on a knob of the extended page, whose value then shows and hides the main panel's.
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

    // The other way round: the extended page's knob pressed, the main panel's value shows and hides it.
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

TEST (EditorHoverPopup, AHiddenPageShowsNoValue)
{
    if (! hasDisplay())
        GTEST_SKIP() << "needs a display (ctest runs it under Xvfb)";

    HoverRig h;
    auto& ed = h.editor();
    auto& extended = *ed.panelExtended;
    auto* knob = h.findKnob (extended);
    ASSERT_NE (knob, nullptr);
    const auto where = ed.getLocalPoint (knob, knob->getLocalBounds().getCentre());

    // The sequencer page takes the extended page's place: the pointer rests where the knob was.
    ed.showSequencer_k->triggerClick();
    drainMessages();
    ASSERT_FALSE (extended.isVisible());
    ASSERT_TRUE (h.pointAt (ed, where));
    h.hoverTicks (5);
    EXPECT_FALSE (extended.valuePopup->isVisible());
    EXPECT_TRUE (extended.hoverName.isEmpty());
}
