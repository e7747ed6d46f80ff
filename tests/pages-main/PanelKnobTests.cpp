// The panel knob: the Alt (and Ctrl+Alt) reset, the double-click reset handed to the page, unbounded drags that
// put the pointer back, and the drag frozen while Alt is held.
#include "BindingFixture.h"

using namespace dizoda;
using namespace dizoda::test;

namespace
{
constexpr int filterCutoff = 98, lfo1Rate = 22;
const juce::Point<float> centre { 36, 39 };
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

TEST (PanelKnob, ADoubleClickResetsAndReachesThePage)
{
    Link link;
    FakeScreenPointer pointer;
    TestPage page (*link.processor, SoundPageBinding::mainPanel());
    page.cutoff->setValue (500, juce::sendNotificationSync);
    link.settle();
    link.host_.clear();

    // Two ordinary presses, each a drag of its own, then the double click.
    for (int click = 1; click <= 2; ++click)
    {
        pressAt (*page.cutoff, centre, {}, click);
        releaseAt (*page.cutoff, centre, centre, {}, click);
    }
    page.cutoff->mouseDoubleClick (mouseEvent (*page.cutoff, centre, centre, {}, 2));

    EXPECT_EQ (page.dragStarts, 2);
    EXPECT_EQ (page.dragEnds, 2);
    EXPECT_EQ (page.doubleClicks, 1);
    EXPECT_EQ (page.cutoff->getValue(), 16383.0); // the page's default for the cutoff
    EXPECT_EQ (link.processor->parametersManager.getValue (filterCutoff), 16383.0f);

    // The page's typed-value editor opened beside the knob, showing the value it was put back to.
    EXPECT_TRUE (page.valuePopup->getLabel()->isBeingEdited());
    EXPECT_EQ (page.valuePopup->getAttachedComponent(), page.cutoff);
    EXPECT_EQ (page.valuePopup->getLabel()->getText(), link.processor->getParameterText (filterCutoff));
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
