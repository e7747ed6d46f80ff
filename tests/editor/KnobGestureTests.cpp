// The modifier keys on the editor's real sliders, one table a key, each row a kind of control as the gesture table
// names it: the sound pages' knobs, the mapping page's routing numbers, the sequencer's amount and the step
// editors' numbers. The keys are held as the framework reports them and carried by the events, which go to the
// controls' own mouse handlers. Ctrl is read on a display of the test's own: an unbounded drag needs a mouse source
// that is really dragging, as only the window's own mouse events make one.
#include "DizodaSlider.h"
#include "Dizoda_NumSlider.h"
#include "EditorFixture.h"
#include "MappingCV.h"
#include "OwnDisplay.h"

using namespace dizoda::test;

namespace
{
struct HeldKeys
{
    explicit HeldKeys (juce::ModifierKeys keys) { juce::ModifierKeys::currentModifiers = keys; }
    ~HeldKeys() { juce::ModifierKeys::currentModifiers = {}; }
};

juce::MouseEvent eventOn (juce::Slider& s, juce::Point<float> at, juce::Point<float> down, juce::ModifierKeys keys, bool dragged)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, keys.withFlags (juce::ModifierKeys::leftButtonModifier), 1.0f,
                             0.0f, 0.0f, 0.0f, 0.0f, &s, &s, now, down, now, 1, dragged);
}

juce::Point<float> centreOf (juce::Slider& s) { return s.getLocalBounds().getCentre().toFloat(); }

void press (juce::Slider& s, juce::ModifierKeys keys) { s.mouseDown (eventOn (s, centreOf (s), centreOf (s), keys, false)); }
void dragUp (juce::Slider& s, juce::ModifierKeys keys, float pixels = 30.0f)
{
    s.mouseDrag (eventOn (s, centreOf (s).translated (0.0f, -pixels), centreOf (s), keys, true));
}
void release (juce::Slider& s, juce::ModifierKeys keys) { s.mouseUp (eventOn (s, centreOf (s), centreOf (s), keys, true)); }

juce::Slider& named (juce::Component& parent, const juce::String& name)
{
    for (auto* c : parent.getChildren())
        if (c->getName() == name)
            if (auto* s = dynamic_cast<juce::Slider*> (c))
                return *s;
    throw std::runtime_error (name.toStdString());
}

juce::Slider& anExtendedKnob (PanelExtended& page)
{
    for (auto* c : page.getChildren())
        if (auto* knob = dynamic_cast<DizodaSlider*> (c); knob != nullptr && knob->getName() != "p_Pitch_Wheel")
            return *knob;
    throw std::runtime_error ("no knob");
}

// An editor with every page's sliders hooked up as a musician meets them.
struct GestureRig : ::testing::Test
{
    void SetUp() override
    {
        rig.openEditor();
        rig.settle();
        rig.editor()->panelMapping->setComboboxesLook(); // the routing numbers reach the page from its first showing
    }

    enum class Kind
    {
        mainKnob,
        extendedKnob,
        mappingNumber,
        sequencerAmount,
        stepNumber
    };

    juce::Slider& control (Kind kind)
    {
        auto& editor = *rig.editor();
        switch (kind)
        {
            case Kind::mainKnob: return named (*editor.panelEditor, "p_LFO1_Rate");
            case Kind::extendedKnob: return anExtendedKnob (*editor.panelExtended);
            case Kind::mappingNumber: return named (*editor.panelMapping->getRoutingPanel(), "p_CVOut_1_Scale");
            case Kind::sequencerAmount: return *editor.panelSequencer->modAmountSlider;
            case Kind::stepNumber: return *editor.panelSequencer->stepComponents[0]->velocitySlider;
        }
        throw std::logic_error ("kind");
    }

    float parameterOf (juce::Slider& s)
    {
        return rig.processor().parametersManager.getValue (rig.processor().getParameterIDFromName (s.getName()));
    }

    double defaultOf (juce::Slider& s)
    {
        return rig.processor().parametersManager.getDefaultValue (rig.processor().getParameterIDFromName (s.getName()));
    }

    EditorRig rig;
};

