#include "PanelSequencer.h"
#include "PanelSequencerLayout.h"
#include "ProcessorLinkSupport.h"
#include "SequenceFile.h"
#include "SequencerEditing.h"
#include "processor/TempFolder.h"

#include <gtest/gtest.h>

using namespace dizoda::test;

namespace
{
constexpr int firstStepParameter = 191, lastStepParameter = 192;

// A sequencer page on a processor with the simulated instrument behind its ports.
struct PageRig
{
    PageRig()
    {
        link.settle();
        link.instrument->clearReceived();
        page = std::make_unique<PanelSequencer> (link.processor.get());
    }

    PluginAudioProcessor& processor() { return *link.processor; }

    SysexReader::CArpeg record()
    {
        const juce::ScopedLock guard (processor().presetLock);
        return processor().presetReader->arpeg;
    }

    void setRecord (const SysexReader::CArpeg& sequence)
    {
        const juce::ScopedLock guard (processor().presetLock);
        processor().presetReader->arpeg = sequence;
    }

    int parameterStep (int index)
    {
        auto& p = processor().parametersManager;
        return juce::roundToInt (p.convertFrom01 (index, p.getHostValue (index)));
    }

    // Every sequence message the instrument received, decoded.
    std::vector<SysexReader::CArpeg> sentSequences()
    {
        std::vector<SysexReader::CArpeg> result;
        for (const auto& m : link.instrument->getReceived())
        {
            if (m.getRawDataSize() != SysexReader::sequenceMessageSize)
                continue;
            SysexReader reader;
            if (reader.fillPackedSequenceFromSysex (m))
                result.push_back (reader.arpeg);
        }
        return result;
    }

    // Lets the page's pending notifications and its coalesced send run, and the instrument take what came.
    void settle()
    {
        pumpMessages (20);
        pumpUntil ([this] { return ! page->isSequenceSendPending(); });
        link.settle();
    }

    Link link;
    std::unique_ptr<PanelSequencer> page;
};

// The sequence message the instrument gets for a record.
juce::MemoryBlock wireBytes (const SysexReader::CArpeg& sequence)
{
    SysexReader reader;
    reader.arpeg = sequence;
    reader.PackSequence (&reader.packed);
    return reader.createMemoryFromPackedSequence();
}

// The same steps and step range (the step being played is not part of a sequence's content).
bool sameSequence (const SysexReader::CArpeg& a, const SysexReader::CArpeg& b)
{
    return wireBytes (a) == wireBytes (b);
}

SysexReader::CArpeg distinctSequence (int seed)
{
    SysexReader::CArpeg sequence;
    for (int s = 0; s < SysexReader::numSteps; ++s)
    {
        auto& step = sequence.steps[s];
        // Values the sequence message carries unchanged: notes below 127, even velocities.
        step.note = (juce::uint16) ((seed * 7 + s) % 127);
        step.note2 = (juce::uint16) ((seed * 3 + s * 2) % 127);
        step.vel = (juce::uint16) (((seed + s * 2) * 2) % 128);
        step.mod = (juce::uint16) ((seed * 5 + s * 3) % 256);
        step.rest = (s + seed) % 4 == 0 ? 1 : 0;
        step.tie = (s + seed) % 5 == 0 ? 1 : 0;
        sequence.SetSkipBit ((unsigned short) s, (s + seed) % 3 == 0);
        sequence.SetRatchetBit ((unsigned short) s, (s + seed) % 6 == 0);
    }
    sequence.firstStep = (juce::uint16) (seed % 10);
    sequence.lastStep = (juce::uint16) (40 + seed % 20);
    sequence.currentStep = sequence.firstStep;
    return sequence;
}
} // namespace

TEST (SequencerPage, StartsOnTheFirstPageWithNothingChosen)
{
    PageRig rig;
    auto& page = *rig.page;
    EXPECT_EQ (page.modDestCombo->getText(), juce::String());
    EXPECT_EQ (page.modDestCombo->getNumItems(), 89);
    EXPECT_TRUE (page.pageButton1->getToggleState());
    EXPECT_FALSE (page.pageButton2->getToggleState() || page.pageButton3->getToggleState() || page.pageButton4->getToggleState());
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ (page.stepComponents[i]->getStepID(), i);
    EXPECT_EQ (page.ratchetSlider->getLabel()->getText(), "1");
}

