// The main panel page on a real processor with the simulated instrument: its children, its layout, and its own
// behaviours (bank buttons, "BankOn", the rate knobs and their clock divisions under Sync).
#include "BindingFixture.h"

#include "ChoiceWidget.h"
#include "PanelEditor.h"
#include "PanelEditorLayout.h"

#include <algorithm>
#include <set>

using namespace dizoda;
using namespace dizoda::test;

// Drives the panel page as a user would and checks what changes on four sides: the page, the
// processor's parameters, the host, and the bytes the simulated instrument receives. Panel owns
// the Link and the page, finds controls by component name, and delivers clicks through the message
// queue. A typical check sets parameters, refreshes the page with updateParametersFromFilter,
// calls forget to drop the setup traffic, acts on a control, and settles the link before reading
// the received bytes. Tests that recall a preset first fill the mirror folder, because a missing
// slot file changes what is sent.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// Parameter indices as the processor takes them. The three clock divisions, bankNum and panelOn
// are missing from the documented set below, so no control edits them by name and the tests reach
// them through the processor.
constexpr int arpRate = 2, arpSync = 3, arpClkDiv = 12, lfo1Rate = 22, lfo1Sync = 24, lfo1ClkDiv = 26, lfo2Rate = 47, lfo2Sync = 49,
              lfo2ClkDiv = 51, bankOn = 193, bankNum = 194, panelOn = 195;

// A main panel on a processor with an editor and a librarian page as the engine sees them.
struct Panel
{
    Panel()
    {
        link.attachEditor();
        page = std::make_unique<PanelEditor> (link.processor.get());
        // The page starts out 424 high, so the height is set here: the position checks below hold
        // for 1440 by 526.
        page->setBounds (0, 0, 1440, 526);
        page->setVisible (true);
        // Building and showing the page may cause traffic, which must not count towards a test's
        // first check.
        forget();
    }

    // The page was built on a raw pointer to the link's processor, so it has to go while the link
    // still lives.
    ~Panel() { page.reset(); }

    juce::Component* child (const juce::String& name)
    {
        for (auto* c : page->getChildren())
            if (c->getName() == name)
                return c;
        return nullptr;
    }

    // The name must belong to a button on the page, since the result of the cast is dereferenced
    // without a check. The same holds for slider() and its sliders.
    juce::Button& button (const juce::String& name) { return *dynamic_cast<juce::Button*> (child (name)); }
    juce::Slider& slider (const juce::String& name) { return *dynamic_cast<juce::Slider*> (child (name)); }

    void click (const juce::String& name)
    {
        // triggerClick only posts the click, so the message queue must run before its effects can
        // be checked.
        button (name).triggerClick();
        drainMessages();
    }

    void forget()
    {
        // Settling comes before clearing, so that messages still on their way do not turn up in
        // the next check.
        link.settle();
        link.instrument->clearReceived();
        link.host_.clear();
    }

    // Gives the number of the one lit bank button, 0 when none is lit and -1 when several are.
    // Once two are lit the result stays at -1, because lit is no longer 0.
    int litBank()
    {
        int lit = 0;
        for (int n = 1; n <= 16; ++n)
            if (button (juce::String (n)).getToggleState())
                lit = lit == 0 ? n : -1;
        return lit;
    }

    Link link;
    std::unique_ptr<PanelEditor> page;
};

// Writes the instrument's own stored preset dumps, 756 bytes each, as the mirror files of slots 0
// to 255. The slot given as except is left out; the default of -1 matches no slot, so all 256 are
// written.
void fillMirror (Link& link, int except = -1)
{
    auto& p = *link.processor;
    p.getHardwareBankFolder().createDirectory();
    for (int slot = 0; slot < 256; ++slot)
        if (slot != except)
            p.getHardwareSlotFile (slot).replaceWithData (link.instrument->makeStoredPresetDump (slot).getRawData(), 756);
}
} // namespace

