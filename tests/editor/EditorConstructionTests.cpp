// What opening the main editor does, over the instance's state, the remembered page and the variant.
#include "EditorFixture.h"

using namespace dizoda;
using namespace dizoda::test;

namespace
{
struct ConstructionCase
{
    bool active;
    bool restored;
    const char* currentPanel; // nullptr: the key is absent
    Variant variant;
};

// The page button a remembered page switches on, and the lower page it shows.
const char* expectedButton (const char* panel)
{
    // An absent key and an empty one are treated alike, and an unknown name such as "bogus" also
    // falls back to the editor page.
    const juce::String p (panel == nullptr ? "" : panel);
    if (p == "Setup")
        return "showSetup_k";
    if (p == "Mapping")
        return "showMapping_k";
    return "showEditor_k";
}

// Builds the full product of the inputs: 2 * 2 * 5 * 2 = 40 cases, each of which gets a rig of its
// own in the test below.
std::vector<ConstructionCase> allCases()
{
    std::vector<ConstructionCase> cases;
    for (bool active : { true, false })
        for (bool restored : { false, true })
            for (const char* panel : { (const char*) nullptr, "", "Setup", "Mapping", "bogus" })
                for (auto variant : { Variant::plugin, Variant::standalone })
                    cases.push_back ({ active, restored, panel, variant });
    return cases;
}

juce::String describe (const ConstructionCase& c)
{
    // Quotes surround a stored value so that an empty page name can be told from an absent key in
    // a failure message.
    return juce::String ("active=") + (c.active ? "1" : "0") + " restored=" + (c.restored ? "1" : "0")
         + " currentPanel=" + (c.currentPanel == nullptr ? "(absent)" : "\"" + juce::String (c.currentPanel) + "\"")
         + " " + toString (c.variant);
}
} // namespace

TEST (EditorConstruction, RequestsPagesLibrarianAndPipeFollowTheInstanceState)
{
    for (const auto& c : allCases())
    {
        SCOPED_TRACE (describe (c).toStdString());
        EditorRigOptions options;
        options.variant = c.variant;
        EditorRig rig (options);
        auto& p = rig.processor();

        // The page has to be stored before the editor is built, since the constructor is what
        // switches to it.
        if (c.currentPanel == nullptr)
            rig.prefs().removeValue ("currentPanel");
        else
            rig.prefs().setValue ("currentPanel", c.currentPanel);

        // Set by hand on the processor. The editor is then opened directly, because going through
        // createEditor would run the active-instance rule, which decides this itself.
        p.pluginInstanceIsActive = c.active;
        p.stateRestoredAndLoaded = c.restored;
        // Drops what the processor sent while the rig was starting, so the counts below belong to
        // the editor alone.
        rig.instrument().clearReceived();

        auto& editor = rig.openEditorDirectly();

        // The setup page asks again for the globals 2.5 s after it is built when no answer has come by then; on
        // a loaded machine the settling below can outlast that, so the count would depend on the load.
        if (editor.panelSetup != nullptr)
            editor.panelSetup->stopTimer (PanelSetup::globalsRequestTimer);

        // The requests travel through the virtual ports, so they can be counted only once the
        // instrument has handled them.
        rig.settle();

        const int globals = rig.countReceived (globalsRequest);
        const int editBuffers = rig.countReceived (editBufferRequest);

        if (! c.active)
        {
            EXPECT_TRUE (rig.received().empty()) << "an inactive instance sends nothing";
            EXPECT_EQ (p.panelLibrarian, nullptr);
            EXPECT_FALSE (rig.handOverPipeFile().exists());
            // An inactive instance leaves the flag as it was, whereas an active one ends with it
            // set whatever it was before.
            EXPECT_EQ (p.stateRestoredAndLoaded.load(), c.restored);
            ASSERT_NE (editor.noConnectionWindow, nullptr);
            EXPECT_TRUE (editor.noConnectionWindow->isVisible());
            EXPECT_FALSE (editor.noConnectionWindow->continueButton->isVisible());
            EXPECT_FALSE (editor.showEditor_k->getToggleState()) << "the page buttons keep their initial state";
            EXPECT_TRUE (editor.panelExtended->isVisible());
            // The remaining checks are for an active instance; the rig's destructor closes this
            // editor.
            continue;
        }

        // The remembered page's own button asks for the globals when it is the setup or the mapping page; the
        // constructor asks unless the page is the setup page.
        const juce::String remembered (c.currentPanel == nullptr ? "" : c.currentPanel);
        // Mapping counts its button and the constructor, 1 + 1. Setup counts only its button, 1 +
        // 0, and the other pages only the constructor, 0 + 1.
        EXPECT_EQ (globals, remembered == "Mapping" ? 2 : 1);
        // Only a plug-in whose state was restored skips the edit buffer request. The standalone
        // asks even then.
        EXPECT_EQ (editBuffers, (c.variant == Variant::standalone || ! c.restored) ? 1 : 0);
        // The processor holds the librarian through its interface, so the editor's pointer is
        // converted to that type before comparing.
        EXPECT_EQ (p.panelLibrarian, static_cast<LibrarianServices*> (editor.panelLibrarian.get()));
        EXPECT_EQ (rig.handOverPipeFile().exists(), c.variant == Variant::plugin);
        EXPECT_TRUE (p.stateRestoredAndLoaded);
        EXPECT_EQ (editor.noConnectionWindow, nullptr);

        const juce::String button (expectedButton (c.currentPanel));
        // Buttons are matched by component name, so renaming one breaks this check. Exactly one of
        // the five may be on.
        for (auto* b : { editor.showEditor_k.get(), editor.showSequencer_k.get(), editor.showSetup_k.get(),
                         editor.showMapping_k.get(), editor.showLibrarian_k.get() })
            EXPECT_EQ (b->getToggleState(), b->getName() == button) << b->getName();

        // The upper panel stays visible on each page; only the lower one changes with the button.
        EXPECT_TRUE (editor.panelEditor->isVisible());
        EXPECT_EQ (editor.panelExtended->isVisible(), button == "showEditor_k");
        EXPECT_EQ (editor.panelSetup->isVisible(), button == "showSetup_k");
        EXPECT_EQ (editor.panelMapping->isVisible(), button == "showMapping_k");

        // The processor outlives its editor, so both of its pointers into the editor have to be
        // null once the container is destroyed.
        rig.closeEditor();
        EXPECT_EQ (p.panelLibrarian, nullptr);
        EXPECT_EQ (p.editor, nullptr);
        EXPECT_FALSE (rig.handOverPipeFile().exists()) << "the pipe goes with its editor";
    }
}

