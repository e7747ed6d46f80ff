/*
 * Drives the updater log through its free functions, then reads the log file back and checks its
 * text. A TemporaryHome comes first in each test, so the file lands in a throwaway HOME that is
 * deleted at the end of the test. The calls share one current log and take no handle, so a test
 * has to enable the log for a device before writing and stop it before the file is judged.
 */
#include "UpdaterLog.h"
#include "UpdaterTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace updater_test;

TEST (UpdaterLog, WritesTimeStampedLinesPerDevice)
{
    TemporaryHome home;
    vfu_log ("before enable");
    vfu_log_enable ("Dizoda");
    vfu_log ("Scan all ports");
    // Both percent signs are expected in the file below, so the message must be written as it
    // stands and not be treated as a format string.
    vfu_log ("Send 'x.syx' : 5 %%");
    vfu_log_stop();
    vfu_log ("after stop");

    const auto file = vfu_log_file ("Dizoda");
    EXPECT_EQ (file.getFileName(), "vfu-dizoda");
    EXPECT_EQ (file.getParentDirectory().getFileName(), "Zelk Firmware Updater");
    EXPECT_TRUE (file.isAChildOf (home.folder));

    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.contains ("Zelk Firmware Updater for Dizoda v1.0.2"));
    EXPECT_TRUE (text.contains (" - Send 'x.syx' : 5 %%"));
    EXPECT_FALSE (text.contains ("before enable"));
    EXPECT_FALSE (text.contains ("after stop"));

    juce::StringArray lines;
    lines.addLines (text);
    // Without this flag a log that lacks the line would skip the checks in the loop and still
    // pass.
    bool found = false;
    for (auto& l : lines)
        if (l.endsWith (" - Scan all ports"))
        {
            found = true;
            // 2018-02-23T16:10:58 - Scan all ports
            EXPECT_EQ (l.length(), 19 + 3 + 14);
            // The length is 19 for the time stamp, 3 for " - " and 14 for the message; indexes
            // count from 0.
            EXPECT_EQ (l[4], '-');
            EXPECT_EQ (l[10], 'T');
            EXPECT_EQ (l[13], ':');
        }
    EXPECT_TRUE (found);
}

TEST (UpdaterLog, EnablingAgainAppendsAndNamesAreFlattened)
{
    TemporaryHome home;
    vfu_log_enable ("My Synth Two");
    vfu_log ("first");
    // Enabled again with no stop in between; "first" must survive this call.
    vfu_log_enable ("My Synth Two");
    vfu_log ("second");
    vfu_log_stop();

    const auto file = vfu_log_file ("My Synth Two");
    EXPECT_EQ (file.getFileName(), "vfu-mysynthtwo");
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.contains (" - first"));
    EXPECT_TRUE (text.contains (" - second"));
}

TEST (UpdaterLog, WritesFromManyThreadsWhileStoppingKeepWholeLinesInOrder)
{
    TemporaryHome home;
    vfu_log_enable ("Dizoda");
    constexpr int writerCount = 4;
    std::atomic<int> written { 0 };
    std::atomic<bool> stopped { false };
    std::vector<std::thread> writers;
    for (int t = 0; t < writerCount; ++t)
        writers.emplace_back ([t, &written, &stopped]
                              {
            for (int i = 0; ! stopped; ++i)
            {
                vfu_log ("writer " + juce::String (t) + " line " + juce::String (i));
                // Counted after vfu_log returns, so 40 here means 40 finished calls.
                ++written;
            }
            vfu_log ("after stop"); });

    // Stop while the writers are still busy.
    while (written.load() < 40)
        std::this_thread::yield();
    // Stop comes before the flag is set, so the writers keep calling vfu_log during and after the
    // stop. The other order would let them finish first.
    vfu_log_stop();
    stopped = true;
    for (auto& w : writers)
        w.join();

    juce::StringArray lines;
    lines.addLines (vfu_log_file ("Dizoda").loadFileAsString());
    // Holds the line number due next from each writer, so a gap, a repeat or a swap fails the
    // comparison.
    std::vector<int> next ((size_t) writerCount, 0);
    int logged = 0;
    for (auto& l : lines)
    {
        if (! l.contains (" - writer "))
            continue;
        // Each line whole: a time stamp, then one writer's text, and each writer's lines in the order written.
        const auto text = l.fromFirstOccurrenceOf (" - ", false, false);
        ASSERT_EQ (l.indexOf (" - "), 19) << l;
        const auto words = juce::StringArray::fromTokens (text, " ", "");
        ASSERT_EQ (words.size(), 4) << l;
        const auto writer = words[1].getIntValue(), line = words[3].getIntValue();
        ASSERT_TRUE (writer >= 0 && writer < writerCount) << l;
        EXPECT_EQ (line, next[(size_t) writer]) << l;
        next[(size_t) writer] = line + 1;
        ++logged;
    }
    // Lines stop with the log: what was written before the stop is there, nothing after it.
    EXPECT_GE (logged, 40);
    EXPECT_FALSE (lines.joinIntoString ("\n").contains ("after stop"));
}