const juce::ModifierKeys alt (juce::ModifierKeys::altModifier);
const juce::ModifierKeys shift (juce::ModifierKeys::shiftModifier);
} // namespace

TEST_F (GestureRig, AltPutsAControlAtItsDefaultWhereItsRowSaysSo)
{
    struct Row
    {
        Kind kind;
        double start;
        bool toDefault; // else the drag moves it as without Alt (the knob is then held still)
        bool dragStarts;
    };
    const Row rows[] = {
        { Kind::mainKnob, 100, true, false }, // at the press, and the drag is held still
        { Kind::extendedKnob, 100, true, false },
        { Kind::mappingNumber, 7, true, true }, // at the change the drag makes
        { Kind::sequencerAmount, 5000, true, true },
        { Kind::stepNumber, 50, false, true }, // its row has no Alt
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ((int) row.kind);
        auto& s = control (row.kind);
        s.setValue (row.start, juce::sendNotificationSync);
        rig.settle();
        const double target = row.toDefault ? defaultOf (s) : row.start;
        ASSERT_NE (target == row.start, row.toDefault) << "a row's start must differ from its default";

        {
            const HeldKeys keys (alt);
            press (s, alt);
            dragUp (s, alt);
            release (s, alt);
        }

        if (row.toDefault)
        {
            // Announced later, on the message loop; the parameter follows it there.
            ASSERT_TRUE (pumpUntil ([&] { return s.getValue() == target && std::abs (parameterOf (s) - (float) target) < 0.5f; }));
        }
        else
        {
            EXPECT_GT (s.getValue(), row.start);
        }
    }
}

TEST_F (GestureRig, ShiftMakesADragFineOrVelocityBasedAsItsRowSays)
{
    // Shift is pressed after the press and held through the drag and the release. A sound knob is read before the
    // release, since its drag end leaves velocity-based dragging; a step number after it, since it tells its
    // listener only after it (and stays velocity-based).
    struct Row
    {
        Kind kind;
        bool shiftHeld;
        bool velocityBased;
        int sensitivity; // 0: left as it was
    };
    const Row rows[] = {
        { Kind::mainKnob, true, true, 0 }, // read at every change
        { Kind::mainKnob, false, false, 0 },
        { Kind::extendedKnob, true, false, 0 }, // read only at the drag start, when Shift was not held yet
        { Kind::mappingNumber, true, false, 400 },
        { Kind::mappingNumber, false, false, 100 },
        { Kind::sequencerAmount, true, false, 400 },
        { Kind::sequencerAmount, false, false, 100 },
        { Kind::stepNumber, true, true, 0 },
        { Kind::stepNumber, false, false, 0 },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE ((int) row.kind * 2 + (row.shiftHeld ? 1 : 0));
        auto& s = control (row.kind);
        s.setVelocityBasedMode (false);
        s.setMouseDragSensitivity (250);
        s.setValue ((s.getMinimum() + s.getMaximum()) / 2, juce::sendNotificationSync);
        rig.settle();
        const double before = s.getValue();

        const bool readAfterRelease = row.kind == Kind::stepNumber;
        press (s, {});
        const juce::ModifierKeys keys = row.shiftHeld ? shift : juce::ModifierKeys();
        {
            const HeldKeys held (keys);
            dragUp (s, keys);
            EXPECT_NE (s.getValue(), before) << "the drag must change the value";
            if (readAfterRelease)
            {
                // The step editor hears of the release later, on the message loop, and writes its step then.
                release (s, keys);
                ASSERT_TRUE (pumpUntil ([&] {
                    const juce::ScopedLock guard (rig.processor().presetLock);
                    return rig.processor().presetReader->arpeg.steps[0].vel == (juce::uint16) s.getValue();
                }));
            }
            EXPECT_EQ (s.getVelocityBasedMode(), row.velocityBased);
            EXPECT_EQ (s.getMouseDragSensitivity(), row.sensitivity == 0 ? 250 : row.sensitivity);
            if (! readAfterRelease)
                release (s, keys);
        }
        rig.settle();
    }

    // Shift at the start of the extended page's drag makes that drag velocity-based.
    auto& knob = control (Kind::extendedKnob);
    knob.setVelocityBasedMode (false);
    {
        const HeldKeys held (shift);
        press (knob, shift);
        EXPECT_TRUE (knob.getVelocityBasedMode());
        release (knob, shift);
    }
    EXPECT_FALSE (knob.getVelocityBasedMode()); // until the drag ends
}

