/*
 * Edits one step of a sequence through its controls and checks both results: the engine's current
 * preset and the messages that reach the simulated instrument. Clicks from triggerClick and async
 * notifications are delivered by the message loop, so the tests pump it before they count
 * messages. Taking the sent messages also empties the list, so each count covers only what arrived
 * since the last take.
 */
#include "MouseSupport.h"
#include "SequenceStepComponent.h"
#include "SimulatedEngine.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>
#include <thread>

using dizoda::test::pumpMessages;
using dizoda::test::pumpUntil;

namespace
{
// The sequence the instrument would hold after the message: decoded by the engine's own reader.
SysexReader::CArpeg decodeSequence (const juce::MidiMessage& message)
{
    SysexReader reader;
    // EXPECT rather than ASSERT, because ASSERT cannot leave a function that returns a value.
    // After a failed read the test is marked as failed but still gets whatever the reader holds.
    EXPECT_TRUE (reader.fillPackedSequenceFromSysex (message)) << reader.getLastError();
    return reader.arpeg;
}

struct StepFixture : public ::testing::Test
{
    void SetUp() override
    {
        step = std::make_unique<SequenceStepComponent> (&engine);
        step->setSize (79, 213);
        ASSERT_TRUE (step->setStepID (5));
        // A copy, not a reference: later edits change engine.preset, and the tests compare against
        // this untouched state.
        before = engine.preset.arpeg;
    }

    std::vector<juce::MidiMessage> sentAfterPumping()
    {
        pumpMessages (20);
        return engine.takeSent();
    }

    // Declared before step so that it is destroyed after it; the component is given a pointer to
    // this engine.
    dizoda::test::SimulatedEngine engine;
    std::unique_ptr<SequenceStepComponent> step;
    SysexReader::CArpeg before;
};
} // namespace

TEST_F (StepFixture, SwitchEditSendsOneSequenceWithOnlyThatBitChanged)
{
    step->skipButton->triggerClick();
    auto sent = sentAfterPumping();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].getRawDataSize(), SysexReader::sequenceMessageSize);
    auto expected = before;
    // Starting from the old sequence and changing one bit lets the comparison of whole sequences
    // catch an edit that also touches another step or field.
    expected.SetSkipBit (5, true);
    EXPECT_TRUE (decodeSequence (sent[0]) == expected);
    EXPECT_TRUE (engine.preset.arpeg.GetSkipBit (5));
    EXPECT_FALSE (engine.preset.arpeg.GetSkipBit (4));

    for (auto* button : { step->tieButton.get(), step->restButton.get(), step->ratchetButton.get() })
    {
        button->triggerClick();
        EXPECT_EQ (sentAfterPumping().size(), 1u) << button->getName();
    }
    EXPECT_EQ (engine.preset.arpeg.steps[5].tie, 1);
    EXPECT_EQ (engine.preset.arpeg.steps[5].rest, 1);
    EXPECT_TRUE (engine.preset.arpeg.GetRatchetBit (5));
}

TEST_F (StepFixture, PitchDragWritesTheNoteAndAPlainClickSendsNothing)
{
    const juce::Point<float> start (30.0f, 10.0f);
    auto& pitch = *step->pitch1Slider;
    // The slider first takes the step's stored note, so the plain click below has nothing new to
    // write.
    step->pitch1Slider->setValue (engine.preset.arpeg.steps[5].note);
    pitch.mouseDown (dizoda::test::mouseEvent (pitch, start, start));
    pitch.mouseUp (dizoda::test::mouseEvent (pitch, start, start));
    EXPECT_TRUE (sentAfterPumping().empty()) << "an unchanged pitch is not rewritten nor sent";

    pitch.mouseDown (dizoda::test::mouseEvent (pitch, start, start));
    pitch.mouseDrag (dizoda::test::mouseEvent (pitch, start.translated (0, -7), start, {}, 1, true));
    pitch.mouseUp (dizoda::test::mouseEvent (pitch, start.translated (0, -7), start, {}, 1, true));
    auto sent = sentAfterPumping();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (engine.preset.arpeg.steps[5].note, before.steps[5].note + 1);
    EXPECT_EQ (decodeSequence (sent[0]).steps[5].note, before.steps[5].note + 1);

    // Here the slider is moved away from its stored note before the click. One message is expected
    // for the value change and the click together.
    step->pitch2Slider->setValue (72);
    auto& pitch2 = *step->pitch2Slider;
    pitch2.mouseDown (dizoda::test::mouseEvent (pitch2, start, start));
    pitch2.mouseUp (dizoda::test::mouseEvent (pitch2, start, start));
    ASSERT_EQ (sentAfterPumping().size(), 1u);
    EXPECT_EQ (engine.preset.arpeg.steps[5].note2, 72);
}

