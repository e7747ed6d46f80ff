#include "../support/MessagePump.h"
#include <gtest/gtest.h>

// The test main brings up a message manager without a display: timers and async calls must run.
TEST (Frame, MessageLoopRunsWithoutDisplay)
{
    bool called = false;
    juce::MessageManager::callAsync ([&called] { called = true; });
    EXPECT_TRUE (dizoda::test::pumpUntil ([&called] { return called; }, 2000));
}