TEST (MainPanel, NinetySixChildrenInTheirOrderEditTheDocumentedParameters)
{
    Panel panel;
    const auto& children = panel.page->getChildren();
    ASSERT_EQ (children.size(), 96);

    EXPECT_EQ (children[0]->getName(), "p_Mod2_Pitch_Dest");
    EXPECT_EQ (children[1]->getName(), "15");
    EXPECT_EQ (children[14]->getName(), "2");
    EXPECT_EQ (children[15]->getName(), "p_Arp_Rate");
    EXPECT_EQ (children[34]->getName(), "p_Filter_Cutoff"); // between the feedback level and the resonance
    EXPECT_EQ (children[46]->getName(), "p_A_EG_Release");
    EXPECT_EQ (children[47]->getName(), "p_Arp_Sync");
    EXPECT_EQ (children[91]->getName(), "16");
    EXPECT_EQ (children[94]->getName(), "p_LFO2_Range");
    // The popup is the last child, which in JUCE puts it in front of its siblings.
    EXPECT_EQ (children[95], panel.page->valuePopup.get());

    int knobs = 0, widgets = 0, buttons = 0;
    std::set<int> edited;
    for (auto* c : children)
    {
        knobs += dynamic_cast<DizodaSlider*> (c) != nullptr;
        widgets += dynamic_cast<ChoiceWidget*> (c) != nullptr;
        buttons += dynamic_cast<juce::ImageButton*> (c) != nullptr;
        const int index = panel.link.processor->getParameterIDFromName (c->getName());
        // A child whose name is no parameter gives a negative index and is left out of the set.
        if (index >= 0)
        {
            // insert reports false for an index already in the set, which exposes two controls
            // bound to one parameter.
            EXPECT_TRUE (edited.insert (index).second) << "two controls edit " << index;
        }
    }
    // 37 knobs, 11 widgets and 47 buttons make 95 children; the value popup is the 96th.
    EXPECT_EQ (knobs, 37);
    EXPECT_EQ (widgets, 11);
    EXPECT_EQ (buttons, 47);

    // These ranges include both ends and hold 79 indices: the 95 controls less the 16 bank
    // buttons, which edit no parameter of their own.
    std::set<int> documented;
    for (auto [from, to] : std::vector<std::pair<int, int>> { { 2, 5 }, { 7, 10 }, { 16, 25 }, { 39, 39 }, { 41, 41 }, { 43, 50 }, { 64, 64 },
                                                              { 66, 66 }, { 68, 71 }, { 78, 107 }, { 112, 116 }, { 126, 129 }, { 134, 138 }, { 193, 193 } })
        for (int i = from; i <= to; ++i)
            documented.insert (i);
    EXPECT_EQ (edited, documented);
}

TEST (MainPanel, AfterConstruction)
{
    // A bare Link is used here instead of Panel, whose setBounds and setVisible would hide the
    // page's own starting state.
    Link link;
    PanelEditor page (link.processor.get());

    EXPECT_EQ (page.getWidth(), 1440);
    EXPECT_EQ (page.getHeight(), 424);
    EXPECT_FALSE (page.valuePopup->isVisible());
    EXPECT_EQ (page.currentParamId, -1);
    EXPECT_EQ (page.hoverTime, 0);
    EXPECT_TRUE (page.hoverName.isEmpty());
    EXPECT_FALSE (page.isDragging);

    struct Case
    {
        const char* name;
        double defaultValue;
    };
    for (const auto& c : { Case { "p_Filter_Cutoff", 16383 }, Case { "p_LFO1_Rate", 9984 }, Case { "p_Osc1_Octave", 1 }, Case { "p_Filter_Slope", 3 },
                           Case { "p_Osc2_KB_Ctrl", 2 }, Case { "p_Arp_Range", 3 }, Case { "p_LFO1_Range", 1 } })
    {
        // Reset for each case, so a missing name fails the assertion instead of testing the slider
        // found before it.
        juce::Slider* slider = nullptr;
        for (auto* child : page.getChildren())
            if (child->getName() == c.name)
                slider = dynamic_cast<juce::Slider*> (child);
        ASSERT_NE (slider, nullptr) << c.name;
        EXPECT_TRUE (slider->isDoubleClickReturnEnabled()) << c.name;
        EXPECT_EQ (slider->getDoubleClickReturnValue(), c.defaultValue) << c.name;
    }

    for (auto* child : page.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child))
        {
            // This covers the bank buttons too: a click flips their light by itself, whatever the
            // bank state is, until the page is refreshed.
            EXPECT_TRUE (button->getClickingTogglesState()) << child->getName();
        }
}