TEST_F (GestureRig, EachPagesRoadTellsTheHostWithItsOwnGestureAndReachesTheInstrument)
{
    // The sound pages' roads are tested with their binding (tests/pages-main); here the mapping and sequencer
    // pages' ways: a routing list keeps the timed gesture, the routing numbers and the sequencer's amount tell the
    // host without one, and the sequencer's switch begins and ends one around its change.
    auto& editor = *rig.editor();
    auto* routing = editor.panelMapping->getRoutingPanel();
    juce::ComboBox* routingList = nullptr;
    for (auto* c : routing->getChildren())
        if (c->getName() == "p_CVOut_2_Src")
            routingList = dynamic_cast<juce::ComboBox*> (c);
    ASSERT_NE (routingList, nullptr);

    struct Row
    {
        const char* what;
        std::function<juce::Component&()> control;
        std::function<void (juce::Component&)> move;
        bool gestureOpens, gestureEndsAtOnce;
    };
    const auto slide = [] (juce::Component& c) {
        auto& s = dynamic_cast<juce::Slider&> (c);
        s.setValue (s.getValue() == s.getMaximum() ? s.getMinimum() : s.getMaximum(), juce::sendNotificationSync);
    };
    const Row rows[] = {
        { "routing list", [&]() -> juce::Component& { return *routingList; },
          [] (juce::Component& c) { dynamic_cast<juce::ComboBox&> (c).setSelectedId (5, juce::sendNotificationSync); }, true, false },
        { "routing number", [&]() -> juce::Component& { return control (Kind::mappingNumber); }, slide, false, false },
        { "sequencer amount", [&]() -> juce::Component& { return control (Kind::sequencerAmount); }, slide, false, false },
        { "sequencer switch", [&]() -> juce::Component& { return *editor.panelSequencer->modOnlyButton; },
          [] (juce::Component& c) { dynamic_cast<juce::Button&> (c).triggerClick(); }, true, true },
    };

    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        auto& c = row.control();
        const int index = rig.processor().getParameterIDFromName (c.getName());
        ASSERT_GE (index, 0);
        rig.settle();
        rig.link.host_.clear();
        const auto from = rig.instrument().getReceived().size();

        row.move (c);
        ASSERT_TRUE (pumpUntil ([&] { return ! rig.link.host_.changesOf (index).empty() && rig.instrument().getReceived().size() > from; }));

        const auto begun = "begin " + juce::String (index), ended = "end " + juce::String (index);
        const auto gestures = rig.link.host_.getGestures();
        EXPECT_EQ (gestures.contains (begun), row.gestureOpens) << gestures.joinIntoString (",");
        EXPECT_EQ (gestures.contains (ended), row.gestureEndsAtOnce) << gestures.joinIntoString (",");
        if (row.gestureOpens && ! row.gestureEndsAtOnce) // the timed gesture closes by itself
            EXPECT_TRUE (pumpUntil ([&] { return rig.link.host_.getGestures().contains (ended); }, 5000));
    }
}

