// The mapping page on a real editor and processor with the simulated instrument: the CC grid's classes and
// geometry, its item lists against the engine's data, CC edits and what reaches the instrument, the CV inputs,
// the factory-mapping restore, the refresh from the preferences and the routing panel.
#include "ControlRoads.h"
#include "DataFolder.h"
#include "Dizoda_NumSlider.h"
#include "EditorFixture.h"
#include "MappingCV.h"
#include "MappingEdits.h"
#include "MappingLayout.h"
#include "MappingMap.h"
#include "ParameterRows.h"
#include "SysexReader.h"

namespace layout = dizoda::mapping_layout;
using namespace dizoda::test;

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")

namespace
{
// The routing panel's controls are hooked to the page at its first showing: a user reaches them only there.
const bool routingRoads = []
{
    for (const auto& c : layout::cv::controls)
        controlRoads()[c.name].move = [] (juce::Component& control, float target)
        {
            if (auto* page = control.findParentComponentOfClass<PanelMapping>())
                page->setComboboxesLook();
            const ParameterRow* row = nullptr;
            if (auto* page = control.findParentComponentOfClass<PanelMapping>())
                row = ParameterRows::get().find (page->processor->getParameterIDFromName (control.getName()));
            if (auto* s = dynamic_cast<juce::Slider*> (&control))
                return s->setValue (s->getMinimum() + target * (s->getMaximum() - s->getMinimum()), juce::sendNotificationSync);
            if (auto* b = dynamic_cast<juce::ComboBox*> (&control); b != nullptr && row != nullptr)
                b->setSelectedId (juce::roundToInt (row->min + target * (row->max - row->min)) + 1, juce::sendNotificationSync);
        };
    return true;
}();

// The CV-input lists show target labels and send the code the engine gives each label.
const bool cvInputRoads = []
{
    for (const auto* name : { "ext_vol_map", "ext_pitch_map", "ext_gate_map" })
        controlRoads()[name].settingValue = [] (juce::Component& control)
        {
            const auto* page = control.findParentComponentOfClass<PanelMapping>();
            const auto* list = dynamic_cast<juce::ComboBox*> (&control);
            return page != nullptr && list != nullptr ? dizoda::findCvCodeForLabel (page->processor->cvSpecialValues, list->getText()) : -1;
        };
    return true;
}();

struct MappingPage : ::testing::Test
{
    void SetUp() override
    {
        rig.prefs().setValue ("currentPanel", "Mapping");
        rig.openEditor();
        // The editor's own start-up requests would otherwise mix with what a test sends, and their answers
        // would overwrite the map and the preferences a test has set (so would the setup page's globals request,
        // started 20 ms after the instance became the active one).
        drainMessages();
        rig.editor()->stopTimer (PluginAudioProcessorEditor::startupTimer);
        rig.editor()->panelSetup->stopTimer (PanelSetup::globalsRequestTimer);
        rig.settle();
        page = rig.editor()->panelMapping.get();
        ASSERT_NE (page, nullptr);

        // Showing the page asks the instrument for its settings and its map; wait for both answers, then stop
        // the editor's refresh that they start, so no test meets it half-way.
        rig.editor()->mappingReceived = false;
        rig.editor()->buttonClicked (rig.editor()->showMapping_k.get());
        ASSERT_TRUE (page->isVisible());
        ASSERT_TRUE (page->styleApplied);
        // (the firmware version comes only with the instrument's settings)
        ASSERT_TRUE (pumpUntil ([this] { return rig.prefs().getValue ("FirmwareVersion") != "disconnected"; }));
        waitForTheMap();
        page->recentlyEdited = false;
        page->recallSettingsFromPrefs();
        rig.editor()->dialogs.askOkCancel = [this] (const juce::String& title, const juce::String& text, std::function<void (bool)> answered)
        {
            questions.add (title + ": " + text);
            answered (answerOk);
        };
    }

