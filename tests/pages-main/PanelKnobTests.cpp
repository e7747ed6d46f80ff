// The panel knob: the Alt (and Ctrl+Alt) reset, the double click that only opens the page's typed-value editor,
// unbounded drags that put the pointer back, and the drag frozen while Alt is held.
#include "BindingFixture.h"

using namespace dizoda;
using namespace dizoda::test;

namespace
{
constexpr int filterCutoff = 98, lfo1Rate = 22;
const juce::Point<float> centre { 36, 39 };

void forgetTraffic (Link& link)
{
    link.settle();
    link.instrument->clearReceived();
    link.host_.clear();
}
} // namespace

TEST (PanelKnob, AltOrCtrlAltPressResetsWithoutADrag)
{
    struct Case
    {
        juce::ModifierKeys keys;
        double before;
        bool changes;
    };

    const Case cases[] = {
        { juce::ModifierKeys::altModifier, 100, true },
        { juce::ModifierKeys (juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier), 100, true },
        { juce::ModifierKeys::altModifier, 9984, false }, // already at its default: the page hears nothing
    };

    for (const auto& c : cases)
    {
        Link link;
        FakeScreenPointer pointer;
        TestPage page (*link.processor, SoundPageBinding::mainPanel());
        page.lfoRate->setValue (c.before, juce::dontSendNotification); // default 9984
        link.settle();
        link.host_.clear();

        {
            const HeldKeys keys (c.keys);
            pressAt (*page.lfoRate, centre, c.keys);
            EXPECT_EQ (page.valueChanges, 0); // the page hears of the reset on the message loop
            drainMessages();
            releaseAt (*page.lfoRate, centre, centre, c.keys);
        }

        EXPECT_EQ (page.lfoRate->getValue(), 9984.0);
        EXPECT_EQ (page.dragStarts, 0);
        EXPECT_EQ (page.dragEnds, 0);
        EXPECT_EQ (page.valueChanges, c.changes ? 1 : 0);
        EXPECT_EQ (link.host_.changesOf (lfo1Rate).size(), c.changes ? 1u : 0u);
        EXPECT_EQ (pointer.position, juce::Point<int> (300, 200)); // the pointer stays where it was
    }
}

TEST (PanelKnob, ADragIsUnboundedAndPutsThePointerBack)
{
    Link link;
    FakeScreenPointer pointer;
    TestPage page (*link.processor, SoundPageBinding::mainPanel());
    page.cutoff->setValue (0, juce::dontSendNotification);

    pressAt (*page.cutoff, centre);
    EXPECT_EQ (page.dragStarts, 1);
    EXPECT_EQ (page.cutoff->getPressPosition(), juce::Point<int> (300, 200));

    // Far beyond the knob (and any screen edge): the value keeps following.
    dragTo (*page.cutoff, centre, centre.translated (0, -100));
    const auto partWay = page.cutoff->getValue();
    EXPECT_GT (partWay, 0.0);
    pointer.position = { 300, -5000 };
    dragTo (*page.cutoff, centre, centre.translated (0, -5000));
    EXPECT_EQ (page.cutoff->getValue(), 16383.0);

    releaseAt (*page.cutoff, centre, centre.translated (0, -5000));
    EXPECT_EQ (page.dragEnds, 1);
    EXPECT_EQ (pointer.position, juce::Point<int> (300, 200));
    EXPECT_FALSE (page.isDragging);
    EXPECT_FALSE (link.host_.changesOf (filterCutoff).empty());
}

TEST (PanelKnob, AltFreezesADragUntilItIsReleased)
{
    Link link;
    FakeScreenPointer pointer;
    TestPage page (*link.processor, SoundPageBinding::mainPanel());
    page.cutoff->setValue (0, juce::dontSendNotification);

    pressAt (*page.cutoff, centre);
    dragTo (*page.cutoff, centre, centre.translated (0, -50));
    const auto held = page.cutoff->getValue();
    {
        const HeldKeys alt (juce::ModifierKeys::altModifier);
        dragTo (*page.cutoff, centre, centre.translated (0, -150));
        EXPECT_EQ (page.cutoff->getValue(), held);
    }
    dragTo (*page.cutoff, centre, centre.translated (0, -150));
    EXPECT_GT (page.cutoff->getValue(), held);
    releaseAt (*page.cutoff, centre, centre.translated (0, -150));
}