TEST (KnobGesturesOnScreen, CtrlMakesADragUnboundedWhereItsRowSays)
{
    if (! runsOnOwnDisplay ("DIZODA_GESTURE_TEST_ON_OWN_DISPLAY"))
        return;

    // The editor in a window on the screen; each control is pressed, dragged and released through the window's
    // own mouse events, which reach the control's own handlers through the main mouse source. Ctrl is also the
    // framework's own key that swaps a slider between absolute and velocity-based dragging, and a velocity-based
    // drag is unbounded by itself: so a slider is made velocity-based when Ctrl is held (Ctrl swaps it back), and
    // every row drags absolutely, unbounded only where the gesture table (or the knob itself) makes it so.
    ScopedDisplays displays;
    EditorRig rig;
    auto& editor = rig.openEditor();
    auto& window = *rig.container;
    window.setTopLeftPosition (0, 0);
    window.setVisible (true);
    window.addToDesktop (0);
    ASSERT_TRUE (pumpUntil ([&window] { return window.isShowing() && window.getPeer() != nullptr; }, 20000));
    rig.settle();
    editor.panelMapping->setComboboxesLook();

    struct Row
    {
        const char* what;
        juce::Button* pageKey;
        std::function<juce::Slider&()> control;
        bool ctrlHeld, unbounded;
    };
    auto& sequencer = *editor.panelSequencer;
    const auto mappingNumber = [&]() -> juce::Slider& { return named (*editor.panelMapping->getRoutingPanel(), "p_CVOut_1_Scale"); };
    const auto mainKnob = [&]() -> juce::Slider& { return named (*editor.panelEditor, "p_LFO1_Rate"); };
    const auto extendedKnob = [&]() -> juce::Slider& { return anExtendedKnob (*editor.panelExtended); };
    const auto sequencerAmount = [&]() -> juce::Slider& { return *sequencer.modAmountSlider; };
    const auto stepNumber = [&]() -> juce::Slider& { return *sequencer.stepComponents[0]->velocitySlider; };
    const Row rows[] = {
        { "main knob, Ctrl", editor.showEditor_k.get(), mainKnob, true, true }, // the knob's own, while pressed
        { "main knob", editor.showEditor_k.get(), mainKnob, false, true },
        { "extended knob", editor.showEditor_k.get(), extendedKnob, false, true },
        { "routing number, Ctrl", editor.showMapping_k.get(), mappingNumber, true, true }, // the first dragging source
        { "routing number", editor.showMapping_k.get(), mappingNumber, false, false },
        { "sequencer amount, Ctrl", editor.showSequencer_k.get(), sequencerAmount, true, true }, // the main source
        { "sequencer amount", editor.showSequencer_k.get(), sequencerAmount, false, false },
        // Its row says every dragging source, but the step number tells its listener only after the release, when
        // nothing drags any more: its unbounded drag never takes effect (today's behaviour, kept).
        { "step number, Ctrl", editor.showSequencer_k.get(), stepNumber, true, false },
        { "step number", editor.showSequencer_k.get(), stepNumber, false, false },
    };

    const auto mouse = juce::Desktop::getInstance().getMainMouseSource();
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.what);
        row.pageKey->setToggleState (true, juce::sendNotificationSync);
        rig.settle();
        auto& s = row.control();
        ASSERT_TRUE (s.isShowing());
        s.setValue ((s.getMinimum() + s.getMaximum()) / 2, juce::sendNotificationSync);
        s.setVelocityBasedMode (row.ctrlHeld);
        rig.settle();
        const double before = s.getValue();

        auto* peer = window.getPeer();
        ASSERT_NE (peer, nullptr);
        const auto at = peer->getComponent().getLocalPoint (&s, s.getLocalBounds().getCentre()).toFloat();
        ASSERT_EQ (peer->getComponent().getComponentAt (at.roundToInt()), &s) << "the control lies uppermost at its centre";

        const auto keys = row.ctrlHeld ? juce::ModifierKeys (juce::ModifierKeys::ctrlModifier) : juce::ModifierKeys();
        const auto send = [&] (juce::Point<float> where, bool buttonDown) {
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where,
                                    buttonDown ? keys.withFlags (juce::ModifierKeys::leftButtonModifier) : keys,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());
        };

        bool unboundedWhileDragging = false;
        {
            // No message is handled between the press and the release: nothing but these events reaches the source.
            const HeldKeys held (keys);
            send (at, false);
            send (at, true);
            for (float up = 10.0f; up <= 30.0f; up += 10.0f)
                send (at.translated (0.0f, -up), true);
            unboundedWhileDragging = mouse.isUnboundedMouseMovementEnabled();
            send (at.translated (0.0f, -30.0f), false);
        }
        EXPECT_EQ (unboundedWhileDragging, row.unbounded);
        EXPECT_FALSE (mouse.isUnboundedMouseMovementEnabled()) << "the release ends it";
        ASSERT_TRUE (pumpUntil ([&] { return s.getValue() != before; })) << "the drag must move the control";
        s.setVelocityBasedMode (false);
        rig.settle();
    }

    window.removeFromDesktop();
}