TEST (SequencerPage, LaysOutItsChildrenAtAnySize)
{
    PageRig rig;
    auto& page = *rig.page;
    struct Case
    {
        int width, height;
        juce::Component* child;
        juce::Rectangle<int> expected;
    };
    const Case cases[] = {
        { 1440, 328, page.stepComponent1.get(), { 96, 87, 79, 213 } },
        { 1440, 328, page.stepComponent16.get(), { 1266, 87, 79, 213 } },
        { 1440, 328, page.modDestCombo.get(), { 290, 31, 232, 20 } },
        { 1440, 328, page.pageButton4.get(), { 1344, 30, 36, 24 } },
        { 1440, 328, page.modAmountSlider.get(), { 544, 32, 58, 20 } },
        { 1440, 328, page.modAmountUpButton.get(), { 594, 27, 17, 13 } },
        { 1440, 328, page.ratchetDownButton.get(), { 76, 43, 17, 13 } },
        { 1440, 328, page.firstStepSlider.get(), { 126, 32, 40, 20 } },
        { 720, 164, page.stepComponent1.get(), { 48, 43, 40, 107 } },
        { 720, 164, page.stepComponent2.get(), { 87, 43, 40, 107 } },
    };
    for (const auto& c : cases)
    {
        page.setSize (c.width, c.height);
        EXPECT_EQ (c.child->getBounds(), c.expected) << c.width << " x " << c.height;
    }
}

TEST (SequencerPage, TheMovedStepSliderGivesWayAndEverythingAgrees)
{
    PageRig rig;
    auto& page = *rig.page;

    enum What
    {
        dragFirst,
        dragLast,
        clickArrow
    };
    struct Move
    {
        What what;
        int value; // for drags
        juce::Button* arrow;
        int expectedFirst, expectedLast;
    };
    auto* firstUp = page.firstStepUpButton.get();
    auto* firstDown = page.firstStepDownButton.get();
    auto* lastUp = page.lastStepUpButton.get();
    auto* lastDown = page.lastStepDownButton.get();
    const Move moves[] = {
        { dragLast, 10, nullptr, 1, 10 },
        { dragFirst, 20, nullptr, 10, 10 }, // above the last step: stops there
        { clickArrow, 0, firstUp, 10, 10 },
        { clickArrow, 0, lastDown, 10, 10 }, // below the first step: stays
        { clickArrow, 0, firstDown, 9, 10 },
        { clickArrow, 0, firstDown, 8, 10 },
        { dragLast, 1, nullptr, 8, 8 },
        { clickArrow, 0, lastUp, 8, 9 },
        { dragFirst, 64, nullptr, 9, 9 },
        { dragLast, 64, nullptr, 9, 64 },
        { clickArrow, 0, lastUp, 9, 64 }, // the range ends at 64
        { dragFirst, 64, nullptr, 64, 64 },
        { clickArrow, 0, lastDown, 64, 64 },
        { clickArrow, 0, firstDown, 63, 64 },
        { dragFirst, 1, nullptr, 1, 64 },
        { clickArrow, 0, firstDown, 1, 64 }, // the range starts at 1
    };

    int n = 0;
    for (const auto& move : moves)
    {
        SCOPED_TRACE ("move " + juce::String (n++));
        if (move.what == dragFirst)
            page.firstStepSlider->setValue (move.value, juce::sendNotificationSync);
        else if (move.what == dragLast)
            page.lastStepSlider->setValue (move.value, juce::sendNotificationSync);
        else
            move.arrow->triggerClick();
        pumpMessages (30);

        const auto first = (int) page.firstStepSlider->getValue();
        const auto last = (int) page.lastStepSlider->getValue();
        EXPECT_EQ (first, move.expectedFirst);
        EXPECT_EQ (last, move.expectedLast);
        const auto record = rig.record();
        EXPECT_EQ (record.firstStep, first - 1);
        EXPECT_EQ (record.lastStep, last - 1);
        EXPECT_EQ (rig.parameterStep (firstStepParameter), first - 1);
        EXPECT_EQ (rig.parameterStep (lastStepParameter), last - 1);
    }

    rig.settle();
    const auto sent = rig.sentSequences();
    ASSERT_FALSE (sent.empty());
    EXPECT_EQ (sent.back().firstStep, 0);
    EXPECT_EQ (sent.back().lastStep, 63);
    const auto atInstrument = rig.link.instrument->getEditBuffer().arpeg;
    EXPECT_EQ (atInstrument.firstStep, 0);
    EXPECT_EQ (atInstrument.lastStep, 63);
}