TEST (EditorConstruction, ChildrenAreCreatedInTheirStackingOrder)
{
    EditorRig rig;
    auto& editor = rig.openEditor();

    // Child 0 is at the back and the last one in front, so this list is the drawing order. A
    // control created in another place could cover its neighbours or be hidden by them.
    const std::vector<juce::Component*> expected {
        editor.panelEditor.get(),         editor.categorySelector_k.get(), editor.categorySelectorLabel_l.get(),
        editor.panelSetup.get(),          editor.panelSequencer.get(),     editor.panelLibrarian.get(),
        editor.panelMapping.get(),        editor.panelExtended.get(),      editor.categoryDecrement_k.get(),
        editor.showEditor_k.get(),        editor.showSequencer_k.get(),    editor.showSetup_k.get(),
        editor.showLibrarian_k.get(),     editor.save_k.get(),             editor.saveAs_k.get(),
        editor.captureHardwareSettings_k.get(), editor.randomize_k.get(),  editor.initPreset_k.get(),
        editor.showMapping_k.get(),       editor.midiLed.get(),            editor.presetSelector_k.get(),
        editor.categoryIncrement_k.get(), editor.panelLibrarian->progressWindow.get(),
    };

    // Checked first and fatally, so that an extra or lacking child is reported as a wrong count
    // and not as a series of shifted mismatches.
    ASSERT_EQ (editor.getNumChildComponents(), (int) expected.size());
    for (int i = 0; i < (int) expected.size(); ++i)
        EXPECT_EQ (editor.getChildComponent (i), expected[(size_t) i]) << "child " << i + 1;

    // The librarian owns this window but the editor is its parent. Being always on top keeps it in
    // front of siblings added later.
    EXPECT_TRUE (editor.panelLibrarian->progressWindow->isAlwaysOnTop());
    EXPECT_FALSE (editor.panelLibrarian->progressWindow->isVisible());
}

TEST (EditorConstruction, ASecondEditorOnTheSameProcessorFillsTheSelectorsInsteadOfAsking)
{
    EditorRig rig;
    rig.openEditor();
    rig.settle();
    EXPECT_EQ (rig.countReceived (editBufferRequest), 1);

    rig.closeEditor();
    // Cleared after the first editor has closed, so the counts start from zero for the second one.
    rig.instrument().clearReceived();
    rig.openEditor();
    rig.settle();
    // The first opening left the state marked as loaded on the processor, so this plug-in editor
    // has no edit buffer to ask for. The globals are still requested each time.
    EXPECT_EQ (rig.countReceived (editBufferRequest), 0);
    EXPECT_EQ (rig.countReceived (globalsRequest), 1);
}

TEST (EditorConstruction, ASecondInstanceOpensCoveredAndSendsNothing)
{
    // Has to exist before the second rig and stay alive beside it, since the instance that is
    // already there keeps the active role.
    EditorRig first;
    first.openEditor();

    EditorRig second;
    second.instrument().clearReceived();
    auto& editor = second.openEditor();
    second.settle();

    EXPECT_FALSE (second.processor().pluginInstanceIsActive);
    ASSERT_NE (editor.noConnectionWindow, nullptr);
    EXPECT_TRUE (editor.noConnectionWindow->isVisible());
    // Settled first, so that a message still on its way would have arrived and been counted.
    EXPECT_TRUE (second.received().empty());
    EXPECT_EQ (first.editor()->noConnectionWindow, nullptr) << "the first instance's editor is unaffected";
}
