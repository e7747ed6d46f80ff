#include "DizodaPopValue.h"
#include "MidiLed.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <thread>

using dizoda::test::pumpMessages;
using dizoda::test::pumpUntil;

TEST (MidiLed, LightsForFiftyMillisecondsAfterATriggerFromAnotherThread)
{
    MidiLed led;
    EXPECT_FALSE (led.isLit());
    std::thread midiThread ([&led]
                            { led.triggerLed(); });
    midiThread.join();
    ASSERT_TRUE (pumpUntil ([&]
                            { return led.isLit(); },
                            1000));
    const auto lit = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! led.isLit(); },
                            1000));
    const auto litFor = juce::Time::getMillisecondCounterHiRes() - lit;
    EXPECT_GE (litFor, 40.0);
    EXPECT_LT (litFor, 600.0);
}

TEST (MidiLed, SteadyActivityKeepsItLit)
{
    MidiLed led;
    std::atomic<bool> stop { false };
    std::thread midiThread (
        [&]
        {
            while (! stop)
            {
                led.triggerLed();
                juce::Thread::sleep (5);
            }
        });
    ASSERT_TRUE (pumpUntil ([&]
                            { return led.isLit(); },
                            1000));
    bool stayedLit = true;
    const auto end = juce::Time::getMillisecondCounterHiRes() + 150;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        pumpMessages (2);
        stayedLit = stayedLit && led.isLit();
    }
    stop = true;
    midiThread.join();
    EXPECT_TRUE (stayedLit);
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! led.isLit(); },
                            1000));
    bool self = true, children = true;
    led.ledButton->getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self || children) << "clicking the logo does nothing";
}

namespace
{
struct Page : public juce::Component
{
    Page()
    {
        setSize (400, 300);
        addAndMakeVisible (control);
        addChildComponent (bubble);
    }
    juce::Component control;
    DizodaPopValue bubble;
};
} // namespace

TEST (DizodaPopValue, TakesTheSideFacingTheMiddle)
{
    Page page;
    page.control.setBounds (200, 100, 40, 40);
    page.bubble.showAt (&page.control, 7);
    EXPECT_FALSE (page.bubble.isMirrored());
    EXPECT_EQ (page.bubble.getPosition(), juce::Point<int> (240, 87));
    EXPECT_EQ (page.bubble.getParamId(), 7);
    EXPECT_TRUE (page.bubble.isVisible());

    page.control.setBounds (201, 10, 40, 40);
    page.bubble.showAt (&page.control);
    EXPECT_TRUE (page.bubble.isMirrored());
    EXPECT_EQ (page.bubble.getPosition(), juce::Point<int> (141, 0)) << "centre 30 is less than 33 from the top";
    EXPECT_EQ (page.bubble.getAttachedComponent(), &page.control);
}

TEST (DizodaPopValue, RefusesChangesWhileItsLabelIsEdited)
{
    Page page;
    page.control.setBounds (20, 100, 40, 40);
    page.bubble.setText ("12", 3);
    EXPECT_EQ (page.bubble.getLabel()->getText(), "12");
    page.bubble.getLabel()->setEditable (false, true, false);
    page.bubble.getLabel()->showEditor();
    ASSERT_TRUE (page.bubble.getLabel()->isBeingEdited());
    page.bubble.setText ("99", 4);
    EXPECT_EQ (page.bubble.getLabel()->getText(), "12");
    EXPECT_EQ (page.bubble.getParamId(), 3);
    page.bubble.showAt (&page.control, 5);
    EXPECT_EQ (page.bubble.getParamId(), 3);
    page.bubble.showAt (&page.control);
    EXPECT_FALSE (page.bubble.getLabel()->isBeingEdited()) << "the one-argument form closes the editor";
}