TEST (SequencerPage, ADragDoesNotFloodTheLink)
{
    PageRig rig;
    auto& page = *rig.page;
    for (int v = 64; v >= 5; --v)
        page.lastStepSlider->setValue (v, juce::sendNotificationSync);
    rig.settle();

    const auto sent = rig.sentSequences();
    EXPECT_GE (sent.size(), 1u);
    EXPECT_LE (sent.size(), 2u) << "one at once, one with the final state";
    ASSERT_FALSE (sent.empty());
    EXPECT_EQ (sent.back().lastStep, 4);
}

TEST (SequencerPage, RandomizeTouchesOnlyTheRangeAndKeepsNotesAndSkips)
{
    PageRig rig;
    auto& page = *rig.page;
    const auto before = distinctSequence (3);
    rig.setRecord (before);
    page.lastStepSlider->setValue (30, juce::sendNotificationSync);
    page.firstStepSlider->setValue (20, juce::sendNotificationSync);
    rig.settle();
    const auto ranged = rig.record();
    rig.link.instrument->clearReceived();

    page.randomizer.setSeed (1234);
    page.randomizeButton->triggerClick();
    rig.settle();

    const auto after = rig.record();
    int changed = 0;
    for (int s = 0; s < SysexReader::numSteps; ++s)
    {
        const auto& a = after.steps[s];
        const auto& b = ranged.steps[s];
        EXPECT_EQ (a.skip, b.skip) << s;
        if (s < 19 || s > 29)
        {
            EXPECT_TRUE (a == b) << "step " << s << " lies outside 20..30";
            continue;
        }
        changed += a == b ? 0 : 1;
        EXPECT_LE (std::abs ((int) a.note - (int) b.note), 12);
        EXPECT_LE ((int) a.note, 127);
        EXPECT_LE ((int) a.note2, 127);
    }
    EXPECT_GT (changed, 5);
    EXPECT_EQ (after.firstStep, 19);
    EXPECT_EQ (after.lastStep, 29);

    const auto received = rig.link.instrument->getReceived();
    ASSERT_EQ (received.size(), 1u);
    EXPECT_TRUE (juce::MemoryBlock (received[0].getRawData(), (size_t) received[0].getRawDataSize()) == wireBytes (after))
        << "the instrument gets the randomized sequence, once";
}

TEST (SequencerPage, DiscardBringsBackTheSequenceOfTheCurrentPreset)
{
    PageRig rig;
    auto& page = *rig.page;

    // A sequence dump from the instrument: what it holds becomes the sequence edits are discarded to.
    auto fromInstrument = rig.link.instrument->getEditBuffer();
    fromInstrument.arpeg = distinctSequence (5);
    rig.link.instrument->setEditBuffer (fromInstrument);
    rig.link.instrument->sendRaw (rig.link.instrument->makeSequenceDump());
    ASSERT_TRUE (pumpUntil ([&] { return sameSequence (rig.record(), distinctSequence (5)); }));
    page.updateSequencer();

    page.randomizeButton->triggerClick();
    page.lastStepSlider->setValue (3, juce::sendNotificationSync);
    rig.settle();
    ASSERT_FALSE (sameSequence (rig.record(), distinctSequence (5)));

    page.discardButton->triggerClick();
    rig.settle();
    EXPECT_TRUE (sameSequence (rig.record(), distinctSequence (5)));
    EXPECT_EQ (rig.parameterStep (firstStepParameter), distinctSequence (5).firstStep);
    EXPECT_EQ (rig.parameterStep (lastStepParameter), distinctSequence (5).lastStep);
    EXPECT_EQ ((int) page.lastStepSlider->getValue(), distinctSequence (5).lastStep + 1);
    EXPECT_TRUE (sameSequence (rig.link.instrument->getEditBuffer().arpeg, distinctSequence (5)));

    // Then a preset is loaded: discarding now brings back its sequence, not the one received before.
    SysexReader preset;
    preset.arpeg = distinctSequence (8);
    preset.fillMemoryFromPreset();
    rig.processor().loadPreset (preset, false);
    page.updateSequencer();
    page.randomizeButton->triggerClick();
    rig.settle();
    ASSERT_FALSE (sameSequence (rig.record(), distinctSequence (8)));

    page.discardButton->triggerClick();
    rig.settle();
    EXPECT_TRUE (sameSequence (rig.record(), distinctSequence (8)));
    EXPECT_EQ (rig.parameterStep (lastStepParameter), distinctSequence (8).lastStep);
}