TEST (MainPanel, NoControlLeavesThePageAndEachHasTheSizeOfItsLook)
{
    Panel panel;

    // The size each kind must have at full size: the size on which the style pass picks that kind's look.
    auto expectedSize = [] (const panel_editor_layout::Control& c) -> juce::Point<int> {
        using K = panel_editor_layout::Kind;
        switch (c.kind)
        {
            case K::knob: return { 72, 78 };
            case K::bigKnob: return { 126, 127 };
            case K::octaveKnob: return { 76, 87 };
            case K::sourceKnob: return { 76, 88 };
            case K::rectSwitch:
            case K::bankButton: return { 36, 25 };
            case K::roundSwitch:
            case K::bigSwitch: return { 26, 26 };
            case K::valuePopup: return { 60, 41 };
            // A negative size means that this kind has no single fixed size, and the loop below
            // skips it.
            case K::choiceWidget: return { -1, -1 };
        }
        return {};
    };

    // The second size is exactly half the first, so rounding in the scaled layout must not push a
    // control over the edge either.
    for (const auto size : { juce::Point<int> (1440, 526), juce::Point<int> (720, 263) })
    {
        panel.page->setSize (size.x, size.y);
        for (auto* c : panel.page->getChildren())
            EXPECT_TRUE (panel.page->getLocalBounds().contains (c->getBounds())) << c->getName() << " at " << size.x;
    }

    // Back to full size, since the expected sizes hold only there.
    panel.page->setSize (1440, 526);
    int i = 0;
    for (const auto& entry : panel_editor_layout::controls)
    {
        // Entries and children are paired by position, so the layout table must list the controls
        // in the order in which the page adds them.
        auto* c = panel.page->getChildren()[i++];
        const auto want = expectedSize (entry);
        if (want.x > 0)
        {
            EXPECT_EQ (c->getWidth(), want.x) << c->getName();
            EXPECT_EQ (c->getHeight(), want.y) << c->getName();
        }
    }

    // The bank row at full size.
    EXPECT_EQ (panel.child ("BankOn")->getBounds(), juce::Rectangle<int> (123, 488, 36, 25));
    EXPECT_EQ (panel.child ("1")->getX(), 220);
    // From 220 to 1063 is 843 pixels over 15 steps, or 56.2 each, so the buttons cannot all be a
    // whole, equal number of pixels apart.
    EXPECT_EQ (panel.child ("16")->getX(), 1063);
    EXPECT_EQ (panel.page->valuePopup->getBounds(), juce::Rectangle<int> (1248, 40, 60, 41));
}

TEST (MainPanel, LaterChildrenLieAboveWhereBoundsOverlap)
{
    Panel panel;

    // The lowest knobs reach 6 pixels into the bank row and take the mouse there; bank button 16, made after the
    // knobs, lies above the keyboard-amount knob.
    for (const auto* bank : { "3", "4", "6", "7", "8", "9", "10", "11", "12", "14", "15" })
    {
        const auto b = panel.child (bank)->getBounds();
        juce::Component* knob = nullptr;
        for (auto* c : panel.page->getChildren())
            if (dynamic_cast<juce::Slider*> (c) != nullptr && c->getBounds().intersects (b))
                knob = c;
        ASSERT_NE (knob, nullptr) << bank;
        const auto overlap = knob->getBounds().getIntersection (b);
        EXPECT_EQ (overlap.getHeight(), 6) << bank;
        EXPECT_EQ (panel.page->getComponentAt (overlap.getCentre()), knob) << bank;
        // The knob covers the top 6 of the button's 25 rows. A point 2 pixels above the bottom
        // edge lies in the 19 free rows, where the button gets the mouse.
        EXPECT_EQ (panel.page->getComponentAt (b.getCentreX(), b.getBottom() - 2), panel.child (bank)) << bank;
    }

    const auto sixteen = panel.child ("16")->getBounds();
    EXPECT_TRUE (sixteen.intersects (panel.child ("p_Filter_KB_Amt")->getBounds()));
    EXPECT_EQ (panel.page->getComponentAt (sixteen.getX() + 2, sixteen.getY() + 2), panel.child ("16"));
}

