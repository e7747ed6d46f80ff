// The controls on the engine's real processor, with the simulated instrument behind the virtual port layer.
#include "MouseSupport.h"
#include "ProcessorLinkSupport.h"
#include "ProgressWindow.h"
#include "SequenceStepComponent.h"

#include <gtest/gtest.h>

using dizoda::test::pumpMessages;

namespace
{
// Copies the sequence while holding the preset lock, so the caller gets a consistent snapshot and
// can compare it after the lock is released.
SysexReader::CArpeg currentSequence (PluginAudioProcessor& processor)
{
    const juce::ScopedLock guard (processor.presetLock);
    return processor.presetReader->arpeg;
}

// Turns received bytes back into a sequence with the program's own reader. A failed read is
// reported with the reader's error text, but the function still returns whatever the reader holds.
SysexReader::CArpeg decode (const std::vector<int>& bytes)
{
    std::vector<juce::uint8> raw (bytes.begin(), bytes.end());
    SysexReader reader;
    EXPECT_TRUE (reader.fillPackedSequenceFromMemory (juce::MemoryBlock (raw.data(), raw.size())))
        << reader.getLastError();
    return reader.arpeg;
}

// Pumps first so that queued clicks and slider changes can send, then waits for the expected
// number of messages and lets the link settle. It returns all that was received, so a caller also
// notices messages beyond the count. With a count of 0 there is nothing to wait for.
std::vector<std::vector<int>> sentAfter (dizoda::test::Link& link, size_t count)
{
    pumpMessages (20);
    if (count > 0)
    {
        EXPECT_TRUE (link.instrument->waitForReceived ((int) count));
    }
    link.settle();
    return link.receivedBytes();
}
} // namespace

TEST (ControlsOnTheProcessor, StepSwitchSendsOneSequenceWithOnlyItsBitChanged)
{
    dizoda::test::Link link;
    link.settle();
    // Drops whatever arrived while the link was starting, so that only messages caused by the test
    // are counted.
    link.instrument->clearReceived();
    auto& processor = *link.processor;
    const auto before = currentSequence (processor);

    SequenceStepComponent step (&processor);
    ASSERT_TRUE (step.setStepID (5));
    step.skipButton->triggerClick();
    auto sent = sentAfter (link, 1);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0].size(), 414u);
    auto expected = before;
    expected.SetSkipBit (5, true);
    // Comparing whole sequences proves that the bit of step 5 changed and that no other step or
    // setting did.
    EXPECT_TRUE (decode (sent[0]) == expected);
    EXPECT_TRUE (currentSequence (processor) == expected);
    EXPECT_TRUE (processor.sequence == before) << "the kept copy stays as received, for discard";
}

TEST (ControlsOnTheProcessor, VelocityDragSendsOnceAndAPlainClickNothing)
{
    dizoda::test::Link link;
    link.settle();
    link.instrument->clearReceived();
    auto& processor = *link.processor;
    SequenceStepComponent step (&processor);
    ASSERT_TRUE (step.setStepID (9));

    auto& pitch = *step.pitch1Slider;
    // The slider starts at the step's stored note, so pressing and releasing on the same spot
    // leaves nothing to send.
    pitch.setValue (currentSequence (processor).steps[9].note);
    const juce::Point<float> start (30.0f, 10.0f);
    pitch.mouseDown (dizoda::test::mouseEvent (pitch, start, start));
    pitch.mouseUp (dizoda::test::mouseEvent (pitch, start, start));
    EXPECT_TRUE (sentAfter (link, 0).empty());

    auto& velocity = *step.velocitySlider;
    velocity.setValue (40, juce::dontSendNotification);
    velocity.mouseDown (dizoda::test::mouseEvent (velocity, start, start));
    // Ten drag events move the mouse up from 3 to 30 pixels. Together they must produce one
    // message, not one for each event.
    for (int dy = 3; dy <= 30; dy += 3)
        velocity.mouseDrag (dizoda::test::mouseEvent (velocity, start.translated (0, (float) -dy), start, {}, 1, true));
    velocity.mouseUp (dizoda::test::mouseEvent (velocity, start.translated (0, -30), start, {}, 1, true));
    auto sent = sentAfter (link, 1);
    ASSERT_EQ (sent.size(), 1u);
    // Compared with the slider's final value and not a fixed number, so the test does not depend
    // on how many pixels make one step.
    EXPECT_EQ (decode (sent[0]).steps[9].vel, (int) velocity.getValue());
}

TEST (ControlsOnTheProcessor, ProgressCancelSendsTheCancelRequest)
{
    dizoda::test::Link link;
    link.settle();
    link.instrument->clearReceived();
    ProgressWindow overlay (link.processor.get());
    overlay.buttonClicked (overlay.cancelButton.get());
    EXPECT_FALSE (overlay.isVisible());
    // Here the request passes through the real processor and the port layer, so the test waits for
    // the instrument to receive it.
    auto sent = sentAfter (link, 1);
    ASSERT_EQ (sent.size(), 1u);
    EXPECT_EQ (sent[0], dizoda::test::hexBytes ("F0 04 0C 35 F7"));
}