namespace
{
// Answers the page's dialogs: the file the user picks, and the messages shown.
struct ScriptedDialogs
{
    explicit ScriptedDialogs (PanelSequencer& page)
    {
        auto& d = page.dialogs();
        d.chooseFileToSave = [this] (const juce::String& title, const juce::File& start, const juce::String& pattern, std::function<void (juce::File)> chosen)
        {
            titles.add (title);
            starts.add (start.getFullPathName());
            patterns.add (pattern);
            if (answer != juce::File())
                chosen (answer);
        };
        d.chooseFileToOpen = d.chooseFileToSave;
        d.showMessage = [this] (const juce::String&, const juce::String& text, std::function<void()> closed)
        {
            messages.add (text);
            if (closed)
                closed();
        };
    }

    juce::File answer;
    juce::StringArray titles, starts, patterns, messages;
};
} // namespace

TEST (SequencerPage, SaveThenLoadChangesNothingAndSendsTheSequenceOnce)
{
    PageRig rig;
    auto& page = *rig.page;
    TempFolder temp;
    ScriptedDialogs dialogs (page);
    rig.processor().getPropertiesFile()->setValue ("CurrentWorkingDirectorySequence", temp.folder.getFullPathName());

    rig.setRecord (distinctSequence (2));
    page.lastStepSlider->setValue (50, juce::sendNotificationSync);
    page.firstStepSlider->setValue (4, juce::sendNotificationSync);
    page.modDestCombo->setText ("Mod1 Pitch Dest ", juce::sendNotificationSync);
    page.modAmountSlider->setValue (9000, juce::sendNotificationSync);
    page.ratchetSlider->setValue (3, juce::sendNotificationSync);
    page.modOnlyButton->setToggleState (true, juce::sendNotificationSync);
    rig.settle();
    const auto saved = rig.record();
    const auto parameters = [&rig]
    {
        std::vector<float> values;
        for (auto index : { 158, 159, 161, 164, 191, 192 })
            values.push_back (rig.processor().getParameter (index));
        return values;
    };
    const auto parametersBefore = parameters();
    EXPECT_EQ (juce::roundToInt (rig.processor().parametersManager.getValue (159)), 40);

    dialogs.answer = temp.folder.getChildFile ("mine.seq");
    page.saveButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return dialogs.answer.existsAsFile(); }));
    EXPECT_EQ (dialogs.titles[0], "Save Sequence as ");
    EXPECT_EQ (dialogs.starts[0], temp.folder.getChildFile ("Dizoda Sequence").getFullPathName());
    EXPECT_EQ (dialogs.patterns[0], "*.seq");
    EXPECT_TRUE (dialogs.messages.isEmpty());

    // Change the steps, then load: the file brings everything back and nothing else moves.
    rig.setRecord (distinctSequence (9));
    rig.link.instrument->clearReceived();
    rig.link.host_.clear();
    page.loadButton->triggerClick();
    rig.settle();
    EXPECT_EQ (dialogs.titles[1], "Load Sequence ");
    EXPECT_TRUE (sameSequence (rig.record(), saved));
    EXPECT_TRUE (parameters() == parametersBefore);
    EXPECT_TRUE (rig.link.host_.changes.empty()) << "no widget reports a change";
    EXPECT_EQ (rig.link.instrument->getNumReceived(), 1) << "only the load's own sending of the sequence";
    EXPECT_EQ (rig.link.pref ("CurrentWorkingDirectorySequence"), temp.folder.getFullPathName());
}

