// The editor's start-up schedule as a table: when each tick comes and what it does.
#include "StartupSchedule.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace st = dizoda::startup;
using A = st::StartupAction;

namespace
{
struct Tick
{
    int ms; // since the editor opened
    std::string actions;
};

// Walks the schedule the way the start-up timer does: each tick comes one period after the one before, and a
// tick that sets the period sets it for the ticks after it.
std::vector<Tick> ticksUpTo (int lastTick)
{
    std::vector<Tick> ticks;
    int period = st::firstTickPeriodMs;
    int ms = 0;

    for (int tick = 1; tick <= lastTick; ++tick)
    {
        ms += period;
        std::string text;

        for (const auto& step : st::schedule)
        {
            if (step.tick != tick)
                continue;

            text += text.empty() ? "" : ", ";

            switch (step.action)
            {
                case A::requestCurrentNrpn: text += "ask NRPN"; break;
                case A::requestMapping: text += "ask mapping"; break;
                case A::updateSelectors: text += "selectors"; break;
                case A::warnIfNotConnected: text += "warning"; break;
                case A::startSelectorTimer: text += "selector timer " + std::to_string (step.periodMs) + " ms"; break;
                case A::setTickPeriod:
                    text += "tick every " + std::to_string (step.periodMs) + " ms";
                    period = step.periodMs;
                    break;
            }
        }

        ticks.push_back ({ ms, text });
    }

    return ticks;
}
} // namespace

// The times a musician sees: the no-connection warning comes 2.3 s after the editor opens, the change poll
// starts at 2.55 s and then runs every 50 ms; the mapping is asked for at 1.5 s, after the NRPN request at 0.5 s.
TEST (StartupSchedule, EachTickComesAtItsTimeAndDoesItsPart)
{
    const std::pair<int, const char*> expected[] = {
        { 500, "ask NRPN" },
        { 1000, "" },
        { 1500, "ask mapping, tick every 200 ms, selectors" },
        { 1700, "" },
        { 1900, "" },
        { 2100, "" },
        { 2300, "warning" },
        { 2500, "tick every 50 ms, selector timer 60 ms" },
        { 2550, "" },
        { 2600, "" },
    };
    const auto ticks = ticksUpTo ((int) std::size (expected));

    for (size_t i = 0; i < ticks.size(); ++i)
    {
        SCOPED_TRACE ("tick " + std::to_string (i + 1));
        EXPECT_EQ (ticks[i].ms, expected[i].first);
        EXPECT_EQ (ticks[i].actions, expected[i].second);
    }
}

// The timer walks the schedule in order and polls from firstPollTick on: every step lies in the start-up part,
// in the order of its ticks, and its last step leaves the timer at the poll's period.
TEST (StartupSchedule, EveryStepComesBeforeThePollInTickOrder)
{
    int previousTick = 0;
    int lastPeriod = st::firstTickPeriodMs;

    for (const auto& step : st::schedule)
    {
        EXPECT_GE (step.tick, previousTick);
        EXPECT_GE (step.tick, 1);
        EXPECT_LT (step.tick, st::firstPollTick);
        previousTick = step.tick;

        if (step.action == A::setTickPeriod)
            lastPeriod = step.periodMs;
    }

    EXPECT_EQ (lastPeriod, st::pollPeriodMs);
}