TEST (PanelKnob, ADoubleClickKeepsTheValueAndOpensTheEditorOnIt)
{
    // How the musician leaves the editor, through its own keys, and the value the knob ends on.
    struct Case
    {
        const char* typed; // nullptr: nothing typed
        int key;
        double expected;
    };

    const Case cases[] = {
        { nullptr, juce::KeyPress::escapeKey, 500 },
        { "3000", juce::KeyPress::escapeKey, 500 }, // typed, then thrown away
        { nullptr, juce::KeyPress::returnKey, 500 }, // confirmed unchanged: nothing to commit
        { "3000", juce::KeyPress::returnKey, 3000 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.typed != nullptr ? c.typed : "(nothing)") + " key " + juce::String (c.key));
        Link link;
        FakeScreenPointer pointer;
        TestPage page (*link.processor, SoundPageBinding::mainPanel());
        page.cutoff->setValue (500, juce::sendNotificationSync);
        const auto shownText = link.processor->getParameterText (filterCutoff);
        link.settle();
        forgetTraffic (link);

        // Two ordinary presses, each a drag of its own, then the double click after the second release.
        for (int click = 1; click <= 2; ++click)
        {
            pressAt (*page.cutoff, centre, {}, click);
            releaseAt (*page.cutoff, centre, centre, {}, click);
        }
        page.cutoff->mouseDoubleClick (mouseEvent (*page.cutoff, centre, centre, {}, 2));
        drainMessages();

        EXPECT_EQ (page.dragStarts, 2);
        EXPECT_EQ (page.dragEnds, 2);
        EXPECT_EQ (page.doubleClicks, 1);
        EXPECT_EQ (page.cutoff->getValue(), 500.0) << "a double click never changes the knob";
        EXPECT_EQ (link.processor->parametersManager.getValue (filterCutoff), 500.0f);

        // The page's typed-value editor opened beside the knob, on the value the knob had.
        auto* label = page.valuePopup->getLabel();
        ASSERT_TRUE (label->isBeingEdited());
        EXPECT_EQ (page.valuePopup->getAttachedComponent(), page.cutoff);
        EXPECT_EQ (label->getCurrentTextEditor()->getText(), shownText);
        link.settle();
        EXPECT_TRUE (link.receivedBytes().empty()) << "nothing reached the instrument before the editor closed";

        // The typed text is put in without a change message: a page without a window holds no keyboard focus, and
        // the label takes a change without focus for a lost focus.
        if (c.typed != nullptr)
            label->getCurrentTextEditor()->setText (c.typed, false);
        label->getCurrentTextEditor()->keyPressed (juce::KeyPress (c.key));
        drainMessages();

        EXPECT_FALSE (label->isBeingEdited());
        EXPECT_NEAR (link.processor->parametersManager.getValue (filterCutoff), c.expected, 0.5);
        link.settle();
        EXPECT_EQ (link.receivedBytes().empty(), c.expected == 500) << "the instrument hears only a typed value";
    }
}

TEST (PanelKnob, ADoubleClickWithAltHeldOnlyResets)
{
    // Alt (or Ctrl+Alt) on both presses: each press puts the knob back, and no editor opens.
    Link link;
    FakeScreenPointer pointer;
    TestPage page (*link.processor, SoundPageBinding::mainPanel());
    page.lfoRate->setValue (100, juce::dontSendNotification);
    const juce::ModifierKeys ctrlAlt (juce::ModifierKeys::altModifier | juce::ModifierKeys::ctrlModifier);
    {
        const HeldKeys keys (ctrlAlt);
        for (int click = 1; click <= 2; ++click)
        {
            pressAt (*page.lfoRate, centre, ctrlAlt, click);
            releaseAt (*page.lfoRate, centre, centre, ctrlAlt, click);
        }
        page.lfoRate->mouseDoubleClick (mouseEvent (*page.lfoRate, centre, centre, ctrlAlt, 2));
        drainMessages();
    }

    EXPECT_EQ (page.lfoRate->getValue(), 9984.0);
    EXPECT_EQ (page.dragStarts, 0);
    EXPECT_FALSE (page.valuePopup->getLabel()->isBeingEdited());
}

TEST (PanelKnob, AWheelTurnIsADragOfItsOwn)
{
    Link link;
    TestPage page (*link.processor, SoundPageBinding::mainPanel());
    page.cutoff->setValue (8000, juce::dontSendNotification);

    juce::MouseWheelDetails wheel {};
    wheel.deltaY = 0.5f;
    page.cutoff->mouseWheelMove (mouseEvent (*page.cutoff, centre, centre), wheel);

    EXPECT_GT (page.cutoff->getValue(), 8000.0);
    EXPECT_EQ (page.dragStarts, 1);
    EXPECT_EQ (page.dragEnds, 1);
    EXPECT_FALSE (page.isDragging);
}