TEST (SequencerPage, ARefusedFileSaysWhyAndChangesNothing)
{
    PageRig rig;
    auto& page = *rig.page;
    TempFolder temp;
    ScriptedDialogs dialogs (page);
    rig.setRecord (distinctSequence (4));
    rig.settle();
    const auto before = rig.record();
    rig.link.instrument->clearReceived();

    dialogs.answer = temp.folder.getChildFile ("hostile.seq");
    ASSERT_TRUE (dialogs.answer.replaceWithText ("<!DOCTYPE x [<!ENTITY z SYSTEM \"/dev/zero\">]><DIZODA_SEQUENCE firstStep=\"&z;\"/>"));
    page.loadButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return dialogs.messages.size() == 1; }));
    EXPECT_TRUE (dialogs.messages[0].contains ("DOCTYPE")) << dialogs.messages[0];
    rig.settle();
    EXPECT_TRUE (rig.record() == before);
    EXPECT_EQ (rig.link.instrument->getNumReceived(), 0);

    // A save that cannot be written says so too.
    dialogs.answer = temp.folder.getChildFile ("no such folder/a.seq");
    page.saveButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return dialogs.messages.size() == 2; }));
    EXPECT_TRUE (dialogs.messages[1].contains ("not saved")) << dialogs.messages[1];
}

TEST (SequencerPage, LoadingAFileAppliesItsSettingsThroughTheControls)
{
    PageRig rig;
    auto& page = *rig.page;
    TempFolder temp;
    ScriptedDialogs dialogs (page);
    dialogs.answer = temp.folder.getChildFile ("other.seq");
    ASSERT_TRUE (dialogs.answer.replaceWithText (
        "<OTHER version=\"1.1.1\" p_Ratchet_Count=\"9\" firstStep=\"3\" lastStep=\"12\" p_Seq_Mod_Dest=\"Filter Drive\" p_Seq_Mod_Amt=\"8192\" p_Seq_ModOnly=\"1\">"
        "<a note=\"60\" vel=\"100\" SkipBit=\"1\"/></OTHER>"));
    rig.link.host_.clear();
    page.loadButton->triggerClick();
    rig.settle();

    auto& parameters = rig.processor().parametersManager;
    EXPECT_EQ (juce::roundToInt (parameters.getValue (164)), 7) << "ratchet 9 is the largest count";
    EXPECT_EQ (page.ratchetSlider->getLabel()->getText(), "8");
    EXPECT_EQ (juce::roundToInt (parameters.getValue (159)), 2);
    EXPECT_EQ (juce::roundToInt (parameters.getValue (158)), 8192);
    EXPECT_EQ (juce::roundToInt (parameters.getValue (161)), 1);
    EXPECT_EQ (rig.parameterStep (firstStepParameter), 2);
    EXPECT_EQ (rig.parameterStep (lastStepParameter), 11);
    const auto record = rig.record();
    EXPECT_EQ (record.steps[0].note, 60);
    EXPECT_TRUE (record.GetSkipBit (0));
    EXPECT_TRUE (record.steps[1] == SysexReader::CArpeg::Step {});
    EXPECT_EQ (rig.link.host_.getGestures(), juce::StringArray ({ "begin 161", "end 161" }));
}

TEST (SequencerPage, ModOnlyIsOneGestureAndSendsNoSequence)
{
    PageRig rig;
    auto& page = *rig.page;
    rig.link.host_.clear();
    page.modOnlyButton->triggerClick();
    rig.settle();
    EXPECT_EQ (juce::roundToInt (rig.processor().parametersManager.getValue (161)), 1);
    EXPECT_EQ (rig.link.host_.getGestures(), juce::StringArray ({ "begin 161", "end 161" }));
    EXPECT_TRUE (rig.sentSequences().empty());
}