    // Waits for the instrument's CC map asked for since mappingReceived was cleared (its settings, asked for
    // first, came before it), then stops the editor's refresh that the answers started.
    void waitForTheMap()
    {
        ASSERT_TRUE (pumpUntil ([this] { return rig.editor()->mappingReceived.load(); }));
        {
            // The engine raises the flag and asks for the refresh under this lock: once it is free, both are done.
            const juce::ScopedLock sl (rig.processor().editorLock);
        }
        rig.settle();
        drainMessages();
        rig.editor()->stopTimer (PluginAudioProcessorEditor::startupTimer);
        rig.editor()->stopTimer (PluginAudioProcessorEditor::recallTimer);
    }

    juce::ComboBox& grid (int cc) { return *page->ccCombos[cc - 1]; }

    juce::Component& routing (const char* name)
    {
        for (auto* c : page->getRoutingPanel()->getChildren())
            if (c->getName() == name)
                return *c;
        throw std::runtime_error (name);
    }

    void setMap (std::initializer_list<std::pair<int, const char*>> entries)
    {
        const juce::ScopedLock sl (rig.processor().ccMappingLock);
        rig.processor().ccMapping.removeAllProperties (nullptr);
        for (const auto& [cc, target] : entries)
            rig.processor().ccMapping.setProperty (juce::String (cc), target, nullptr);
    }

    std::vector<std::pair<int, juce::String>> mapNow()
    {
        const juce::ScopedLock sl (rig.processor().ccMappingLock);
        std::vector<std::pair<int, juce::String>> out;
        const auto& m = rig.processor().ccMapping;
        for (int i = 0; i < m.getNumProperties(); ++i)
            out.push_back ({ m.getPropertyName (i).toString().getIntValue(), m[m.getPropertyName (i)].toString() });
        return out;
    }

    // The entries of the last CC-map message the instrument received (controller -> target ID + 1).
    std::map<int, int> lastMapMessage (size_t from)
    {
        std::map<int, int> entries;
        bool found = false;
        for (const auto& m : rig.received (from))
            if (m.size() > 17 && m[3] == 0x18 && m[4] == 0x00)
            {
                entries.clear();
                found = true;
                for (size_t i = 16; i + 3 < m.size(); i += 3)
                    entries[m[i]] = m[i + 1] * 128 + m[i + 2];
            }
        EXPECT_TRUE (found) << "no CC-map message";
        return entries;
    }

    int targetId (const juce::String& description)
    {
        const auto tree = rig.processor().parametersManager.getParameterTree();
        for (const auto& row : tree)
            if (row["Description"].toString() == description)
                return (int) row["ID"] + 1;
        return -1;
    }

    EditorRig rig;
    PanelMapping* page = nullptr;
    juce::StringArray questions;
    bool answerOk = true;
};

bool startsWith (const std::vector<int>& m, const std::vector<int>& prefix)
{
    return m.size() >= prefix.size() && std::equal (prefix.begin(), prefix.end(), m.begin());
}
} // namespace

//==============================================================================
// The page's own controls stack (and take the focus) in the order the page has always made them, which is not the
// layout table's order; each sits where its row of the table puts it.
TEST_F (MappingPage, OwnControlsStackInTheirCreationOrderAtTheirPlaces)
{
    const std::pair<juce::Component*, const char*> expected[] = {
        { page->extVolCombo.get(), "extVolCombo" },
        { page->extPitchCombo.get(), "extPitchCombo" },
        { page->extGateCombo.get(), "extGateCombo" },
        { page->mapPerPresetButton.get(), "mapPerPresetButton" },
        { page->gateInvertButton.get(), "gateInvertButton" },
        { page->restoreMappingsButton.get(), "restoreMappingsButton" },
        { page->ccGridViewport.get(), "ccGridViewport" },
        { page->cvViewport.get(), "cvViewport" },
    };

    ASSERT_EQ (page->getNumChildComponents(), (int) std::size (expected));

    for (int i = 0; i < (int) std::size (expected); ++i)
    {
        const auto& [component, member] = expected[i];
        const auto& row = layout::control (member);
        EXPECT_EQ (page->getChildComponent (i), component) << member << " out of order";
        EXPECT_EQ (component->getName(), row.componentName) << member;
        EXPECT_EQ (component->getBounds(), layout::boundsAt (row, page->getWidth(), page->getHeight())) << member;
    }

    // The CV inputs offer their targets; the gate input offers the gate targets.
    EXPECT_EQ (page->extVolCombo->getNumItems(), (int) std::size (layout::continuousTargets));
    EXPECT_EQ (page->extPitchCombo->getItemText (0), TRANS (layout::continuousTargets[0]));
    EXPECT_EQ (page->extGateCombo->getNumItems(), (int) std::size (layout::gateTargets));

    // The keys show the same face at rest and under the mouse and light while held.
    for (auto* key : { page->mapPerPresetButton.get(), page->gateInvertButton.get(), page->restoreMappingsButton.get() })
    {
        EXPECT_FALSE (key->getNormalImage().isNull());
        EXPECT_EQ (key->getOverImage(), key->getNormalImage());
        EXPECT_NE (key->getDownImage(), key->getNormalImage());
    }
}

