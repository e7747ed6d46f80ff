// The sequencer page inside the editor: shown by its page button, refreshed by the editor, pictured.
#include "EditorFixture.h"

using namespace dizoda::test;

TEST (SequencerPageInEditor, ShowsTheCurrentSequenceAndIsPictured)
{
    EditorRig rig;
    auto& editor = rig.openEditor();
    rig.settle();

    // A sequence from the instrument, announced with command 105.
    auto preset = rig.instrument().getEditBuffer();
    // The multipliers give neighbouring steps different values, and the flags overlap: step 6 is
    // tied and ratcheted, step 10 is a rest, skipped and ratcheted.
    for (int s = 0; s < SysexReader::numSteps; ++s)
    {
        auto& step = preset.arpeg.steps[s];
        step.note = (juce::uint16) (48 + (s * 5) % 24);
        step.note2 = (juce::uint16) (60 + (s * 7) % 12);
        step.vel = (juce::uint16) (40 + (s * 6) % 80);
        step.mod = (juce::uint16) ((s * 37) % 256);
        step.rest = s % 7 == 3 ? 1 : 0;
        step.tie = s % 5 == 1 ? 1 : 0;
        preset.arpeg.SetSkipBit ((unsigned short) s, s % 11 == 10);
        preset.arpeg.SetRatchetBit ((unsigned short) s, s % 4 == 2);
    }
    preset.arpeg.firstStep = 2;
    preset.arpeg.lastStep = 13;
    rig.instrument().setEditBuffer (preset);
    rig.instrument().sendRaw (rig.instrument().makeSequenceDump());
    // The dump arrives through the message loop, so the test waits for its last step, reading the
    // preset under its lock. Going on earlier would show the old sequence.
    ASSERT_TRUE (pumpUntil ([&] {
        const juce::ScopedLock guard (rig.processor().presetLock);
        return rig.processor().presetReader->arpeg.lastStep == 13;
    }));

    editor.showSequencer_k->setToggleState (true, juce::sendNotificationSync);
    // Called directly rather than posted, so the values can be checked on the next lines.
    editor.handleCommandMessage (105);
    auto& page = *editor.panelSequencer;
    ASSERT_TRUE (page.isVisible());
    // Steps count from 0 in the preset and from 1 on the page: 2 shows as 3, 13 as 14.
    EXPECT_EQ ((int) page.firstStepSlider->getValue(), 3);
    EXPECT_EQ ((int) page.lastStepSlider->getValue(), 14);
    // Notes are shown unshifted: step 4 holds 48 + 20 = 68.
    EXPECT_EQ (page.stepComponents[4]->pitch1Slider->getValue(), preset.arpeg.steps[4].note);
    EXPECT_EQ (page.stepComponents[15]->stepLabel->getText(), "16");

    // The numbers follow their values on the message loop.
    EXPECT_TRUE (pumpUntil ([&] { return page.firstStepSlider->getLabel()->getText() == "3"
                                         && page.stepComponents[4]->velocitySlider->getLabel()->getText() == juce::String (preset.arpeg.steps[4].vel); }));
    // Taken after the wait above, so the picture has the new numbers.
    const auto file = rig.screenshotShowing ("sequencer-page", page, 20);
    EXPECT_TRUE (file.existsAsFile());
}