TEST (SequencerPage, ArrowsStayWithinTheirSliders)
{
    PageRig rig;
    auto& page = *rig.page;
    struct Case
    {
        juce::Slider* slider;
        double start;
        juce::Button* arrow;
        double expected;
    };
    const Case cases[] = {
        { page.modAmountSlider.get(), 16300, page.modAmountUpButton.get(), 16383 },
        { page.modAmountSlider.get(), 100, page.modAmountDownButton.get(), 0 },
        { page.modAmountSlider.get(), 1000, page.modAmountUpButton.get(), 1163 },
        { page.ratchetSlider.get(), 0, page.ratchetDownButton.get(), 0 },
        { page.ratchetSlider.get(), 7, page.ratchetUpButton.get(), 7 },
        { page.ratchetSlider.get(), 3, page.ratchetUpButton.get(), 4 },
    };
    for (const auto& c : cases)
    {
        c.slider->setValue (c.start, juce::sendNotificationSync);
        c.arrow->triggerClick();
        pumpMessages (30);
        EXPECT_EQ (c.slider->getValue(), c.expected);
        EXPECT_EQ (juce::roundToInt (rig.processor().parametersManager.getValue (rig.processor().getParameterIDFromName (c.slider->getName()))), (int) c.expected);
    }
}

TEST (SequencerPage, ShowsTheParametersAndThePageOfStepsChosen)
{
    PageRig rig;
    auto& page = *rig.page;
    rig.setRecord (distinctSequence (6));

    struct DestinationCase
    {
        int value;
        const char* shown;
    };
    for (const auto& c : { DestinationCase { 0, "Off / None" }, DestinationCase { 2, "Filter Drive" }, DestinationCase { 21, "" },
                           DestinationCase { 92, "" }, DestinationCase { 94, "Mod Wheel" } })
    {
        JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
        rig.processor().setParameterNotifyingHost (159, rig.processor().parametersManager.convertTo01 (159, (float) c.value));
        JUCE_END_IGNORE_WARNINGS_GCC_LIKE
        page.updateParametersFromFilter();
        EXPECT_EQ (page.modDestCombo->getText(), juce::String (c.shown)) << c.value;
    }

    page.pageButton4->triggerClick();
    pumpMessages (20);
    EXPECT_EQ (page.currentPage, 3);
    EXPECT_EQ (page.stepComponents[0]->getStepID(), 48);
    EXPECT_EQ (page.stepComponents[15]->getStepID(), 63);
    EXPECT_EQ (page.stepComponents[0]->stepLabel->getText(), "49");
    EXPECT_EQ (page.stepComponents[15]->stepLabel->getText(), "64");
    EXPECT_EQ (page.stepComponents[0]->pitch1Slider->getValue(), distinctSequence (6).steps[48].note);
}

