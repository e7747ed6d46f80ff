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
        // The synchronous notification runs the button's handlers before the call returns, so the
        // page has changed by the time the picture is taken.
        button->setToggleState (true, juce::sendNotificationSync);
        rig.screenshotShowing (name, editor, 8);
    }

    // The loop ended on the librarian page; the folded picture is taken from the editor page.
    editor.showEditor_k->setToggleState (true, juce::sendNotificationSync);
    rig.getContainer()->fold (true);
    rig.screenshotShowing ("editor-folded", editor, 8);
    // Unfolded again so that the warning is pictured over the editor at its full height.
    rig.getContainer()->fold (false);

    editor.warnAboutSync();
    rig.screenshotShowing ("editor-sync-warning", editor, 1);
}