TEST_F (MappingPage, EveryControllerFallsInItsClass)
{
    struct Case
    {
        int cc;
        bool enabled;
        int items; // items with an id
        const char* shown;
    };

    const Case cases[] = {
        { 2, false, 0, "--Reserved--" },   { 101, false, 0, "--Reserved--" }, { 32, false, 1, "--Disabled--" },
        { 63, false, 1, "--Disabled--" }, { 1, true, 133, "--Unassigned--" }, { 31, true, 133, "--Unassigned--" },
        { 65, true, 133, "--Unassigned--" }, { 119, true, 133, "--Unassigned--" },
    };

    setMap ({});
    page->recallSettingsFromPrefs();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cc);
        auto& box = grid (c.cc);
        EXPECT_EQ (box.isEnabled(), c.enabled);
        EXPECT_EQ (box.getNumItems(), c.items);
        EXPECT_EQ (box.getSelectedId(), 0);
        EXPECT_EQ (box.getText().isEmpty() ? box.getTextWhenNothingSelected() : box.getText(), c.shown);
        EXPECT_EQ (box.indexOfItemId (2), -1);
    }

    auto& assignable = grid (74);
    EXPECT_EQ (assignable.getItemText (0), "--Unassigned--");
    EXPECT_EQ (assignable.getItemId (1), 3);
    EXPECT_EQ (assignable.getItemText (1), "Mod Wheel");
    EXPECT_EQ (assignable.getItemId (132), 134);
    EXPECT_EQ (assignable.getItemText (132), "Ratchet Count");

    int assignableCount = 0;
    for (int cc = 1; cc <= 119; ++cc)
        assignableCount += grid (cc).isEnabled() ? 1 : 0;
    EXPECT_EQ (assignableCount, 77);
}