//==============================================================================
TEST (MainPanel, BankRowSendsTheDocumentedMessages)
{
    // The instrument's control changes on channel 1 (B0) and its parameter messages.
    const auto cc = [] (int controller, int value) { return std::vector<int> { 0xB0, controller, value }; };

    {
        SCOPED_TRACE ("BankOn clicked on");
        Panel panel;
        panel.click ("BankOn");
        panel.link.settle();
        // One click sends the value twice: as a parameter message, then as an NRPN. Hex 06 20 in
        // the first is the same number as controllers 99 and 98 with 6 and 32, and both carry the
        // value 1.
        EXPECT_EQ (panel.link.receivedBytes(), (std::vector<std::vector<int>> { hexBytes ("F0 04 0C 37 01 06 20 00 01 F7"), cc (99, 6), cc (98, 32), cc (6, 0), cc (38, 1) }));
        EXPECT_TRUE (panel.link.host_.changes.empty());
        EXPECT_TRUE (panel.link.host_.getGestures().isEmpty());
        EXPECT_EQ (panel.link.processor->getParameter (bankOn), 1.0f);

        // With BankOn on, bank 16 chooses the last bank and switches BankOn off.
        panel.forget();
        panel.click ("16");
        panel.link.settle();
        // The bank number goes out first, counted from 0, so button 16 sends 15. BankOn follows
        // with 0, this time with the NRPN ahead of the parameter message.
        EXPECT_EQ (panel.link.receivedBytes(),
                   (std::vector<std::vector<int>> { cc (99, 6), cc (98, 33), cc (6, 0), cc (38, 15), cc (99, 6), cc (98, 32), cc (6, 0), cc (38, 0),
                                                    hexBytes ("F0 04 0C 37 01 06 20 00 00 F7") }));
        EXPECT_EQ (panel.link.processor->parametersManager.getValue (bankNum), 15.0f);
        EXPECT_EQ (panel.link.processor->getParameter (bankOn), 0.0f);
        EXPECT_FALSE (panel.button ("BankOn").getToggleState());
        EXPECT_EQ (panel.link.processor->currentPreset.load(), -1);
        EXPECT_TRUE (panel.link.host_.changes.empty());
        // The click has flipped the button's own light, so the page is refreshed before litBank
        // reads it. With no current preset, no bank button may be lit.
        panel.page->updateParametersFromFilter();
        EXPECT_EQ (panel.litBank(), 0);

        // The next bank button recalls a slot of that bank: 15 * 16 + 15 = 255.
        fillMirror (panel.link);
        panel.forget();
        panel.click ("16");
        panel.link.settle();
        // Slot 255 is 1 * 128 + 127, hence bank select 1 on controller 32 and program 127.
        EXPECT_EQ (panel.link.receivedBytes(), (std::vector<std::vector<int>> { cc (0, 0), cc (32, 1), { 0xC0, 127 } }));
        EXPECT_EQ (panel.link.librarian.loadedSlot.load(), 255);
        EXPECT_EQ (panel.link.librarian.activeRow.load(), 255);
        EXPECT_EQ (panel.link.processor->currentPreset.load(), 255);
        panel.page->updateParametersFromFilter();
        EXPECT_EQ (panel.litBank(), 16);

        // The lit button clicked again recalls its slot again.
        panel.forget();
        // A value that is no slot number, so that the 255 checked below can only come from the
        // second click.
        panel.link.librarian.loadedSlot = -100;
        panel.click ("16");
        panel.link.settle();
        EXPECT_EQ (panel.link.receivedBytes().size(), 3u);
        EXPECT_EQ (panel.link.librarian.loadedSlot.load(), 255);
    }

    {
        SCOPED_TRACE ("bank 1 of bank 1");
        Panel panel;
        fillMirror (panel.link);
        panel.click ("1");
        panel.link.settle();
        EXPECT_EQ (panel.link.receivedBytes(), (std::vector<std::vector<int>> { cc (0, 0), cc (32, 0), { 0xC0, 0 } }));
        panel.page->updateParametersFromFilter();
        EXPECT_EQ (panel.litBank(), 1);
    }
}

