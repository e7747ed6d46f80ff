#pragma once

// For the editor tests that need a real window and the real pointer: the editor tests otherwise run without a
// display, so such a test runs itself again in a child process of this program, on an Xvfb server of its own, and
// passes when the child's run passed.
#include "XSession.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>

namespace dizoda::test
{
// True in the child (the environment variable `childMarker` is set there), where the test goes on with a display.
// In the parent, the current test is run in the child and its result checked; the parent's test then ends there.
inline bool runsOnOwnDisplay (const char* childMarker)
{
    if (std::getenv (childMarker) != nullptr)
    {
        // Before JUCE opens the display: Xlib for JUCE's threads, and X errors (a bare server has no window
        // manager, so some of the window's properties are refused) must not end the program as Xlib's default
        // handler would. A JUCE application does both itself; a test program is none.
        prepareXlibForTests();
        return true;
    }

    XvfbServer server;
    if (! server.isRunning())
    {
        ADD_FAILURE() << "Xvfb could not be started";
        return false;
    }

    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto name = juce::String (info->test_suite_name()) + "." + info->name();
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);

    Process child ({ self.getFullPathName(), "--gtest_filter=" + name },
                   environmentWith ({ "DISPLAY=" + server.getDisplayName(), juce::String (childMarker) + "=1" }), true);
    if (! child.started())
    {
        ADD_FAILURE() << "the test could not be started again on its own display";
        return false;
    }

    // Its output is read as it comes, so the child never waits on a full pipe.
    juce::StringArray output;
    const auto end = juce::Time::getMillisecondCounterHiRes() + 240000;
    while (juce::Time::getMillisecondCounterHiRes() < end)
    {
        const auto line = child.readLine (1000);
        if (line.isNotEmpty())
            output.add (line);
        else if (! child.isRunning())
            break;
    }

    int exitCode = -1;
    const bool ended = child.waitForExit (10000, exitCode);
    const auto text = output.joinIntoString ("\n");
    // It ended, passed, and ran (a skipped or unknown test would end with 0 too).
    EXPECT_TRUE (ended && exitCode == 0 && text.contains ("[  PASSED  ] 1 test"))
        << "the run on its own display " << (ended ? "ended with " + juce::String (exitCode) : juce::String ("did not end")) << ":\n" << text;
    return false;
}
} // namespace dizoda::test