TEST_F (MappingPage, GridRowsSitInTheirColumnsAndHideTheControllersNotOffered)
{
    ASSERT_EQ (page->getWidth(), 1440);
    struct Case
    {
        int cc;
        juce::Rectangle<int> button;
    };

    const Case cases[] = {
        { 1, { 0, 0, 250, 29 } },       { 31, { 292, 40, 250, 29 } },   { 64, { 292, 80, 250, 29 } },
        { 90, { 292, 1120, 250, 29 } }, { 91, { 584, 0, 250, 29 } },    { 119, { 584, 1120, 250, 29 } },
        { 32, { 292, 80, 250, 29 } },   { 63, { 584, 160, 250, 29 } },  { 95, { 584, 160, 250, 29 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.cc);
        EXPECT_EQ (page->ccButtons[c.cc - 1]->getBounds(), c.button);
        EXPECT_EQ (grid (c.cc).getBounds(), juce::Rectangle<int> (c.button.getX() + 52, c.button.getY() + 4, 190, page->extPitchCombo->getHeight()));
    }

    EXPECT_EQ (page->getMap()->getBounds().getWidth(), 1168);
    EXPECT_EQ (page->getMap()->getHeight(), 1200);
    EXPECT_EQ (page->ccGridViewport->getScrollBarThickness(), 14);

    // A click on the shared row reaches controller 64, which lies above 32.
    const auto inside = grid (64).getBounds().getCentre();
    auto* hit = page->getMap()->getComponentAt (inside);
    EXPECT_TRUE (hit == &grid (64) || grid (64).isParentOf (hit));
    EXPECT_EQ (page->getMap()->getComponentAt (page->ccButtons[63]->getBounds().getPosition() + juce::Point<int> (20, 14)), page->ccButtons[63]);
}

TEST_F (MappingPage, ListsNameOnlyTheEnginesLabelsAndParameters)
{
    const auto& cv = rig.processor().cvSpecialValues;
    for (auto* box : { page->extPitchCombo.get(), page->extVolCombo.get(), page->extGateCombo.get() })
        for (int i = 0; i < box->getNumItems(); ++i)
        {
            SCOPED_TRACE (box->getItemText (i).toStdString());
            EXPECT_EQ (box->getItemText (i).length(), 8);
            EXPECT_GE (dizoda::findCvCodeForLabel (cv, box->getItemText (i)), 0);
        }

    for (const auto* target : layout::ccTargets)
        EXPECT_GT (targetId (target), 1) << target;
}

//==============================================================================
TEST_F (MappingPage, CcEditsRewriteTheMapAndSendItWhole)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<int, const char*>> start;
        int cc;
        const char* chosen;
        std::vector<std::pair<int, juce::String>> map; // the tree after the edit, in order
        std::vector<std::pair<int, const char*>> sent; // controller -> target description ("" = unassigned)
    };

    const Case cases[] = {
        { "a new assignment is appended", { { 7, "Arp Rate" } }, 74, "Filter Cutoff",
          { { 7, "Arp Rate" }, { 74, "Filter Cutoff" } }, { { 7, "Arp Rate" }, { 74, "Filter Cutoff" } } },
        { "an existing entry keeps its place", { { 74, "Arp Rate" }, { 7, "Glide On" } }, 74, "Filter Cutoff",
          { { 74, "Filter Cutoff" }, { 7, "Glide On" } }, { { 74, "Filter Cutoff" }, { 7, "Glide On" } } },
        // The controller that loses its target is told so, instead of being left out of the message.
        { "stealing a target", { { 20, "Filter Cutoff" } }, 74, "Filter Cutoff",
          { { 20, "" }, { 74, "Filter Cutoff" } }, { { 20, "" }, { 74, "Filter Cutoff" } } },
        { "unassigning", { { 3, "" }, { 9, "" }, { 74, "Arp Rate" } }, 74, "--Unassigned--",
          { { 3, "" }, { 9, "" }, { 74, "" } }, { { 3, "" }, { 9, "" }, { 74, "" } } },
        { "entries without a grid row stay and go out again", { { 0, "Arp On" }, { 127, "Glide On" } }, 5, "Arp Rate",
          { { 0, "Arp On" }, { 127, "Glide On" }, { 5, "Arp Rate" } }, { { 0, "Arp On" }, { 127, "Glide On" }, { 5, "Arp Rate" } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        setMap ({});
        {
            const juce::ScopedLock sl (rig.processor().ccMappingLock);
            for (const auto& [cc, t] : c.start)
                rig.processor().ccMapping.setProperty (juce::String (cc), t, nullptr);
        }
        page->recentlyEdited = false;
        page->recallSettingsFromPrefs();
        const auto from = rig.instrument().getReceived().size();

        grid (c.cc).setText (c.chosen, juce::sendNotificationSync);
        rig.settle();

        EXPECT_EQ (mapNow(), c.map);
        std::map<int, int> expected;
        for (const auto& [cc, t] : c.sent)
            expected[cc] = juce::String (t).isEmpty() ? 1 : targetId (t);
        EXPECT_EQ (lastMapMessage (from), expected);
        EXPECT_EQ (rig.instrument().getCcMap(), expected);

        // The grid shows the tree.
        for (const auto& [cc, t] : c.map)
        {
            if (cc >= 1 && cc <= 119)
                EXPECT_EQ (grid (cc).getText(), t) << cc;
        }
    }
}

TEST_F (MappingPage, ChoosingACvInputTargetSendsStoresAndKeepsPresetAndParameterTogether)
{
    const auto from = rig.instrument().getReceived().size();
    page->extVolCombo->setText ("FILT RES", juce::sendNotificationSync);
    rig.settle();

    const std::vector<int> expected { 0xF0, 0x04, 0x0C, 0x23, 0x36, 0x00, 0x64, 0x00, 0xF7 };
    EXPECT_EQ (rig.countReceived (expected, from), 1);
    EXPECT_EQ (rig.prefs().getIntValue ("ext_vol_map"), 100);
    const int index = rig.processor().getParameterIDFromName ("Ext_Vol_Map");
    EXPECT_NEAR (rig.processor().parametersManager.getValue (index), 100.0f, 0.01f);
    {
        const juce::ScopedLock sl (rig.processor().presetLock);
        EXPECT_EQ (rig.processor().presetReader->preset[180], 100);
    }

    // A text that is no label sends nothing: once the next real choice has arrived, it is the only global sent.
    const auto before = rig.instrument().getReceived().size();
    page->extGateCombo->setText ("NOTHING!", juce::sendNotificationSync);
    page->extGateCombo->setText ("SUST PED", juce::sendNotificationSync);
    const std::vector<int> sustain { 0xF0, 0x04, 0x0C, 0x23, 0x38, 0x01, 0x7C, 0x00, 0xF7 };
    ASSERT_TRUE (pumpUntil ([&] { return rig.countReceived (sustain, before) == 1; }));
    EXPECT_EQ (rig.countReceived ({ 0xF0, 0x04, 0x0C, 0x23 }, before), 1);
    EXPECT_EQ (rig.prefs().getIntValue ("ext_gate_map"), 252);
}

TEST_F (MappingPage, GateInvertToggleSendsAndWritesThroughItsParameter)
{
    const auto from = rig.instrument().getReceived().size();
    page->gateInvertButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return page->gateInvertButton->getToggleState(); }));
    rig.settle();
    EXPECT_EQ (rig.countReceived ({ 0xF0, 0x04, 0x0C, 0x23, 0x39, 0x00, 0x01, 0x00, 0xF7 }, from), 1);
    EXPECT_TRUE (rig.prefs().getBoolValue ("ext_gate_invert"));
    EXPECT_EQ (rig.processor().parametersManager.getValue (rig.processor().getParameterIDFromName ("Ext_Gate_Invert")), 1.0f);
    const juce::ScopedLock sl (rig.processor().presetLock);
    EXPECT_EQ (rig.processor().presetReader->preset[182], 1);
}