TEST (MainPanel, ASlotMissingFromTheMirrorIsAskedOfTheInstrument)
{
    Panel panel;
    fillMirror (panel.link, 20); // slot 20's file is missing
    // setValue takes the plain bank number, counted from 0, not a fraction from 0 to 1 as
    // setParameter does. Button 5 then gives 1 * 16 + 4 = 20.
    panel.link.processor->parametersManager.setValue (bankNum, 1.0f);

    panel.click ("5"); // bank 2, button 5: slot 20
    // The file appears only once the instrument's answer has been handled, so messages are pumped
    // until it exists or the time limit ends the test.
    ASSERT_TRUE (pumpUntil ([&] { return panel.link.processor->getHardwareSlotFile (20).existsAsFile(); }, 3000));
    panel.link.settle();

    const auto sent = panel.link.receivedBytes();
    // Guards the indexing below. Later messages are allowed and not checked.
    ASSERT_GE (sent.size(), 4u);
    EXPECT_EQ (sent[0], (std::vector<int> { 0xB0, 0, 0 }));
    EXPECT_EQ (sent[1], (std::vector<int> { 0xB0, 32, 0 }));
    EXPECT_EQ (sent[2], (std::vector<int> { 0xC0, 20 }));
    // Hex 14 in this request is slot 20.
    EXPECT_EQ (sent[3], hexBytes ("F0 04 0C 06 01 00 14 00 00 00 00 00 00 00 00 00 F7")); // the slot's stored preset, asked for
    EXPECT_EQ (panel.link.librarian.loadedSlot.load(), -100); // nothing to load from the mirror

    // The instrument's answer becomes the current preset and the slot's mirror file.
    EXPECT_EQ (panel.link.processor->currentPreset.load(), 20);
    EXPECT_EQ (panel.link.processor->getHardwareSlotFile (20).getSize(), 756);
}

TEST (MainPanel, PanelOnLightsNoBank)
{
    struct Case
    {
        float bankOnValue, bankNumValue, panelOnValue;
        int currentPreset, lit;
    };

    const Case cases[] = {
        { 0, 3, 0, 37, 6 }, // recall: slot 37 is button 6
        { 0, 3, 0, -1, 0 },
        { 1, 3, 0, 37, 4 }, // choosing: bank 4
        { 0, 3, 1, 37, 0 },
        { 1, 3, 1, 37, 0 },
    };

    for (const auto& c : cases)
    {
        Panel panel;
        auto& p = *panel.link.processor;
        p.setParameter (bankOn, c.bankOnValue);
        p.parametersManager.setValue (bankNum, c.bankNumValue);
        p.setParameter (panelOn, c.panelOnValue);
        p.currentPreset = c.currentPreset;
        panel.forget();

        panel.page->updateParametersFromFilter();

        EXPECT_EQ (panel.litBank(), c.lit) << c.bankOnValue << c.panelOnValue << c.currentPreset;
        panel.link.settle();
        // Refreshing the page must only show the state: a toggle set here must not act like a
        // click and reach the instrument or the host.
        EXPECT_TRUE (panel.link.receivedBytes().empty());
        EXPECT_TRUE (panel.link.host_.changes.empty());
    }
}

