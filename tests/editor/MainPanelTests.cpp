// The main panel inside the editor: the looks that the style pass gives its controls by their sizes, the refresh
// from values the instrument sends, and a picture of the whole editor with the main panel.
#include "ControlRoads.h"
#include "EditorFixture.h"
#include "PanelEditorLayout.h"

using namespace dizoda;
using namespace dizoda::test;

namespace layout = panel_editor_layout;

// "BankOn" is the instrument's bank-choosing switch: it goes to the instrument (parameter message, then NRPN control
// changes) but never to the host, so the walk moves and reads it plainly and checks only the instrument.
static const ControlRoadRegistrar bankOnRoad ("BankOn", { nullptr, nullptr, false, true });

TEST (MainPanelInEditor, EveryControlGetsTheLookItsKindIsMadeFor)
{
    EditorRig rig;
    auto& editor = rig.openEditor();
    auto& look = editor.editorLook;
    auto& page = *editor.panelEditor;

    auto expectedLook = [&look] (layout::Kind kind) -> juce::LookAndFeel* {
        switch (kind)
        {
            case layout::Kind::knob: return &look.knobSmall280;
            case layout::Kind::bigKnob: return &look.knobBig;
            case layout::Kind::octaveKnob: return &look.chickenheadX4;
            case layout::Kind::sourceKnob: return &look.chickenheadX6;
            case layout::Kind::choiceWidget: return &look.setupSliderThumb;
            case layout::Kind::rectSwitch:
            case layout::Kind::bankButton: return &look.pushbuttonRectangle;
            case layout::Kind::roundSwitch:
            case layout::Kind::bigSwitch: return &look.pushbuttonRound;
            case layout::Kind::valuePopup: return nullptr;
        }
        return nullptr;
    };

    ASSERT_EQ (page.getNumChildComponents(), layout::numControls);
    for (int i = 0; i < layout::numControls; ++i)
    {
        auto* child = page.getChildComponent (i);
        if (auto* want = expectedLook (layout::controls[i].kind))
        {
            EXPECT_EQ (&child->getLookAndFeel(), want) << child->getName() << " " << child->getWidth() << "x" << child->getHeight();
        }
    }
}

TEST (MainPanelInEditor, ScreenshotOfTheEditorWithTheMainPanel)
{
    EditorRig rig;
    auto& editor = rig.openEditor();
    auto& p = rig.processor();

    // A sound with some character, so the picture shows knobs, switches and lights in several states.
    const std::pair<const char*, float> values[] = { { "p_Filter_Cutoff", 0.62f }, { "p_Filter_Resonance", 0.45f }, { "p_Arp_Rate", 0.3f },
                                                     { "p_Osc1_Octave", 1.0f / 3.0f }, { "p_Mod1_Source", 0.4f }, { "p_Osc1_On", 1.0f },
                                                     { "p_Arp_Sync", 1.0f }, { "p_F_EG_Loop", 1.0f }, { "p_Filter_Slope", 1.0f },
                                                     { "p_Arp_Range", 0.5f }, { "p_Mod1_Dest", 0.5f }, { "p_A_EG_Sustain", 0.8f } };
    for (const auto& [name, value] : values)
        p.setParameter (p.getParameterIDFromName (name), value);
    p.currentPreset = 4;
    editor.panelEditor->updateParametersFromFilter();
    drainMessages();

    const auto file = rig.screenshotShowing ("main-panel", *rig.editor()->panelEditor, 60);
    EXPECT_TRUE (file.existsAsFile());
    EXPECT_GT (file.getSize(), 10000);
}