TEST_F (MappingPage, RestoreSendsTheRestoreThenTheRequestsThenTheDeferredDefaults)
{
    struct Case
    {
        int sysexId;
        int byte;
    };
    for (const auto& c : { Case { 10, 0x0A }, Case { 3, 0x03 }, Case { 200, 0x48 } })
    {
        SCOPED_TRACE (c.sysexId);
        rig.prefs().setValue ("sysex_id", c.sysexId);
        page->mapPerPresetButton->setToggleState (false, juce::dontSendNotification);
        page->extPitchCombo->setText ("FILT RES", juce::dontSendNotification);
        page->extVolCombo->setSelectedId (1, juce::dontSendNotification);
        page->extGateCombo->setSelectedId (1, juce::dontSendNotification);
        const auto from = rig.instrument().getReceived().size();

        rig.editor()->mappingReceived = false;
        page->restoreMappingsButton->triggerClick();
        ASSERT_TRUE (pumpUntil ([&] { return rig.countReceived ({ 0xF0, 0x04, 0x0C, 0x23 }, from) >= 1; }));
        // The instrument's answers start a refresh; it must not fall into the next case.
        waitForTheMap();

        std::vector<std::vector<int>> sysex;
        // The restore's own messages (the editor's start-up requests may fall in between).
        for (const auto& m : rig.received (from))
            if (m.size() > 4 && m[0] == 0xF0 && (m[3] == 0x18 || m[3] == 0x23 || startsWith (m, globalsRequest)))
                sysex.push_back (m);

        ASSERT_GE (sysex.size(), 4u);
        EXPECT_EQ (sysex[0], (std::vector<int> { 0xF0, 0x04, 0x0C, 0x18, 0x7D, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, c.byte, 0xF7 }));
        EXPECT_TRUE (startsWith (sysex[1], globalsRequest));
        EXPECT_TRUE (startsWith (sysex[2], mappingRequest));
        // Only the pitch input was away from " Default".
        EXPECT_EQ (sysex[3], (std::vector<int> { 0xF0, 0x04, 0x0C, 0x23, 0x37, 0x00, 0x00, 0x00, 0xF7 }));
        EXPECT_EQ (rig.countReceived ({ 0xF0, 0x04, 0x0C, 0x23 }, from), 1);
        page->recentlyEdited = false;
    }

    // With a mapping per preset the inputs are left alone; a cancelled box sends nothing.
    page->mapPerPresetButton->setToggleState (true, juce::dontSendNotification);
    page->extPitchCombo->setText ("FILT RES", juce::dontSendNotification);
    auto from = rig.instrument().getReceived().size();
    rig.editor()->mappingReceived = false;
    page->restoreMappingsButton->triggerClick();
    // Deferred settings would have been posted before the click returned: they are handled by now.
    waitForTheMap();
    EXPECT_EQ (rig.countReceived ({ 0xF0, 0x04, 0x0C, 0x18, 0x7D }, from), 1);
    EXPECT_EQ (rig.countReceived ({ 0xF0, 0x04, 0x0C, 0x23 }, from), 0);

    answerOk = false;
    from = rig.instrument().getReceived().size();
    page->restoreMappingsButton->triggerClick();
    rig.settle();
    EXPECT_EQ (rig.countReceived ({ 0xF0 }, from), 0);
    EXPECT_TRUE (questions[0].startsWith ("Warning: This will restore all mappings to factory default values."));
}

