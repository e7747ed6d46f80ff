#include "UpdaterLog.h"
#include "UpdaterTestSupport.h"

#include <gtest/gtest.h>

using namespace updater_test;

TEST (UpdaterLog, WritesTimeStampedLinesPerDevice)
{
    TemporaryHome home;
    vfu_log ("before enable");
    vfu_log_enable ("Dizoda");
    vfu_log ("Scan all ports");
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
    bool found = false;
    for (auto& l : lines)
        if (l.endsWith (" - Scan all ports"))
        {
            found = true;
            // 2018-02-23T16:10:58 - Scan all ports
            EXPECT_EQ (l.length(), 19 + 3 + 14);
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
    vfu_log_enable ("My Synth Two");
    vfu_log ("second");
    vfu_log_stop();

    const auto file = vfu_log_file ("My Synth Two");
    EXPECT_EQ (file.getFileName(), "vfu-mysynthtwo");
    const auto text = file.loadFileAsString();
    EXPECT_TRUE (text.contains (" - first"));
    EXPECT_TRUE (text.contains (" - second"));
}

TEST (UpdaterLog, WritesFromManyThreadsWhileStopping)
{
    TemporaryHome home;
    vfu_log_enable ("Dizoda");
    std::vector<std::thread> writers;
    for (int t = 0; t < 4; ++t)
        writers.emplace_back ([t]
                              {
            for (int i = 0; i < 200; ++i)
                vfu_log ("writer " + juce::String (t) + " line " + juce::String (i)); });
    juce::Thread::sleep (2);
    vfu_log_stop();
    for (auto& w : writers)
        w.join();
    SUCCEED();
}