TEST (MainPanel, RateKnobsDriveTheirClockDivisionsUnderSync)
{
    struct Case
    {
        int rate, sync, division;
        const char* knob;
        bool syncOn;
    };

    const Case cases[] = {
        { lfo1Rate, lfo1Sync, lfo1ClkDiv, "p_LFO1_Rate", true },
        { lfo1Rate, lfo1Sync, lfo1ClkDiv, "p_LFO1_Rate", false },
        { lfo2Rate, lfo2Sync, lfo2ClkDiv, "p_LFO2_Rate", true },
        { arpRate, arpSync, arpClkDiv, "p_Arp_Rate", true },
        { arpRate, arpSync, arpClkDiv, "p_Arp_Rate", false },
    };

    for (const auto& c : cases)
    {
        Panel panel;
        auto& p = *panel.link.processor;
        p.setParameter (c.sync, c.syncOn ? 1.0f : 0.0f);
        p.setParameter (c.division, 0.0f);
        // Brings the controls in line with the parameters just set; forget then drops the traffic
        // of this setup.
        panel.page->updateParametersFromFilter();
        panel.forget();

        // Synchronous notification runs the slider's listeners before setValue returns, so the
        // parameters can be checked at once.
        panel.slider (c.knob).setValue (12000, juce::sendNotificationSync);

        const float rate01 = 12000.0f / 16383.0f;
        EXPECT_FLOAT_EQ (p.getParameter (c.rate), rate01) << c.knob;
        EXPECT_FLOAT_EQ (p.getParameter (c.division), c.syncOn ? rate01 : 0.0f) << c.knob << " sync " << c.syncOn;
        EXPECT_EQ (panel.link.host_.changesOf (c.rate).size(), 1u) << c.knob;
        EXPECT_TRUE (panel.link.host_.changesOf (c.division).empty()) << c.knob; // the host is not told of the division

        panel.link.settle();
        // With Sync on, the rate message comes first and the division second; with Sync off, only
        // the rate is sent.
        EXPECT_EQ (panel.link.receivedBytes().size(), c.syncOn ? 2u : 1u) << c.knob;
        if (c.syncOn && panel.link.receivedBytes().size() == 2)
        {
            EXPECT_EQ (panel.link.receivedBytes()[1][7], 0) << c.knob; // the division as a whole number: 14 of 0..20
            // 12000 / 16383 * 20 is about 14.65, so the division is cut down to 14, not rounded to
            // 15.
            EXPECT_EQ (panel.link.receivedBytes()[1][8], 14) << c.knob;
        }
    }
}

TEST (MainPanel, SwitchingAnLfoSyncOnStartsItsDivisionAtTheRate)
{
    Panel panel;
    auto& p = *panel.link.processor;
    p.setParameter (lfo2Rate, 0.5f);
    p.setParameter (lfo2Sync, 0.0f);
    p.setParameter (lfo2ClkDiv, 0.0f);
    p.setParameter (arpSync, 0.0f);
    p.setParameter (arpClkDiv, 0.0f);
    // The Sync buttons must show off before the click, since a click flips the button's present
    // state.
    panel.page->updateParametersFromFilter();
    panel.forget();

    panel.click ("p_LFO2_Sync");
    EXPECT_FLOAT_EQ (p.getParameter (lfo2ClkDiv), 0.5f);
    EXPECT_EQ (p.getParameter (lfo2Sync), 1.0f);
    panel.link.settle();
    const auto sent = panel.link.receivedBytes();
    ASSERT_EQ (sent.size(), 2u);
    // Hex 0A is 10, half of the division's range of 0 to 20. Sent ahead of the switch, it is in
    // place when Sync comes on.
    EXPECT_EQ (sent[0], hexBytes ("F0 04 0C 37 01 03 44 00 0A F7")); // the division first
    EXPECT_EQ (sent[1], hexBytes ("F0 04 0C 37 01 03 42 00 01 F7")); // then the Sync switch
    EXPECT_TRUE (panel.link.host_.changesOf (lfo2ClkDiv).empty());

    // Switching it off leaves the division.
    p.setParameter (lfo2Rate, 0.9f);
    panel.click ("p_LFO2_Sync");
    EXPECT_FLOAT_EQ (p.getParameter (lfo2ClkDiv), 0.5f);

    // The arpeggiator's Sync copies nothing.
    p.setParameter (arpRate, 0.7f);
    panel.click ("p_Arp_Sync");
    EXPECT_EQ (p.getParameter (arpSync), 1.0f);
    EXPECT_EQ (p.getParameter (arpClkDiv), 0.0f);
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
