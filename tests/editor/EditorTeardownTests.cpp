// Editors open and close while the instrument talks from its own thread: the engine never calls into a page that
// is being destroyed (the sanitizers report any use after free).
#include "EditorFixture.h"

#include <thread>

using namespace dizoda;
using namespace dizoda::test;

TEST (EditorTeardown, MidiFromAnotherThreadWhileEditorsOpenAndClose)
{
    EditorRig rig;
    auto& instrument = rig.instrument();
    std::atomic<bool> stop { false };
    std::atomic<int> sent { 0 };
    // How many of the player's messages the message thread has caught up with. Shared with the markers the player
    // posts, which may still wait in the queue when the test ends.
    auto caughtUp = std::make_shared<std::atomic<int>>(0);

    // Everything that reaches the editor or the librarian page: globals (current-preset file, row), stored presets
    // (the mirror), program changes and reports (hardware preset), notes and controllers (the light, the page).
    std::thread player ([&] {
        const auto globals = instrument.makeGlobalsDump();
        const auto stored = instrument.makeStoredPresetDump (3);
        int i = 0;
        while (! stop)
        {
            switch (i++ % 5)
            {
                case 0: instrument.sendRaw (globals); break;
                case 1: instrument.sendRaw (stored); break;
                case 2: instrument.sendProgramChange (0, 0, i % 128); break;
                case 3: instrument.sendRaw (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100)); break;
                default: instrument.sendControlChange (74, i % 128); break;
            }
            ++sent;
            // Far faster than any cable, yet paced: an unpaced flood holds the editor lock so often that the
            // message thread, which opens and closes the editors, could starve for minutes on a loaded machine.
            std::this_thread::sleep_for (std::chrono::microseconds (200));

            // Nor may the player outrun the message thread: every stored preset posts the librarian a rescan of
            // the mirror, and JUCE's message loop handles posted messages until none is left, so rescans posted
            // faster than they are handled would never let the loop return. The next message goes out once the
            // message thread has handled what this one posted.
            const int mark = sent.load();
            juce::MessageManager::callAsync ([caughtUp, mark] { caughtUp->store (mark); });
            while (! stop && caughtUp->load() < mark)
                std::this_thread::sleep_for (std::chrono::microseconds (100));
        }
    });

    for (int round = 0; round < 25; ++round)
    {
        rig.openEditor();
        pumpMessages (5);
        rig.closeEditor();
        EXPECT_EQ (rig.processor().panelLibrarian, nullptr);
        EXPECT_EQ (rig.processor().editor, nullptr);
    }

    stop = true;
    player.join();
    rig.settle();
    EXPECT_GT (sent.load(), 25);
}

// The container lets the main editor go before the window that holds it, so the editor leaves a living parent and
// none of its components is told that its parents changed on the way out (each list would rebuild its text box).
TEST (EditorTeardown, TheEditorGoesBeforeItsWindowAndHearsNothingOfItsParents)
{
    EditorRig rig;
    auto& editor = rig.openEditor();

    struct Watcher : juce::ComponentListener
    {
        void componentParentHierarchyChanged (juce::Component&) override { ++parentChanges; }
        void componentBeingDeleted (juce::Component& c) override
        {
            deleted = true;
            c.removeComponentListener (this);
        }

        int parentChanges = 0;
        bool deleted = false;
    };
    Watcher ofEditor, ofList;
    editor.addComponentListener (&ofEditor);
    editor.categorySelector_k->addComponentListener (&ofList);

    rig.closeEditor();

    for (const auto* watcher : { &ofEditor, &ofList })
    {
        EXPECT_TRUE (watcher->deleted);
        EXPECT_EQ (watcher->parentChanges, 0);
    }
}
