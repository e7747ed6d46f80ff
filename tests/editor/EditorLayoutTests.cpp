// Where the main editor places its children, at the design size and at half size.
#include "EditorFixture.h"

using namespace dizoda;
using namespace dizoda::test;

namespace
{
// One expected rectangle. The child is looked up through childNamed and the bounds are compared
// with getBounds(), so they are in the coordinates of the child's own parent.
struct Placement
{
    const char* child;
    juce::Rectangle<int> bounds;
};

// Tries the fixed names first and goes to the owning pointer behind each, so these do not depend
// on the name a component carries. An unknown name gives nullptr, which the caller has to check
// before use.
juce::Component* childNamed (PluginAudioProcessorEditor& e, const juce::String& name)
{
    if (name == "PanelEditor")
        return e.panelEditor.get();
    if (name == "PanelExtended")
        return e.panelExtended.get();
    if (name == "PanelSetup")
        return e.panelSetup.get();
    if (name == "PanelSequencer")
        return e.panelSequencer.get();
    if (name == "PanelMapping")
        return e.panelMapping.get();
    if (name == "PanelLibrarian")
        return e.panelLibrarian.get();
    if (name == "ProgressWindow")
        return e.panelLibrarian->progressWindow.get();
    if (name == "MidiLed")
        return e.midiLed.get();
    if (name == "presetSelector_k")
        return e.presetSelector_k.get();

    // Direct children only, and the first with a matching name wins.
    for (auto* c : e.getChildren())
        if (c->getName() == name)
            return c;
    return nullptr;
}

// The rectangles a musician sees at the design size.
const Placement atDesignSize[] = {
    { "PanelEditor", { 0, 0, 1440, 526 } },
    { "PanelExtended", { 0, 524, 1440, 328 } },
    { "PanelSetup", { 0, 524, 1440, 328 } },
    { "PanelSequencer", { 0, 524, 1440, 328 } },
    { "PanelMapping", { 0, 524, 1440, 328 } },
    { "PanelLibrarian", { 0, 102, 1440, 750 } },
    { "ProgressWindow", { 0, 0, 1440, 852 } },
    { "showEditor_k", { 31, 43, 36, 24 } },
    { "showSequencer_k", { 111, 43, 36, 24 } },
    { "showSetup_k", { 191, 43, 36, 24 } },
    { "showMapping_k", { 272, 43, 36, 24 } },
    { "showLibrarian_k", { 351, 43, 36, 24 } },
    { "presetSelector_k", { 437, 30, 208, 44 } },
    { "categorySelector_k", { 663, 53, 208, 22 } },
    { "categorySelectorLabel_l", { 663, 50, 192, 24 } },
    { "categoryIncrement_k", { 853, 47, 16, 16 } },
    { "categoryDecrement_k", { 853, 64, 16, 16 } },
    { "save_k", { 890, 43, 36, 24 } },
    { "saveAs_k", { 980, 43, 36, 24 } },
    { "captureHardwareSettings_k", { 1070, 43, 36, 24 } },
    { "randomize_k", { 1160, 43, 36, 24 } },
    { "initPreset_k", { 1249, 43, 36, 24 } },
    { "MidiLed", { 1351, 25, 60, 60 } },
};

// Spelt out rather than halved from the table above, since odd values do not all go the same way:
// showEditor_k's x of 31 becomes 15 while its y of 43 becomes 22.
const Placement atHalfSize[] = {
    { "PanelEditor", { 0, 0, 720, 263 } },
    { "PanelExtended", { 0, 262, 720, 164 } },
    { "PanelLibrarian", { 0, 51, 720, 375 } },
    { "showEditor_k", { 15, 22, 18, 12 } },
    { "categorySelector_k", { 331, 28, 104, 11 } },
};
} // namespace

TEST (EditorLayout, ChildrenSitAtTheirRectanglesAtDesignAndHalfSize)
{
    EditorRig rig;
    auto& editor = rig.openEditor();

    editor.setSize (1440, 852);
    for (const auto& p : atDesignSize)
    {
        auto* child = childNamed (editor, p.child);
        ASSERT_NE (child, nullptr) << p.child;
        EXPECT_EQ (child->getBounds(), p.bounds) << p.child << " at 1440 x 852";
    }

    editor.setSize (720, 426);
    // No check for nullptr here: each name in this table is also in the design-size table, whose
    // loop has already stopped the test if one was not found.
    for (const auto& p : atHalfSize)
        EXPECT_EQ (childNamed (editor, p.child)->getBounds(), p.bounds) << p.child << " at 720 x 426";
}

TEST (EditorLayout, TheCoveringOverlayFollowsTheEditorsSize)
{
    EditorRig rig;
    rig.processor().pluginInstanceIsActive = false;
    auto& editor = rig.openEditorDirectly();
    ASSERT_NE (editor.noConnectionWindow, nullptr);

    editor.setSize (900, 532);
    // The editor's own bounds are relative to its parent, so the two rectangles can only be equal
    // while the editor sits at 0, 0 there.
    EXPECT_EQ (editor.noConnectionWindow->getBounds(), editor.getBounds());
}
