#include "DizodaPopValue.h"
#include "MidiLed.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <thread>

using dizoda::test::drainMessages;
using dizoda::test::pumpMessages;
using dizoda::test::pumpUntil;

TEST (MidiLed, LightsForFiftyMillisecondsAfterATriggerFromAnotherThread)
{
    MidiLed led;
    EXPECT_FALSE (led.isLit());
    // Timed from the trigger: the moment this thread first sees the LED lit depends on how busy the machine is.
    const auto triggered = juce::Time::getMillisecondCounterHiRes();
    std::thread midiThread ([&led]
                            { led.triggerLed(); });
    midiThread.join();
    ASSERT_TRUE (pumpUntil ([&]
                            { return led.isLit(); },
                            1000));
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! led.isLit(); },
                            1000));
    const auto litFor = juce::Time::getMillisecondCounterHiRes() - triggered;
    EXPECT_GE (litFor, 40.0);
    EXPECT_LT (litFor, 600.0);
}

TEST (MidiLed, SteadyActivityKeepsItLit)
{
    MidiLed led;
    std::atomic<bool> stop { false };
    std::atomic<double> lastTrigger { 0.0 };
    std::thread midiThread (
        [&]
        {
            while (! stop)
            {
                led.triggerLed();
                lastTrigger = juce::Time::getMillisecondCounterHiRes();
                juce::Thread::sleep (5);
            }
        });
    ASSERT_TRUE (pumpUntil ([&]
                            { return led.isLit(); },
                            1000));
    // The LED may only go dark once no trigger has come for a while. On a loaded machine the MIDI thread can be
    // held up for longer than the LED's glow, and JUCE's timer thread can charge a late wake-up to a timer that
    // was just restarted, so the LED must be lit in nearly every sample taken just after a trigger was handled.
    int recentSamples = 0, litSamples = 0;
    const auto end = juce::Time::getMillisecondCounterHiRes() + 150;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        const double triggeredBefore = lastTrigger;
        juce::Thread::sleep (2);
        drainMessages();
        if (juce::Time::getMillisecondCounterHiRes() - triggeredBefore < 20.0)
        {
            ++recentSamples;
            litSamples += led.isLit() ? 1 : 0;
        }
    }
    stop = true;
    midiThread.join();
    ASSERT_GT (recentSamples, 0);
    EXPECT_GE (litSamples * 10, recentSamples * 9) << litSamples << " of " << recentSamples << " samples lit";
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