TEST_F (MappingPage, RecallShowsThePreferencesAndTheMapAndWaitsAfterClicks)
{
    rig.prefs().setValue ("ext_pitch_map", 100);
    rig.prefs().setValue ("ext_vol_map", 254);
    rig.prefs().setValue ("ext_gate_map", 77); // no label
    rig.prefs().setValue ("ext_gate_invert", 1);
    rig.prefs().removeValue ("map_per_preset");
    page->mapPerPresetButton->setToggleState (true, juce::dontSendNotification);
    setMap ({ { 2, "Arp Rate" }, { 5, "Filter Cutoff" }, { 9, "Not A Parameter" }, { 120, "Arp On" }, { 0, "Glide On" } });
    page->recentlyEdited = false;
    const auto from = rig.instrument().getReceived().size();

    page->recallSettingsFromPrefs();

    EXPECT_EQ (page->extPitchCombo->getText(), "FILT RES");
    EXPECT_EQ (page->extVolCombo->getText(), "ST1 RSET");
    EXPECT_EQ (page->extGateCombo->getText(), "");
    EXPECT_TRUE (page->gateInvertButton->getToggleState());
    EXPECT_TRUE (page->mapPerPresetButton->getToggleState()); // absent: unchanged
    EXPECT_EQ (grid (2).getText(), "");
    EXPECT_EQ (grid (2).getTextWhenNothingSelected(), "--Reserved--");
    EXPECT_EQ (grid (5).getText(), "Filter Cutoff");
    EXPECT_EQ (grid (9).getText(), "Not A Parameter");
    rig.settle();
    EXPECT_EQ (rig.received (from).size(), 0u) << "a refresh sends nothing";

    // After a click the page keeps what the user sees for a second.
    page->mapPerPresetButton->triggerClick();
    ASSERT_TRUE (pumpUntil ([&] { return page->recentlyEdited; }));
    rig.prefs().setValue ("ext_pitch_map", "0");
    page->recallSettingsFromPrefs();
    EXPECT_EQ (page->extPitchCombo->getText(), "FILT RES");
    ASSERT_TRUE (pumpUntil ([&] { return ! page->recentlyEdited; }));
    page->recallSettingsFromPrefs();
    EXPECT_EQ (page->extPitchCombo->getText(), " Default");
}

