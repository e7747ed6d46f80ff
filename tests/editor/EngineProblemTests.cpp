// The engine opens no dialog: problems go to the open editor, or wait for the next one.
#include "EditorFixture.h"

using namespace dizoda;
using namespace dizoda::test;

TEST (EngineProblems, AProblemReportedBeforeAnyEditorIsShownByTheNextOne)
{
    EditorRig rig;
    rig.processor().reportProblem ("Warning", "The port handler cannot be reached");
    pumpMessages (20);
    EXPECT_EQ (rig.processor().problems->getNumWaiting(), 1u);

    rig.openEditor();
    ASSERT_TRUE (pumpUntil ([&] { return rig.messagesShown.size() == 1; }));
    EXPECT_EQ (rig.messagesShown[0], "Warning: The port handler cannot be reached");

    // While the editor is open a problem shows at once; after it has closed it waits again.
    rig.processor().reportProblem ("Error", "Could not open MIDI input 'X'");
    ASSERT_TRUE (pumpUntil ([&] { return rig.messagesShown.size() == 2; }));

    rig.closeEditor();
    rig.processor().reportProblem ("Error", "later");
    pumpMessages (20);
    EXPECT_EQ (rig.processor().problems->getNumWaiting(), 1u);
    EXPECT_EQ (rig.messagesShown.size(), 2u);
}

TEST (EngineProblems, OnlyTheLatestFewWait)
{
    auto shared = std::make_shared<EngineProblemQueue>();
    for (int i = 0; i < 20; ++i)
        shared->report ({ "t", juce::String (i) });
    EXPECT_EQ (shared->getNumWaiting(), EngineProblemQueue::maxWaiting);
}
