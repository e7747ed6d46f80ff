// A picture of the whole editor with each page, folded and covered, written to build/tests/editor/screenshots.
#include "EditorFixture.h"

using namespace dizoda;
using namespace dizoda::test;

TEST (EditorScreenshots, EveryPageFoldedAndCovered)
{
    EditorRig rig;
    auto& editor = rig.openEditor();

    const std::pair<juce::ImageButton*, const char*> pages[] = {
        { editor.showEditor_k.get(), "editor-page-editor" },       { editor.showSequencer_k.get(), "editor-page-sequencer" },
        { editor.showSetup_k.get(), "editor-page-setup" },         { editor.showMapping_k.get(), "editor-page-mapping" },
        { editor.showLibrarian_k.get(), "editor-page-librarian" },
    };

    for (const auto& [button, name] : pages)
    {
        button->setToggleState (true, juce::sendNotificationSync);
        const auto file = rig.screenshot (name);
        EXPECT_TRUE (file.existsAsFile()) << name;
    }

    editor.showEditor_k->setToggleState (true, juce::sendNotificationSync);
    rig.getContainer()->fold (true);
    EXPECT_TRUE (rig.screenshot ("editor-folded").existsAsFile());
    rig.getContainer()->fold (false);

    editor.warnAboutSync();
    EXPECT_TRUE (rig.screenshot ("editor-sync-warning").existsAsFile());
}