TEST (SequencerPage, EveryChildIsMadeAndStackedAsItsLayoutRowSays)
{
    // The page's children in stacking order are the layout table's rows, each made as the musician meets it: its
    // component name (the parameter it edits, if any), the artwork of its faces, whether it toggles, and its range.
    PageRig rig;
    auto& page = *rig.page;
    ASSERT_EQ (page.getNumChildComponents(), sequencer_layout::numItems);

    const auto image = [] (const void* data, int size) { return juce::ImageCache::getFromMemory (data, size); };
    const auto pushKey = image (PanelSequencer::pushbutton_rectangleOff_png, PanelSequencer::pushbutton_rectangleOff_pngSize);
    const auto upOff = image (PanelSequencer::arrow_upOff_10px_png, PanelSequencer::arrow_upOff_10px_pngSize);
    const auto upOn = image (PanelSequencer::arrow_upOn_10px_png, PanelSequencer::arrow_upOn_10px_pngSize);
    const auto downOff = image (PanelSequencer::arrow_downOff_10px_png, PanelSequencer::arrow_downOff_10px_pngSize);
    const auto downOn = image (PanelSequencer::arrow_downOn_10px_png, PanelSequencer::arrow_downOn_10px_pngSize);

    struct Row
    {
        juce::Component* child;
        const char* componentName;
        double minimum = 0, maximum = 0; // sliders
        bool toggles = false; // buttons
        int radioGroup = 0;
    };
    std::vector<Row> rows;
    for (auto* step : page.stepComponents)
        rows.push_back ({ step, "" });
    rows.push_back ({ page.modDestCombo.get(), "p_Seq_Mod_Dest" });
    for (auto* button : { page.pageButton1.get(), page.pageButton2.get(), page.pageButton3.get(), page.pageButton4.get() })
        rows.push_back ({ button, "", 0, 0, true, 1 });
    rows.push_back ({ page.modOnlyButton.get(), "p_Seq_ModOnly", 0, 0, true });
    for (auto* button : { page.loadButton.get(), page.saveButton.get(), page.discardButton.get(), page.randomizeButton.get() })
        rows.push_back ({ button, "" });
    rows.push_back ({ page.lastStepSlider.get(), "", 1, 64 });
    rows.push_back ({ page.firstStepSlider.get(), "", 1, 64 });
    rows.push_back ({ page.modAmountSlider.get(), "p_Seq_Mod_Amt", 0, 16383 });
    for (auto* arrow : { page.firstStepUpButton.get(), page.firstStepDownButton.get(), page.lastStepUpButton.get(),
                         page.lastStepDownButton.get(), page.modAmountUpButton.get(), page.modAmountDownButton.get() })
        rows.push_back ({ arrow, "" });
    rows.push_back ({ page.ratchetSlider.get(), "p_Ratchet_Count", 0, 7 });
    for (auto* arrow : { page.ratchetUpButton.get(), page.ratchetDownButton.get() })
        rows.push_back ({ arrow, "" });
    ASSERT_EQ ((int) rows.size(), sequencer_layout::numItems);

    for (int i = 0; i < sequencer_layout::numItems; ++i)
    {
        const auto& item = sequencer_layout::items[i];
        const auto& row = rows[(size_t) i];
        SCOPED_TRACE (item.name);
        ASSERT_EQ (page.getChildComponent (i), row.child) << "stacked as the table lists it";
        EXPECT_EQ (row.child->getName(), juce::String (row.componentName));
        EXPECT_TRUE (row.child->getComponentID().isEmpty());
        EXPECT_TRUE (row.child->isVisible());
        if (auto* tip = dynamic_cast<juce::SettableTooltipClient*> (row.child))
            EXPECT_TRUE (tip->getTooltip().isEmpty());

        switch (item.kind)
        {
            case sequencer_layout::Kind::stepEditor:
                EXPECT_NE (dynamic_cast<SequenceStepComponent*> (row.child), nullptr);
                break;
            case sequencer_layout::Kind::comboBox:
            {
                auto& list = dynamic_cast<juce::ComboBox&> (*row.child);
                EXPECT_FALSE (list.isTextEditable());
                EXPECT_EQ (list.getJustificationType().getFlags(), juce::Justification::centredLeft);
                EXPECT_EQ (list.getTextWhenNothingSelected(), juce::String());
                EXPECT_EQ (list.getTextWhenNoChoicesAvailable(), "(no choices)");
                ASSERT_EQ (list.getNumItems(), dizoda::sequencer::numModDestinations);
                for (int d = 0; d < list.getNumItems(); ++d)
                {
                    EXPECT_EQ (list.getItemId (d), dizoda::sequencer::modDestinations[d].id);
                    EXPECT_EQ (list.getItemText (d), juce::String (dizoda::sequencer::modDestinations[d].text));
                }
                break;
            }
            case sequencer_layout::Kind::pushButton:
            case sequencer_layout::Kind::arrowUp:
            case sequencer_layout::Kind::arrowDown:
            {
                auto& button = dynamic_cast<juce::ImageButton&> (*row.child);
                const bool arrow = item.kind != sequencer_layout::Kind::pushButton;
                const bool up = item.kind == sequencer_layout::Kind::arrowUp;
                EXPECT_EQ (button.getClickingTogglesState(), row.toggles);
                EXPECT_EQ (button.getRadioGroupId(), row.radioGroup);
                EXPECT_EQ (button.getTriggeredOnMouseDown(), arrow) << "an arrow steps at the press";
                EXPECT_EQ (button.getButtonText(), button.getName());
                EXPECT_TRUE (button.getNormalImage() == (arrow ? (up ? upOff : downOff) : pushKey));
                // Without an image of its own the face under the mouse is the one at rest.
                EXPECT_TRUE (button.getOverImage() == button.getNormalImage());
                EXPECT_TRUE (button.getDownImage() == (arrow ? (up ? upOn : downOn) : pushKey));
                break;
            }
            case sequencer_layout::Kind::numberSlider:
            case sequencer_layout::Kind::amountSlider:
            {
                auto& slider = dynamic_cast<juce::Slider&> (*row.child);
                EXPECT_EQ (dynamic_cast<Dizoda_NumSlider*> (row.child) != nullptr, item.kind == sequencer_layout::Kind::numberSlider);
                EXPECT_EQ (dynamic_cast<SequencerModAmountSlider*> (row.child) != nullptr, item.kind == sequencer_layout::Kind::amountSlider);
                EXPECT_EQ (slider.getMinimum(), row.minimum);
                EXPECT_EQ (slider.getMaximum(), row.maximum);
                EXPECT_EQ (slider.getInterval(), 1.0);
                EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryVerticalDrag);
                EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::NoTextBox);
                EXPECT_EQ (slider.getTextBoxWidth(), 80);
                EXPECT_EQ (slider.getTextBoxHeight(), 20);
                break;
            }
        }
    }

    // What the musician meets first: the first page of steps chosen, the ratchet count read from 1.
    EXPECT_EQ (page.ratchetSlider->getOffset(), 1);
    EXPECT_EQ (page.firstStepSlider->getOffset(), 0);
    EXPECT_EQ (page.lastStepSlider->getOffset(), 0);
}