TEST_F (MappingPage, MappingDumpFromTheInstrumentReachesTheGrid)
{
    rig.instrument().setCcMap ({ { 5, targetId ("Filter Cutoff") }, { 74, targetId ("Arp Rate") }, { 9, 1 } });
    rig.editor()->mappingReceived = false;
    rig.processor().requestMapping();
    waitForTheMap();
    ASSERT_EQ (mapNow().size(), 3u);
    page->recentlyEdited = false;
    page->recallSettingsFromPrefs();
    EXPECT_EQ (grid (5).getText(), "Filter Cutoff");
    EXPECT_EQ (grid (74).getText(), "Arp Rate");
    EXPECT_EQ (grid (9).getText(), "");

    // Sent back unchanged by an edit elsewhere.
    const auto from = rig.instrument().getReceived().size();
    grid (20).setText ("Glide On", juce::sendNotificationSync);
    rig.settle();
    const std::map<int, int> expected { { 5, targetId ("Filter Cutoff") }, { 74, targetId ("Arp Rate") }, { 9, 1 }, { 20, targetId ("Glide On") } };
    EXPECT_EQ (lastMapMessage (from), expected);
}

//==============================================================================
TEST_F (MappingPage, RoutingArrowsStepByOneAndStopAtTheEnds)
{
    auto* panel = page->getRoutingPanel();
    auto& scale1 = dynamic_cast<juce::Slider&> (routing ("p_CVOut_1_Scale"));
    auto& offset4 = dynamic_cast<juce::Slider&> (routing ("p_CVOut_4_Offset"));
    std::vector<juce::Button*> arrows;
    for (auto* c : panel->getChildren())
        if (auto* b = dynamic_cast<juce::ImageButton*> (c))
            arrows.push_back (b);
    ASSERT_EQ (arrows.size(), 16u);

    struct Case
    {
        juce::Slider* slider;
        int arrow; // 1-based, as in the panel's table
        double start, expected;
    };
    const Case cases[] = {
        { &scale1, 16, 100, 101 }, { &scale1, 1, 100, 99 }, { &scale1, 1, 0, 0 }, { &scale1, 16, 200, 200 },
        { &offset4, 14, 57, 58 },  { &offset4, 8, 57, 56 }, { &offset4, 14, 200, 200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.arrow);
        c.slider->setValue (c.start, juce::sendNotificationSync);
        const int index = rig.processor().getParameterIDFromName (c.slider->getName());
        panel->buttonClicked (arrows[(size_t) c.arrow - 1]);
        EXPECT_EQ (c.slider->getValue(), c.expected);
        // The page hears of it later, on the message thread, and moves the parameter.
        ASSERT_TRUE (pumpUntil ([&] { return std::abs (rig.processor().parametersManager.getValue (index) - (float) c.expected) < 0.01f; }));
    }
}

TEST_F (MappingPage, RoutingListChangeReachesTheInstrumentAsItsRowsNrpn)
{
    auto& source = dynamic_cast<juce::ComboBox&> (routing ("p_CVOut_2_Src"));
    const auto* row = ParameterRows::get().find (rig.processor().getParameterIDFromName ("p_CVOut_2_Src"));
    ASSERT_NE (row, nullptr);
    rig.link.host_.clear();
    const auto from = rig.instrument().getReceived().size();

    source.setSelectedId (5, juce::sendNotificationSync); // "MOD1 X CTRL", value 4
    rig.settle();

    EXPECT_NEAR (rig.processor().parametersManager.getValue (row->id), 4.0f, 0.01f);
    EXPECT_FALSE (rig.link.host_.changesOf (row->id).empty());
    bool nrpn = false;
    const auto messages = rig.received (from);
    for (const auto& m : messages)
        nrpn = nrpn || (m.size() == 3 && m[1] == 99 && m[2] == row->nrpnMsb)
               || (m.size() >= 7 && m[3] == 0x37 && m[5] == row->nrpnMsb && m[6] == row->nrpnLsb);
    EXPECT_TRUE (nrpn);

    // The page's refresh brings the parameter back to the list.
    rig.processor().setParameterNotifyingHost (row->id, rig.processor().parametersManager.convertTo01 (row->id, 12.0f));
    page->updateParametersFromFilter();
    EXPECT_EQ (source.getSelectedId(), 13);
}