TEST_F (StepFixture, VelocityDragSendsOnceOnRelease)
{
    auto& velocity = *step->velocitySlider;
    velocity.setValue (64, juce::dontSendNotification);
    const juce::Point<float> start (35.0f, 14.0f);
    velocity.mouseDown (dizoda::test::mouseEvent (velocity, start, start));
    // Ten drag events, from 2 to 20 pixels up; the release below happens at the last of these
    // positions.
    for (int dy = 2; dy <= 20; dy += 2)
        velocity.mouseDrag (dizoda::test::mouseEvent (velocity, start.translated (0, (float) -dy), start, {}, 1, true));
    EXPECT_TRUE (sentAfterPumping().empty()) << "nothing while dragging";
    EXPECT_GT (velocity.getValue(), 64);
    velocity.mouseUp (dizoda::test::mouseEvent (velocity, start.translated (0, -20), start, {}, 1, true));
    auto sent = sentAfterPumping();
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (engine.preset.arpeg.steps[5].vel, (int) velocity.getValue());

    step->modulationSlider->setValue (200, juce::sendNotificationAsync);
    ASSERT_EQ (sentAfterPumping().size(), 1u);
    EXPECT_EQ (engine.preset.arpeg.steps[5].mod, 200) << "the raw value, not the shown -128..127";
}

TEST_F (StepFixture, StepOutsideTheSequenceIsRefused)
{
    // Steps run from 0 to 63, so 64 is the first one past the end. A refused number must leave the
    // component on step 5.
    for (int bad : { -1, 64, 1000 })
    {
        EXPECT_FALSE (step->setStepID (bad));
        EXPECT_EQ (step->getStepID(), 5);
    }
    EXPECT_TRUE (step->setStepID (63));
    step->tieButton->triggerClick();
    ASSERT_EQ (sentAfterPumping().size(), 1u);
    EXPECT_EQ (engine.preset.arpeg.steps[63].tie, 1);
}

TEST_F (StepFixture, EditsWaitForTheMidiThreadsHoldOnThePreset)
{
    std::atomic<bool> holding { false };
    std::thread midiThread (
        [this, &holding]
        {
            const juce::ScopedLock guard (engine.presetLock);
            holding = true;
            juce::Thread::sleep (150);
        });
    // Wait until the other thread really owns the lock. Otherwise this thread could take it first
    // and the edit would not have to wait at all.
    while (! holding)
        juce::Thread::yield();
    const auto started = juce::Time::getMillisecondCounterHiRes();
    step->restButton->setToggleState (true, juce::dontSendNotification);
    // Called directly because triggerClick only posts the click and returns at once, which would
    // leave no wait to measure.
    step->buttonClicked (step->restButton.get());
    const auto waited = juce::Time::getMillisecondCounterHiRes() - started;
    midiThread.join();
    // The clock starts after the other thread took the lock, so the wait can be somewhat shorter
    // than its 150 ms sleep; 100 leaves room for that.
    EXPECT_GE (waited, 100.0) << "the edit took the preset's lock";
    EXPECT_EQ (engine.preset.arpeg.steps[5].rest, 1);
}

TEST_F (StepFixture, DisabledLookStillEdits)
{
    step->setEnabledColours (false);
    // JUCE keeps a component's alpha in eight bits, so 0.3 does not come back exactly: 76 / 255 is
    // about 0.298.
    EXPECT_NEAR (step->tieButton->getAlpha(), 0.3f, 0.01f);
    EXPECT_EQ (step->velocitySlider->getLabel()->findColour (juce::Label::textColourId), juce::Colour (70, 55, 20));
    step->tieButton->triggerClick();
    EXPECT_EQ (sentAfterPumping().size(), 1u);
    step->setEnabledColours (true);
    EXPECT_FLOAT_EQ (step->tieButton->getAlpha(), 1.0f);
}

TEST_F (StepFixture, LayoutAtTheDesignSize)
{
    // At 79 by 213 the half-width buttons span x 2 to 38 and 41 to 77, which leaves a margin of 2
    // on both sides. The lowest row ends at 182 + 29 = 211, again 2 from the edge.
    EXPECT_EQ (step->pitch1Slider->getBounds(), juce::Rectangle<int> (2, 22, 75, 29));
    EXPECT_EQ (step->restButton->getBounds(), juce::Rectangle<int> (2, 150, 36, 29));
    EXPECT_EQ (step->ratchetButton->getBounds(), juce::Rectangle<int> (41, 182, 36, 29));
    EXPECT_EQ (step->pitch1Slider->getName(), "Pitch1");
    EXPECT_EQ (step->modulationSlider->getLabel()->getText(), "0");
}