TEST (SequencerPage, APageButtonChoosesItsPageAloneAndTheMemoryButtonsDoNotStayDown)
{
    PageRig rig;
    auto& page = *rig.page;
    juce::Button* pageButtons[] = { page.pageButton1.get(), page.pageButton2.get(), page.pageButton3.get(), page.pageButton4.get() };
    for (int chosen : { 2, 1, 3, 0 })
    {
        pageButtons[chosen]->triggerClick();
        pumpMessages (20);
        for (int b = 0; b < 4; ++b)
            EXPECT_EQ (pageButtons[b]->getToggleState(), b == chosen) << "chose " << chosen;
        EXPECT_EQ (page.stepComponents[0]->getStepID(), chosen * 16);
    }

    page.randomizeButton->triggerClick();
    page.discardButton->triggerClick();
    rig.settle();
    EXPECT_FALSE (page.randomizeButton->getToggleState());
    EXPECT_FALSE (page.discardButton->getToggleState());
}

TEST (SequencerPage, AnArrowStepsItsSliderAtThePressThroughItsOwnMouseHandler)
{
    PageRig rig;
    auto& page = *rig.page;
    page.setVisible (true);
    struct Case
    {
        juce::Button* arrow;
        juce::Slider* slider;
        double start, expected;
    };
    const Case cases[] = {
        { page.ratchetUpButton.get(), page.ratchetSlider.get(), 2, 3 },
        { page.ratchetDownButton.get(), page.ratchetSlider.get(), 2, 1 },
        { page.modAmountUpButton.get(), page.modAmountSlider.get(), 1000, 1163 },
        { page.lastStepDownButton.get(), page.lastStepSlider.get(), 20, 19 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        c.slider->setValue (c.start, juce::sendNotificationSync);
        pumpMessages (20);
        juce::Component& arrow = *c.arrow; // the button's own handlers, reached as any mouse event reaches them
        const auto centre = arrow.getLocalBounds().getCentre().toFloat();
        const auto now = juce::Time::getCurrentTime();
        const juce::MouseEvent press (juce::Desktop::getInstance().getMainMouseSource(), centre,
                                      juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier), 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                                      &arrow, &arrow, now, centre, now, 1, false);
        arrow.mouseDown (press);
        // Stepped at once, while the button is held (the slider tells its listeners later, on the message loop).
        EXPECT_EQ (c.slider->getValue(), c.expected);
        arrow.mouseUp (press);
        pumpMessages (20);
        EXPECT_EQ (c.slider->getValue(), c.expected) << "the release adds no second step";
    }
}