TEST (MappingPageFirstShowing, LeavesTheRoutingListsOnTheirParameters)
{
    EditorRig rig;
    auto& p = rig.processor();
    for (const auto& c : layout::cv::controls)
    {
        const int index = p.getParameterIDFromName (c.name);
        p.setParameterNotifyingHost (index, p.parametersManager.convertTo01 (index, c.list == layout::cv::List::none ? 150.0f : 2.0f));
    }

    PanelMapping page (&p);
    page.setVisible (true);
    ASSERT_TRUE (page.styleApplied);

    for (auto* child : page.getRoutingPanel()->getChildren())
    {
        if (auto* box = dynamic_cast<juce::ComboBox*> (child))
            EXPECT_EQ (box->getSelectedId(), 3) << box->getName();
        else if (auto* slider = dynamic_cast<juce::Slider*> (child))
            EXPECT_EQ (slider->getValue(), 150.0) << slider->getName();
    }
}

// The CC grid is built when the page first shows: a map the instrument sent while another page showed is on the
// grid at that first showing, the rows wear the page's look, and a choice made there reaches the instrument.
TEST (MappingPageFirstShowing, TheGridShowsTheMapThatCameBeforeAndSendsItsEdits)
{
    EditorRig rig;
    const auto targetId = [&rig] (const juce::String& description)
    {
        for (const auto& row : rig.processor().parametersManager.getParameterTree())
            if (row["Description"].toString() == description)
                return (int) row["ID"] + 1;
        return -1;
    };

    rig.instrument().setCcMap ({ { 5, targetId ("Filter Cutoff") }, { 74, targetId ("Arp Rate") } });
    rig.prefs().setValue ("currentPanel", "Editor");
    auto& editor = rig.openEditor();

    // The editor's start-up asks for the map; the engine raises the flag and stores the map under the lock.
    ASSERT_TRUE (pumpUntil ([&] { return editor.mappingReceived.load(); }, 20000));
    {
        const juce::ScopedLock sl (rig.processor().editorLock);
    }
    rig.settle();
    ASSERT_FALSE (editor.panelMapping->isVisible());

    editor.showMapping_k->setToggleState (true, juce::sendNotificationSync);
    auto& page = *editor.panelMapping;
    ASSERT_TRUE (page.isVisible());
    ASSERT_EQ (page.ccCombos.size(), 119);
    EXPECT_EQ (page.ccCombos[5 - 1]->getText(), "Filter Cutoff");
    EXPECT_EQ (page.ccCombos[74 - 1]->getText(), "Arp Rate");
    EXPECT_EQ (page.ccCombos[20 - 1]->getText(), "");
    EXPECT_EQ (&page.ccCombos[20 - 1]->getLookAndFeel(), &page.comboLook);

    // Showing the page asked the instrument for its map once more. Its answer (the map as it was) is let in before
    // the choice is made, as a musician's choice always comes after it: picked in between, the choice would be
    // overwritten by that answer before it went out.
    ASSERT_TRUE (rig.instrument().waitUntilIdle (20000)) << "the instrument answers the page's requests";
    rig.settle();

    page.ccCombos[20 - 1]->setText ("Glide On", juce::sendNotificationSync);
    EXPECT_TRUE (pumpUntil ([&] {
        const auto map = rig.instrument().getCcMap();
        return map.count (20) > 0 && map.at (20) == targetId ("Glide On") && map.count (5) > 0 && map.at (5) == targetId ("Filter Cutoff");
    }, 10000));
}

TEST_F (MappingPage, Screenshot)
{
    setMap ({ { 1, "Mod Wheel" }, { 7, "Output Volume" }, { 74, "Filter Cutoff" }, { 71, "Filter Resonance" } });
    rig.prefs().setValue ("ext_pitch_map", 100);
    page->recentlyEdited = false;
    page->recallSettingsFromPrefs();
    const auto file = rig.screenshotShowing ("mapping", *page, 5);
    EXPECT_TRUE (file.existsAsFile());

    // The routing panel scrolls inside the page: its whole height as a picture of its own.
    auto* panel = page->getRoutingPanel();
    const auto routing = file.getSiblingFile ("mapping-routing.png");
    routing.deleteFile();
    {
        juce::FileOutputStream out (routing);
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (panel->createComponentSnapshot (panel->getLocalBounds()), out));
    }
    EXPECT_TRUE (routing.existsAsFile());
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE
